// Pictures of the floating keyboard window, per skin: the pin (not pinned and
// pinned) and the close button, each normal and hot.
#include "Painting.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <vector>

namespace {

const QColor kPinAccent(0xEA, 0x4F, 0x17);
const int kSide = 48;  // drawn large: the window shows them at 16 to 46 pixels

struct Glyphs {
    QColor idle;
    QColor hot;
};

// A push pin: head, collar and needle; upright and filled when pinned,
// tilted and drawn as an outline when not.
void Pin(QPainter& p, const QColor& c, bool pinned)
{
    p.translate(kSide / 2.0, kSide / 2.0);
    if (!pinned)
        p.rotate(45);
    p.setPen(RoundPen(c, 3.5));
    p.setBrush(pinned ? c : QColor(Qt::transparent));
    QPainterPath head;
    head.addRoundedRect(QRectF(-8, -19, 16, 14), 3, 3);
    p.drawPath(head);
    p.drawLine(QPointF(-13, -4), QPointF(13, -4));
    p.drawLine(QPointF(0, -4), QPointF(0, 19));
}

void Cross(QPainter& p, const QColor& c)
{
    p.setPen(RoundPen(c, 4));
    p.drawLine(QPointF(13, 13), QPointF(kSide - 13, kSide - 13));
    p.drawLine(QPointF(kSide - 13, 13), QPointF(13, kSide - 13));
}

void HotDisc(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(c.red(), c.green(), c.blue(), 40));
    p.drawEllipse(QRectF(1, 1, kSide - 2, kSide - 2));
}

bool Paint(const QString& path, const std::function<void(QPainter&)>& paint)
{
    return SavePng(Canvas(kSide, kSide, paint), path);
}

bool PaintSkin(const QString& folder, const Glyphs& g)
{
    bool ok = true;
    for (int hot = 0; hot < 2; ++hot) {
        const QColor c = hot ? g.hot : g.idle;
        ok = Paint(folder + (hot ? "/notding_hot.png" : "/notding_normal.png"), [&](QPainter& p) {
                 if (hot)
                     HotDisc(p, g.hot);
                 Pin(p, c, false);
             }) && ok;
        ok = Paint(folder + (hot ? "/ding_hot.png" : "/ding_normal.png"), [&](QPainter& p) {
                 if (hot)
                     HotDisc(p, g.hot);
                 Pin(p, kPinAccent, true);
             }) && ok;
        ok = Paint(folder + (hot ? "/close_hotRV.png" : "/close_normalV.png"), [&](QPainter& p) {
                 if (hot)
                     HotDisc(p, g.hot);
                 Cross(p, c);
             }) && ok;
    }
    return ok;
}

} // namespace

bool PaintVKeyboardPictures(const QString& root)
{
    return PaintSkin(root + "/skin/UI", {QColor(0xc8, 0xc9, 0xca), QColor(0xff, 0xff, 0xff)})
           && PaintSkin(root + "/skin/UI_light", {QColor(0x4a, 0x4b, 0x50), QColor(0x1d, 0x1d, 0x22)});
}
