// Pictures of the express-key page, per skin: the battery outline (the page
// fills its charge bar under it), its charging form, the Bluetooth mark, the
// guide button and the small arrow of the key tip's combo.
#include "Painting.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

const QColor kBrand(0xEA, 0x4F, 0x17);

// The colours that differ between the two skins; kBrand is shared by both.
struct Ink {
    QColor glyph;
    QColor hot;
    QColor bluetooth;   // the Bluetooth mark, 3:1 on the page
};

bool Paint(const QString& path, int w, int h, const std::function<void(QPainter&)>& fn)
{
    return SavePng(Canvas(w, h, fn), path);
}

// Outline only: the bar inside (3..20 x 7..17) stays clear for the charge.
void Battery(QPainter& p, const QColor& c)
{
    p.setPen(RoundPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 5.5, 19, 13), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The terminal is centred on the same height as the body: 9.5 to 14.5 and 5.5 to 18.5 both
    // have their middle at 12.
    p.drawRoundedRect(QRectF(21, 9.5, 2.2, 5), 1, 1);
}

void Bolt(QPainter& p)
{
    QPainterPath bolt;
    bolt.moveTo(12.5, 3);
    bolt.lineTo(7.5, 12.5);
    bolt.lineTo(11, 12.5);
    bolt.lineTo(9.5, 21);
    bolt.lineTo(15.5, 10.5);
    bolt.lineTo(12, 10.5);
    bolt.closeSubpath();
    // The dark edge sets the bolt off from the battery outline it is drawn over.
    p.setPen(RoundPen(QColor(0x15, 0x15, 0x1a), 1.2));
    p.setBrush(kBrand);
    p.drawPath(bolt);
}

void Bluetooth(QPainter& p, const QColor& c)
{
    p.setPen(RoundPen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // One unbroken stroke, so the order of the points matters: the spine is the step from (12, 20)
    // to (12, 4), and the two long diagonals cross it near the middle.
    QPainterPath rune;
    rune.moveTo(7, 8);
    rune.lineTo(16, 16);
    rune.lineTo(12, 20);
    rune.lineTo(12, 4);
    rune.lineTo(16, 8);
    rune.lineTo(7, 16);
    p.drawPath(rune);
}

// An open book with a bookmark.
void Guide(QPainter& p, const QColor& c)
{
    p.setPen(RoundPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // The pages mirror each other about x = 12, so a change to one needs its counterpart: 3 goes
    // with 21, 9 with 15. Both run from (12, 7) to (12, 20), where the spine is drawn.
    QPainterPath left, right;
    left.moveTo(12, 7);
    left.cubicTo(9, 5, 5, 5, 3, 6);
    left.lineTo(3, 19);
    left.cubicTo(5, 18, 9, 18, 12, 20);
    right.moveTo(12, 7);
    right.cubicTo(15, 5, 19, 5, 21, 6);
    right.lineTo(21, 19);
    right.cubicTo(19, 18, 15, 18, 12, 20);
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(QPointF(12, 7), QPointF(12, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(kBrand);
    QPainterPath mark;
    mark.moveTo(15, 5.5);
    mark.lineTo(18, 5.2);
    mark.lineTo(18, 11);
    // This point lies above its neighbours and cuts the notch into the ribbon's lower end.
    mark.lineTo(16.5, 9.8);
    mark.lineTo(15, 11);
    mark.closeSubpath();
    p.drawPath(mark);
}

bool PaintFolder(const QString& folder, const Ink& ink)
{
    if (!QDir().mkpath(folder))
        return false;
    // In the lines below the painting call stands before "&& ok", so one failed file does not keep
    // the others from being written, yet the failure still reaches the caller.
    bool ok = Paint(folder + "/battery.png", 24, 24, [&](QPainter& p) { Battery(p, ink.glyph); });
    ok = Paint(folder + "/battery_c.png", 24, 24, [&](QPainter& p) {
             Battery(p, ink.glyph);
             Bolt(p);
         }) && ok;
    ok = Paint(folder + "/Bluetooth.png", 24, 24, [&](QPainter& p) { Bluetooth(p, ink.bluetooth); }) && ok;
    ok = Paint(folder + "/guide.png", 24, 24, [&](QPainter& p) { Guide(p, ink.glyph); }) && ok;
    ok = Paint(folder + "/guide_hot.png", 24, 24, [&](QPainter& p) { Guide(p, ink.hot); }) && ok;
    ok = Paint(folder + "/down.png", 12, 12, [&](QPainter& p) {
             p.setPen(RoundPen(ink.glyph, 1.6));
             p.drawPolyline(QPolygonF({QPointF(2.5, 4), QPointF(6, 8), QPointF(9.5, 4)}));
         }) && ok;
    return ok;
}

} // namespace

bool PaintExpressKeyPictures(const QString& root)
{
    // The light folder is painted only when the dark one succeeded completely. The hot guide is
    // white on dark and kBrand on light.
    return PaintFolder(root + "/skin/UI", Ink{QColor(0xc8, 0xc9, 0xca), Qt::white, QColor(0x3d, 0x8b, 0xff)}) &&
           PaintFolder(root + "/skin/UI_light", Ink{QColor(0x4a, 0x4b, 0x50), kBrand, QColor(0x2a, 0x6a, 0xd0)});
}
