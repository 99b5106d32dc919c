// Pictures of the key-pad pages' status column, per skin: the battery at
// each tenth of its charge, the Bluetooth mark and the guide button.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

const QColor kBrand(0xEA, 0x4F, 0x17);
// Fill of the battery at 20 percent and below.
const QColor kLow(0xE5, 0x48, 0x3E);

QImage Canvas(int w, int h, const std::function<void(QPainter&)>& paint)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return img;
}

QPen Pen(const QColor& c, qreal w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A battery lying on its side, filled to `percent`.
void Battery(QPainter& p, const QColor& glyph, int percent)
{
    const QRectF body(2.5, 7.5, 17, 10);
    p.setPen(Pen(glyph, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(glyph);
    p.drawRoundedRect(QRectF(20.5, 10.5, 2, 4), 1, 1);
    // At 0 percent the body stays hollow, with no sliver of fill.
    if (percent > 0) {
        // Two units stay free on each side of the 17 wide body, so the full bar is 13 wide and 50
        // percent gives 6.5.
        const qreal inner = body.width() - 4;
        // The limit is inclusive: the 20 percent picture is drawn in kLow, the 30 percent one in
        // the glyph colour.
        p.setBrush(percent <= 20 ? kLow : glyph);
        p.drawRect(QRectF(body.left() + 2, body.top() + 2, inner * percent / 100.0, body.height() - 4));
    }
}

void Bluetooth(QPainter& p, const QColor& glyph)
{
    p.setPen(Pen(glyph, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath rune;
    // A single stroke in this order; the vertical spine is the step from (12, 20) to (12, 4).
    rune.moveTo(7, 8);
    rune.lineTo(17, 16);
    rune.lineTo(12, 20);
    rune.lineTo(12, 4);
    rune.lineTo(17, 8);
    rune.lineTo(7, 16);
    p.drawPath(rune);
}

void Guide(QPainter& p, const QColor& glyph)
{
    p.setPen(Pen(glyph, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    // Qt counts arcs in sixteenths of a degree, and a negative span runs clockwise. From 180
    // degrees at the left it passes over the top and stops at -50, lower right, which makes the
    // hook of a question mark; the line and the point below complete it.
    p.drawArc(QRectF(9, 7, 6, 6), 180 * 16, -230 * 16);
    p.drawLine(QPointF(12, 13.5), QPointF(12, 15));
    p.drawPoint(QPointF(12, 17.8));
}

bool Save(const QImage& img, const QString& path) { return QDir().mkpath(QFileInfo(path).path()) && img.save(path, "PNG"); }

bool PaintSkin(const QString& folder, const QColor& glyph)
{
    bool ok = true;
    // Writes eleven files, battery_0.png to battery_100.png. Saving stands before "&& ok", so a
    // failure does not skip the pictures that follow.
    for (int percent = 0; percent <= 100; percent += 10)
        ok = Save(Canvas(24, 24, [&](QPainter& p) { Battery(p, glyph, percent); }),
                  folder + QStringLiteral("/battery_%1.png").arg(percent)) && ok;
    ok = Save(Canvas(24, 24, [&](QPainter& p) { Bluetooth(p, glyph); }), folder + "/Bluetooth.png") && ok;
    ok = Save(Canvas(24, 24, [&](QPainter& p) { Guide(p, glyph); }), folder + "/guide.png") && ok;
    ok = Save(Canvas(24, 24, [&](QPainter& p) { Guide(p, kBrand); }), folder + "/guide_hot.png") && ok;
    return ok;
}

} // namespace

bool PaintKeyPadPictures(const QString& root)
{
    // The light skin is painted only after the dark one was saved without a failure.
    return PaintSkin(root + "/skin/UI", QColor(0xc8, 0xc9, 0xca)) && PaintSkin(root + "/skin/UI_light", QColor(0x4a, 0x4b, 0x50));
}
