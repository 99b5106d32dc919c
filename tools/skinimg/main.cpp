// skinimg <Res folder>
// skinimg --app-icon <file>
// Paints the pictures of the dark skin ("skin/UI/"), the light skin
// ("skin/UI_light/") and the carousel pictures shared by both
// ("skin/Images1/UI/"), plus the carousel list "ADLoop/AdCfg.js" of each skin.
#include "Painting.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The colours of one skin. kDark and kLight fill it by position, so a field that is added or moved
// must be added or moved in both of them too.
struct Palette {
    QColor back;    // window background
    QColor panel;   // cards and panels
    QColor line;    // frames and idle glyphs
    QColor glyph;   // glyphs
    QColor text;
    // Translucent in both skins, white at alpha 40 on dark and black at alpha 24 on light, so it
    // tints what lies below instead of covering it.
    QColor hot;     // hover fill
    QColor mark;    // the unset state of a mark the user sets (radio, check box): 3:1 on the panels
    // Left invalid in the two constants; PaintSkin reads it from the skin's colour file before it
    // draws anything.
    QColor fixed;   // a set mark the user cannot change: the skin's "ZDialSettingPage_FixedCheck"
};

// Shared by both skins, which is why it is no part of Palette.
const QColor kAccent(0xEA, 0x4F, 0x17);
const Palette kDark{QColor(0x15, 0x15, 0x1a), QColor(0x21, 0x21, 0x27), QColor(0x4c, 0x4c, 0x4d),
                    QColor(0xc8, 0xc9, 0xca), QColor(0xff, 0xff, 0xff), QColor(255, 255, 255, 40),
                    QColor(0x93, 0x94, 0x97), QColor()};
const Palette kLight{QColor(0xf4, 0xf5, 0xf7), QColor(0xff, 0xff, 0xff), QColor(0xdc, 0xdd, 0xe0),
                     QColor(0x4a, 0x4b, 0x50), QColor(0x1d, 0x1d, 0x22), QColor(0, 0, 0, 24),
                     QColor(0x76, 0x78, 0x7c), QColor()};

using Painter = std::function<void(QPainter&, const QSizeF&, const Palette&)>;

// A round badge with a minus sign (delete buttons).
void Minus(QPainter& p, const QSizeF& s, const QColor& ring, const QColor& sign)
{
    // The 1.5 pen reaches 0.75 to either side of the circle, so the inset keeps the ring inside
    // the picture.
    const QRectF r(1.5, 1.5, s.width() - 3, s.height() - 3);
    p.setPen(RoundPen(ring, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    p.setPen(RoundPen(sign, 2));
    const QPointF c = r.center();
    // Half the length of the sign. In a 28 x 28 picture the ring is 25 wide, so the sign runs 6.25
    // to each side of the centre at 14, from 7.75 to 20.25.
    const qreal a = r.width() * 0.25;
    p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
}

// A round badge with a plus sign (add buttons).
void Plus(QPainter& p, const QSizeF& s, const QColor& ring, const QColor& sign)
{
    // Minus draws the ring and the horizontal bar and leaves its sign pen set, which the upright
    // bar below relies on. The rectangle must stay the same as in Minus, or the two bars no longer
    // cross in the middle.
    Minus(p, s, ring, sign);
    const QRectF r(1.5, 1.5, s.width() - 3, s.height() - 3);
    const QPointF c = r.center();
    const qreal a = r.width() * 0.25;
    p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
}

// A gear: ring of teeth around a hole.
void Gear(QPainter& p, const QSizeF& s, const QColor& c)
{
    const QPointF o(s.width() / 2, s.height() / 2);
    // Distance from the centre to the tip of a tooth; the other radii follow from it. For 28 x 28
    // it is 11.76, with the ring at about 7.3 and the hole at about 2.9.
    const qreal R = qMin(s.width(), s.height()) * 0.42;
    p.setPen(RoundPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(o, R * 0.62, R * 0.62);
    p.drawEllipse(o, R * 0.25, R * 0.25);
    for (int i = 0; i < 8; ++i) {
        // Saved and restored around each tooth, because translate and rotate add to the current
        // transform. Without it the second tooth would start from the first one's position. It
        // also leaves a caller's own shift intact, as OptionGlyph has one in place.
        p.save();
        p.translate(o);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -R * 0.62), QPointF(0, -R));
        p.restore();
    }
}

// A small tablet drawing: body, active area and pen.
void Tablet(QPainter& p, const QSizeF& s, const Palette& pal, const QColor& area)
{
    const QRectF body(s.width() * 0.1, s.height() * 0.22, s.width() * 0.8, s.height() * 0.56);
    p.setPen(RoundPen(pal.line, 2));
    // A background lightness above 128 marks the light skin, where the body becomes slightly
    // darker than the panel. On the dark skin the factor 80 is below 100, and QColor::darker then
    // brightens, so the body stands out there as well.
    p.setBrush(pal.panel.darker(pal.back.lightness() > 128 ? 104 : 80));
    p.drawRoundedRect(body, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(area);
    // The active area keeps 10 pixels from three edges but 22 percent of the body's width from the
    // left one.
    p.drawRoundedRect(body.adjusted(body.width() * 0.22, 10, -10, -10), 4, 4);
    p.setPen(RoundPen(pal.glyph, 3));
    p.drawLine(QPointF(body.right() - 6, body.top() - 6), QPointF(body.center().x(), body.bottom() - 20));
}

// Paints in layers from back to front: an opaque vertical gradient, a translucent glow and,
// without a device, the outline of a tablet. The first layer covers everything, so it has to stay
// first.
void Background(QPainter& p, const QSizeF& s, const Palette& pal, bool connected)
{
    QLinearGradient g(0, 0, 0, s.height());
    // The light background is already close to white and is lifted by only 1 percent at the top,
    // the dark one by 25.
    g.setColorAt(0, pal.back.lighter(pal.back.lightness() > 128 ? 101 : 125));
    g.setColorAt(1, pal.back);
    p.fillRect(QRectF(QPointF(), s), g);
    // a soft accent glow in the lower right; stronger while a device is there
    QRadialGradient glow(QPointF(s.width() * 0.85, s.height() * 0.95), s.width() * 0.55);
    QColor a = kAccent;
    // In the 1000 x 670 picture the glow is centred at (850, 636.5) and has faded out 550 pixels
    // from there.
    a.setAlpha(connected ? 46 : 22);
    glow.setColorAt(0, a);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(QRectF(QPointF(), s), glow);
    if (!connected) {
        // outline of a tablet above the contact button of the no-device page
        const QRectF body(s.width() / 2 - 110, 120, 220, 140);
        p.setPen(RoundPen(pal.line, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body, 14, 14);
        // As in Tablet, the active area leaves more room at the left, here 46 pixels against 16 on
        // the other sides.
        p.drawRoundedRect(body.adjusted(46, 16, -16, -16), 6, 6);
        p.setPen(RoundPen(pal.glyph, 3));
        p.drawLine(QPointF(body.right() + 10, body.top() - 10), QPointF(body.center().x() + 30, body.bottom() - 36));
    }
}

// Fills the whole picture but for half a pixel all round, which leaves room for the smoothed edge.
// It takes the shape of the picture, so only a square one gives a circle.
void Dot(QPainter& p, const QSizeF& s, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
}

void Arrow(QPainter& p, const QSizeF& s, const QColor& c, bool left)
{
    // Swapping the two x values turns the arrow round, as x1 is the tip. In a 16 wide picture the
    // left arrow has its ends at 9.92 and its tip at 6.08.
    const qreal x0 = s.width() * (left ? 0.62 : 0.38), x1 = s.width() * (left ? 0.38 : 0.62);
    p.setPen(RoundPen(c, 2));
    p.drawPolyline(QPolygonF({QPointF(x0, s.height() * 0.3), QPointF(x1, s.height() * 0.5),
                              QPointF(x0, s.height() * 0.7)}));
}

// `inset` is the distance of the line ends from the edges: 3.5 in a 12 x 12 picture gives strokes
// from 3.5 to 8.5. No brush is touched, so it can be laid over a Dot.
void Cross(QPainter& p, const QSizeF& s, const QColor& c, qreal inset)
{
    p.setPen(RoundPen(c, 1.5));
    p.drawLine(QPointF(inset, inset), QPointF(s.width() - inset, s.height() - inset));
    p.drawLine(QPointF(s.width() - inset, inset), QPointF(inset, s.height() - inset));
}

// Push pin of the key view's title row: tilted and hollow while loose,
// upright and filled while pinned. The key view is dark in both skins.
void PinGlyph(QPainter& p, const QSizeF& s, bool pinned)
{
    const QColor c = pinned ? kAccent : QColor(0xc8, 0xc9, 0xca);
    // Moves the origin to the centre, so the coordinates below are offsets from it and the tilt
    // turns the pin about its middle. The transform is not restored, so nothing that expects plain
    // coordinates may be drawn after this.
    p.translate(s.width() / 2, s.height() / 2);
    if (!pinned)
        p.rotate(45);
    p.setPen(RoundPen(c, 1.3));
    p.setBrush(pinned ? QBrush(c) : QBrush(Qt::NoBrush));
    // From top to bottom: the head from -7 to -1, the cross bar at -1 and the needle down to 7.
    p.drawRoundedRect(QRectF(-3, -7, 6, 6), 1, 1);
    p.drawLine(QPointF(-5.5, -1), QPointF(5.5, -1));
    p.drawLine(QPointF(0, -1), QPointF(0, 7));
}

void PillButton(QPainter& p, const QSizeF& s, bool hot)
{
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(hot ? kAccent.lighter(115) : kAccent);
    // A radius of half the height turns the two ends into half circles; in a 32 high picture that
    // is 15.5.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// A rounded push button with a frame; the hot one is filled.
void PlainButton(QPainter& p, const QSizeF& s, const Palette& c, bool hot)
{
    // The frame lies on half pixels, so its 1 wide pen covers whole pixels and stays sharp.
    p.setPen(QPen(hot ? kAccent : c.line, 1));
    // The hot fill is translucent and lets the page show through, while the normal one is opaque.
    p.setBrush(hot ? c.hot : c.panel);
    // Radius 9 plus the half-pixel inset keeps the curve inside the 10-pixel corners that a
    // nine-slice leaves unstretched.
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 9, 9);
}

// Stands in for a picture not there yet: a frame around a landscape.
void Placeholder(QPainter& p, const QSizeF& s, const Palette& c)
{
    const QRectF r(4, 4, s.width() - 8, s.height() - 8);
    p.setPen(QPen(c.line, 2));
    p.setBrush(c.panel);
    p.drawRoundedRect(r, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(c.line);
    // Both radii come from the width, so the sun stays round even if the picture is not square. At
    // 128 x 128 it sits at (42.4, 42.4) with a radius of 10.8.
    p.drawEllipse(QPointF(r.left() + r.width() * 0.32, r.top() + r.height() * 0.32), r.width() * 0.09, r.width() * 0.09);
    p.drawPolygon(QPolygonF({QPointF(r.left() + 12, r.bottom() - 14), QPointF(r.left() + r.width() * 0.42, r.center().y()),
                             QPointF(r.left() + r.width() * 0.6, r.bottom() - r.height() * 0.3),
                             QPointF(r.left() + r.width() * 0.75, r.center().y() + 4), QPointF(r.right() - 12, r.bottom() - 14)}));
}

// A carousel picture: a gradient with the number of the slide in bars.
void Slide(QPainter& p, const QSizeF& s, int n)
{
    static const QColor kFrom[] = {QColor(0x2a, 0x2f, 0x45), QColor(0x45, 0x2a, 0x2f), QColor(0x2a, 0x45, 0x3a)};
    QLinearGradient g(0, 0, s.width(), s.height());
    // Three start colours are used in turn, so slide 3 has the colour of slide 0 again and differs
    // from it by its bars.
    g.setColorAt(0, kFrom[n % 3]);
    g.setColorAt(1, kAccent.darker(160));
    p.fillRect(QRectF(QPointF(), s), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    // Draws n + 1 bars, so slide 0 shows one. Slide 3 has four, starting at x = 40, 68, 96 and
    // 124.
    for (int i = 0; i <= n; ++i)
        p.drawRoundedRect(QRectF(40 + i * 28, s.height() - 60, 18, 30), 4, 4);
}

// Work-area field badge: a rounded tag with a bar on the edge it stands for.
void EdgeBadge(QPainter& p, const QSizeF& s, const Palette& c, int edge)
{
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    p.setPen(RoundPen(c.line, 1));
    // The tag has the same dark fill in both skins; only its frame follows the palette.
    p.setBrush(QColor(0x38, 0x38, 0x3c));
    p.drawRoundedRect(r, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    const qreal t = 2;
    // The order defines what `edge` means: 0 top, 1 bottom, 2 left, 3 right. The picture list
    // passes these numbers for the area_*.png files.
    const QRectF bars[] = {QRectF(4, 1, s.width() - 8, t), QRectF(4, s.height() - 1 - t, s.width() - 8, t),
                           QRectF(1, 4, t, s.height() - 8), QRectF(s.width() - 1 - t, 4, t, s.height() - 8)};
    // The index is used unchecked, so `edge` must be 0 to 3.
    p.drawRect(bars[edge]);
}

// Radio mark: a ring, filled in the accent when selected.
void Radio(QPainter& p, const QSizeF& s, const QColor& ring, bool selected)
{
    // In a 24 x 24 picture the ring is 14 across, and the dot, 3.5 further in on every side, is 7
    // across with clear space between them.
    const QRectF r(5, 5, s.width() - 10, s.height() - 10);
    p.setPen(RoundPen(ring, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(r.adjusted(3.5, 3.5, -3.5, -3.5));
    }
}

// Combo arrow: a chevron pointing down (closed list) or up (open list).
void Chevron(QPainter& p, const QSizeF& s, const QColor& c, bool up)
{
    // Swapping the two heights flips the chevron, as y1 is the tip. At 24 high and up = false the
    // ends lie at 10.08 and the tip at 13.92, so it points down. In the picture lists the names
    // with "_up" pass false and those with "_down" pass true.
    const qreal y0 = s.height() * (up ? 0.58 : 0.42), y1 = s.height() * (up ? 0.42 : 0.58);
    p.setPen(RoundPen(c, 2));
    p.drawPolyline(QPolygonF({QPointF(s.width() * 0.3, y0), QPointF(s.width() * 0.5, y1),
                              QPointF(s.width() * 0.7, y0)}));
}

// Touch toast: upper half "on", lower half "off", a hand over a panel each.
void TouchToast(QPainter& p, const QSizeF& s)
{
    // Both states share one picture, one above the other. At 144 high the first panel covers y 1
    // to 71 and the second 73 to 143, so whoever shows the toast must cut out one half.
    for (int half = 0; half < 2; ++half) {
        const QRectF r(1, half * s.height() / 2 + 1, s.width() - 2, s.height() / 2 - 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x26, 0x26, 0x2b));
        p.drawRoundedRect(r, 10, 10);
        const QRectF screen(r.left() + 18, r.top() + 14, 52, r.height() - 28);
        p.setPen(RoundPen(half == 0 ? kAccent : QColor(0x90, 0x90, 0x96), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(screen, 4, 4);
        p.drawLine(QPointF(screen.center().x(), screen.top() + 8), QPointF(screen.center().x(), screen.bottom() - 6));
        p.drawEllipse(QPointF(screen.center().x(), screen.top() + 8), 4, 4);
        // Only the lower half gets the stroke across the screen, from just outside one corner to
        // just outside the opposite one.
        if (half == 1)
            p.drawLine(screen.topLeft() + QPointF(-4, -4), screen.bottomRight() + QPointF(4, 4));
        p.setBrush(half == 0 ? kAccent : QColor(0x90, 0x90, 0x96));
        p.setPen(Qt::NoPen);
        // Three bars stand in for lines of text, 110, 65 and 50 wide, each 12 pixels below the one
        // before.
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(r.left() + 92, r.top() + 20 + i * 12, i == 0 ? 110 : 80 - i * 15, 6), 3, 3);
    }
}

// Check box filled in a given colour (ticked), or an empty frame.
void CheckBox(QPainter& p, const QSizeF& s, const QColor& frame, const QColor* fill)
{
    const QRectF r(4.5, 4.5, s.width() - 9, s.height() - 9);
    // A filled box has no outline, so it is smaller than the empty frame by half the pen's width
    // on each side.
    p.setPen(fill ? Qt::NoPen : RoundPen(frame, 1.5));
    p.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, 3, 3);
    if (fill) {
        p.setPen(RoundPen(Qt::white, 2));
        // The tick is laid out in fractions of the box and therefore grows with the picture.
        p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.22, r.center().y()),
                                  QPointF(r.left() + r.width() * 0.42, r.bottom() - r.height() * 0.25),
                                  QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.25)}));
    }
}

// Function group badge: a ring of four quarters, group n (top, right,
// bottom, left) marked.
void GroupBadge(QPainter& p, const QSizeF& s, const Palette& c, int n, bool hot)
{
    const QRectF r(1.5, 1.5, s.width() - 3, s.height() - 3);
    for (int i = 0; i < 4; ++i) {
        // The marked quarter is accent-coloured whether hot or not; `hot` changes only the other
        // three. The flat cap matters: at 16 x 16 the radius is 6.5 and a gap of 10 degrees is
        // just over 1 pixel, so round caps of a 3 wide pen would close it.
        p.setPen(QPen(i == n ? kAccent : hot ? c.mark : c.line, 3, Qt::SolidLine, Qt::FlatCap));
        // quarter i centred on 90, 0, 270, 180 degrees, with small gaps
        p.drawArc(r, (90 - 90 * i - 40) * 16, 80 * 16);
    }
}

// One file to paint: its name below the skin folder, its size in pixels and the function that
// draws it. PaintSkin hands that function the size and the palette in use.
struct Picture {
    // Only the pointer is kept, so it must name text that lives as long as the lists do, such as a
    // string literal.
    const char* name;
    int w, h;
    // Empty for the dev_group pictures alone, which PaintSkin draws with PagingDots. Calling an
    // empty std::function throws, so a new entry without a painter needs a branch there as well.
    Painter paint;
};

// Pictures each skin has under its own folder.
const std::vector<Picture>& SkinPictures()
{
    // Built once, on the first call. The palette reaches the painters only when they run, so the
    // same list serves both skins.
    static const std::vector<Picture> list = {
        {"unconnected.png", 1000, 670, [](QPainter& p, const QSizeF& s, const Palette& c) { Background(p, s, c, false); }},
        {"connected.png", 1000, 670, [](QPainter& p, const QSizeF& s, const Palette& c) { Background(p, s, c, true); }},
        {"App.ico", 32, 32, [](QPainter& p, const QSizeF& s, const Palette&) {
             Dot(p, s, kAccent);
             p.setPen(RoundPen(Qt::white, 3));
             p.drawLine(QPointF(22, 8), QPointF(11, 23));
         }},
        {"offline.ico", 32, 32, [](QPainter& p, const QSizeF& s, const Palette&) {
             // The same pen stroke as in App.ico on a grey disc, so a change to the stroke belongs
             // in both entries.
             Dot(p, s, QColor(0x80, 0x82, 0x86));
             p.setPen(RoundPen(Qt::white, 3));
             p.drawLine(QPointF(22, 8), QPointF(11, 23));
         }},
        {"UnkownApp.ico", 32, 32, [](QPainter& p, const QSizeF& s, const Palette& c) {
             p.setPen(RoundPen(c.line, 1.5));
             p.setBrush(c.panel);
             p.drawRoundedRect(QRectF(2, 2, s.width() - 4, s.height() - 4), 7, 7);
             p.setPen(RoundPen(c.glyph, 2.5));
             // The hook of a question mark: it starts at the left, runs clockwise over the top for
             // 250 degrees and ends at -70, near the bottom. The stem and the point follow below
             // it.
             p.drawArc(QRectF(11, 7, 10, 10), 180 * 16, -250 * 16);
             p.drawLine(QPointF(16, 17), QPointF(16, 20));
             // A point is drawn as wide as the pen, and the round cap makes it a dot.
             p.drawPoint(QPointF(16, 25));
         }},
        {"mac_close_normal.png", 12, 12, [](QPainter& p, const QSizeF& s, const Palette&) { Dot(p, s, QColor(0xff, 0x5f, 0x57)); }},
        {"mac_close_hot.png", 12, 12, [](QPainter& p, const QSizeF& s, const Palette&) {
             // The disc is the same as in the normal picture, so hovering only adds the cross.
             Dot(p, s, QColor(0xff, 0x5f, 0x57));
             Cross(p, s, QColor(0x4d, 0x00, 0x00), 3.5);
         }},
        {"mac_min_normal.png", 12, 12, [](QPainter& p, const QSizeF& s, const Palette&) { Dot(p, s, QColor(0xfe, 0xbc, 0x2e)); }},
        {"mac_min_hot.png", 12, 12, [](QPainter& p, const QSizeF& s, const Palette&) {
             // The same disc as in the normal picture, with a bar added.
             Dot(p, s, QColor(0xfe, 0xbc, 0x2e));
             p.setPen(RoundPen(QColor(0x5a, 0x3a, 0x00), 1.5));
             p.drawLine(QPointF(3, 6), QPointF(9, 6));
         }},
        {"add.png", 28, 28, [](QPainter& p, const QSizeF& s, const Palette& c) { Plus(p, s, c.line, c.glyph); }},
        {"add_pushed.png", 28, 28, [](QPainter& p, const QSizeF& s, const Palette&) { Plus(p, s, kAccent, kAccent); }},
        {"devsetting.png", 28, 28, [](QPainter& p, const QSizeF& s, const Palette& c) { Gear(p, s, c.glyph); }},
        {"devsetting_pushed.png", 28, 28, [](QPainter& p, const QSizeF& s, const Palette&) { Gear(p, s, kAccent); }},
        {"setting.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Gear(p, s, c.glyph); }},
        {"guide0.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) {
             p.setPen(RoundPen(c.glyph, 2));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(2, 2, s.width() - 4, s.height() - 4));
             p.drawLine(QPointF(12, 11), QPointF(12, 17));
             // The dot sits above the stem, which makes the letter "i" inside the ring.
             p.drawPoint(QPointF(12, 7.5));
         }},
        {"allApp_normal.png", 24, 24, [](QPainter& p, const QSizeF&, const Palette& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c.glyph);
             for (int i = 0; i < 4; ++i)
                 p.drawRoundedRect(QRectF(3 + (i % 2) * 10, 3 + (i / 2) * 10, 8, 8), 2, 2);
         }},
        {"dele2_normal.png", 12, 12, [](QPainter& p, const QSizeF& s, const Palette& c) {
             Dot(p, s, c.line);
             Cross(p, s, c.text, 3.5);
         }},
        {"dele2_hot.png", 12, 12, [](QPainter& p, const QSizeF& s, const Palette&) {
             Dot(p, s, kAccent);
             Cross(p, s, Qt::white, 3.5);
         }},
        {"toleft.png", 16, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Arrow(p, s, c.glyph, true); }},
        {"toright.png", 16, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Arrow(p, s, c.glyph, false); }},
        // Plugin pages: push button (nine-slice, 10-pixel corners), picture
        // placeholder and the option bar's background.
        {"bk_btn.png", 40, 38, [](QPainter& p, const QSizeF& s, const Palette& c) { PlainButton(p, s, c, false); }},
        {"bk_btn_hot.png", 40, 38, [](QPainter& p, const QSizeF& s, const Palette& c) { PlainButton(p, s, c, true); }},
        {"DefImg.png", 128, 128, [](QPainter& p, const QSizeF& s, const Palette& c) { Placeholder(p, s, c); }},
        {"bk_topbar2.png", 32, 52, [](QPainter& p, const QSizeF& s, const Palette& c) {
             p.fillRect(QRectF(QPointF(), s), c.panel);
         }},
        {"slectedLine.png", 24, 2, [](QPainter& p, const QSizeF& s, const Palette&) { p.fillRect(QRectF(QPointF(), s), kAccent); }},
        {"Rect2.png", 32, 32, [](QPainter& p, const QSizeF& s, const Palette& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c.hot);
             // Painted with the translucent hover colour alone, so the background shows through.
             p.drawRoundedRect(QRectF(QPointF(), s), 4, 4);
         }},
        {"logo.png", 28, 28, [](QPainter& p, const QSizeF& s, const Palette&) {
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             p.drawRoundedRect(QRectF(QPointF(), s), 7, 7);
             p.setPen(RoundPen(Qt::white, 3));
             p.drawLine(QPointF(19, 7), QPointF(9, 21));
             p.drawPoint(QPointF(8, 22));
         }},
        {"dev_group0.png", 80, 16, nullptr},  // paging toggle, see PagingDots
        {"dev_group1.png", 80, 16, nullptr},
        {"nodev.png", 106, 106, [](QPainter& p, const QSizeF& s, const Palette& c) { Tablet(p, s, c, c.line); }},
        {"0636.png", 100, 100, [](QPainter& p, const QSizeF& s, const Palette&) { Slide(p, s, 0); }},
        {"0637.png", 100, 100, [](QPainter& p, const QSizeF& s, const Palette&) { Slide(p, s, 1); }},
        {"0638.png", 100, 100, [](QPainter& p, const QSizeF& s, const Palette&) { Slide(p, s, 2); }},
        {"add_app_bg.png", 283, 555, [](QPainter& p, const QSizeF& s, const Palette& c) {
             p.setPen(QPen(c.line, 1));
             p.setBrush(c.panel);
             p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 5, 5);
             // Lies at half a pixel so that the 1 wide line fills row 52 exactly and is not spread
             // over two rows.
             p.drawLine(QPointF(1, 52.5), QPointF(s.width() - 1, 52.5));
         }},
        {"appBtn_hotbk.png", 32, 32, [](QPainter& p, const QSizeF& s, const Palette& c) { p.fillRect(QRectF(QPointF(), s), c.hot); }},
        {"DisConnect_btn_normal.png", 193, 32, [](QPainter& p, const QSizeF& s, const Palette&) { PillButton(p, s, false); }},
        {"DisConnect_btn_Hot.png", 193, 32, [](QPainter& p, const QSizeF& s, const Palette&) { PillButton(p, s, true); }},
        // work-area page
        {"area_top.png", 43, 25, [](QPainter& p, const QSizeF& s, const Palette& c) { EdgeBadge(p, s, c, 0); }},
        {"area_bottom.png", 43, 25, [](QPainter& p, const QSizeF& s, const Palette& c) { EdgeBadge(p, s, c, 1); }},
        {"area_left.png", 43, 25, [](QPainter& p, const QSizeF& s, const Palette& c) { EdgeBadge(p, s, c, 2); }},
        {"area_right.png", 43, 25, [](QPainter& p, const QSizeF& s, const Palette& c) { EdgeBadge(p, s, c, 3); }},
        {"radio_normal.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Radio(p, s, c.mark, false); }},
        {"radio_normalhot.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette&) { Radio(p, s, kAccent, false); }},
        {"radio_selected.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette&) { Radio(p, s, kAccent, true); }},
        {"comb_up.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Chevron(p, s, c.glyph, false); }},
        {"combhot_up.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette&) { Chevron(p, s, kAccent, false); }},
        {"comb_down.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Chevron(p, s, c.glyph, true); }},
        {"combhot_down.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette&) { Chevron(p, s, kAccent, true); }},
        // device settings pop-up and touch toast
        {"dev_setting_bg.png", 283, 555, [](QPainter& p, const QSizeF& s, const Palette& c) {
             p.setPen(RoundPen(c.line, 1));
             p.setBrush(c.panel);
             // The same frame as add_app_bg.png but without the dividing line.
             p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 5, 5);
         }},
        {"dot_normal.png", 12, 12, [](QPainter& p, const QSizeF& s, const Palette&) { Dot(p, s, Qt::white); }},
        {"dot_hot.png", 12, 12, [](QPainter& p, const QSizeF& s, const Palette&) { Dot(p, s, kAccent); }},
        {"ScreenTouch.png", 238, 144, [](QPainter& p, const QSizeF& s, const Palette&) { TouchToast(p, s); }},
    };
    return list;
}

// Check box, radio mark and the layout glyphs of the key-function editor.
void CheckMark(QPainter& p, const QSizeF& s, const Palette& c, bool hot, bool ticked)
{
    const QRectF r(4.5, 4.5, s.width() - 9, s.height() - 9);
    // The ticked state wins over `hot`, and `hot` over the idle colour.
    p.setPen(RoundPen(ticked ? kAccent : hot ? c.glyph : c.mark, 1.5));
    p.setBrush(ticked ? QBrush(kAccent) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, 3, 3);
    if (ticked) {
        p.setPen(RoundPen(Qt::white, 2));
        // In a 24 x 24 picture the box runs from 4.5 to 19.5 and the tick from (7.5, 12) through
        // (11, 16.5) to (16.5, 7.5). The offsets are fixed pixels, so they do not scale with the
        // box.
        p.drawPolyline(QPolygonF({QPointF(r.left() + 3, r.center().y()), QPointF(r.center().x() - 1, r.bottom() - 3),
                                  QPointF(r.right() - 3, r.top() + 3)}));
    }
}

void RadioMark(QPainter& p, const QSizeF& s, const Palette& c, bool hot, bool chosen)
{
    const QRectF r(4.5, 4.5, s.width() - 9, s.height() - 9);
    // Colours are chosen in the same order as in CheckMark: chosen first, then hot, then idle.
    p.setPen(RoundPen(chosen ? kAccent : hot ? c.glyph : c.mark, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    if (chosen) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // Set 4 pixels in from the ring, which leaves a clear band between ring and dot.
        p.drawEllipse(r.adjusted(4, 4, -4, -4));
    }
}

// `layout` selects the figure: 0 two circles, 1 a grid of two rows and three columns, 2 three
// rows, 3 three columns. `hot` changes only the colour, so both states of a button have the same
// shape.
void LayoutGlyph(QPainter& p, const QSizeF& s, const Palette& c, int layout, bool hot = false)
{
    p.setPen(RoundPen(hot ? kAccent : c.glyph, 1.5));
    p.setBrush(Qt::NoBrush);
    const QRectF r(4.5, 4.5, s.width() - 9, s.height() - 9);
    if (layout == 0) {
        // The largest circle that fits. At 40 x 33 the frame is 31 x 24, so d is 24; the inner
        // circle is set in by 8 on each side and ends up 8 across.
        const qreal d = std::min(r.width(), r.height());
        const QRectF ring(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
        p.drawEllipse(ring);
        p.drawEllipse(ring.adjusted(d / 3, d / 3, -d / 3, -d / 3));
        return;
    }
    p.drawRoundedRect(r, 3, 3);
    const int cells = 3;
    // Draws the inner borders only, at one and two thirds, since the frame already supplies the
    // outer ones.
    for (int i = 1; i < cells; ++i) {
        if (layout == 2) {
            const qreal y = r.top() + r.height() * i / cells;
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        } else {
            const qreal x = r.left() + r.width() * i / cells;
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        }
    }
    // The middle line turns the three columns into six cells.
    if (layout == 1)
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

const std::vector<Picture>& EditorPictures()
{
    static const std::vector<Picture> list = {
        {"check2_normal.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { CheckMark(p, s, c, false, false); }},
        {"check2_normalhot.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { CheckMark(p, s, c, true, false); }},
        {"check2_selected.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { CheckMark(p, s, c, false, true); }},
        {"radio_normal.png", 25, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { RadioMark(p, s, c, false, false); }},
        {"radio_normalhot.png", 25, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { RadioMark(p, s, c, true, false); }},
        {"radio_selected.png", 25, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { RadioMark(p, s, c, false, true); }},
        {"dot_normal.png", 13, 13, [](QPainter& p, const QSizeF& s, const Palette&) { Dot(p, s, kAccent); }},
        {"dot_hot.png", 13, 13, [](QPainter& p, const QSizeF& s, const Palette&) { Dot(p, s, kAccent.lighter(120)); }},
        {"dele_normal.png", 19, 19, [](QPainter& p, const QSizeF& s, const Palette& c) { Cross(p, s, c.glyph, 5.5); }},
        {"dele_hot.png", 19, 19, [](QPainter& p, const QSizeF& s, const Palette&) {
             // The disc goes down first; drawn after the cross it would hide it.
             Dot(p, s, kAccent);
             Cross(p, s, Qt::white, 5.5);
         }},
        {"ring.png", 40, 33, [](QPainter& p, const QSizeF& s, const Palette& c) { LayoutGlyph(p, s, c, 0); }},
        {"rect.png", 40, 33, [](QPainter& p, const QSizeF& s, const Palette& c) { LayoutGlyph(p, s, c, 1); }},
        {"list_v.png", 40, 33, [](QPainter& p, const QSizeF& s, const Palette& c) { LayoutGlyph(p, s, c, 2); }},
        {"list_h.png", 40, 33, [](QPainter& p, const QSizeF& s, const Palette& c) { LayoutGlyph(p, s, c, 3); }},
        // virtual-keyboard tab: layout buttons of the type panel, add and delete
        {"ring_hot.png", 40, 33, [](QPainter& p, const QSizeF& s, const Palette& c) { LayoutGlyph(p, s, c, 0, true); }},
        {"rect_hot.png", 40, 33, [](QPainter& p, const QSizeF& s, const Palette& c) { LayoutGlyph(p, s, c, 1, true); }},
        {"list_v_hot.png", 40, 33, [](QPainter& p, const QSizeF& s, const Palette& c) { LayoutGlyph(p, s, c, 2, true); }},
        {"list_h_hot.png", 40, 33, [](QPainter& p, const QSizeF& s, const Palette& c) { LayoutGlyph(p, s, c, 3, true); }},
        {"add_vk.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Plus(p, s, c.line, c.glyph); }},
        {"addvk_hot.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette&) { Plus(p, s, kAccent, kAccent); }},
        {"delete_vk.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Minus(p, s, c.line, c.glyph); }},
        {"deletevk_hot.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette&) { Minus(p, s, kAccent, kAccent); }},
        {"titleopt_up.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Chevron(p, s, c.glyph, false); }},
        {"titleopt_up_hot.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette&) { Chevron(p, s, kAccent, false); }},
        {"titleopt_down.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { Chevron(p, s, c.glyph, true); }},
        {"titleopt_down_hot.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette&) { Chevron(p, s, kAccent, true); }},
        {"check2_disable.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette& c) { CheckBox(p, s, c.fixed, &c.fixed); }},
        {"close2_normal.png", 28, 28, [](QPainter& p, const QSizeF& s, const Palette&) { Cross(p, s, QColor(0xc8, 0xc9, 0xca), 8); }},
        {"close2_hot.png", 28, 28, [](QPainter& p, const QSizeF& s, const Palette&) { Cross(p, s, kAccent, 8); }},
        {"close_hot.png", 24, 24, [](QPainter& p, const QSizeF& s, const Palette&) { Cross(p, s, kAccent, 7); }},
        {"fixed_not.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette&) { PinGlyph(p, s, false); }},
        {"fixed.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette&) { PinGlyph(p, s, true); }},
        {"dial1_normal.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette& c) { GroupBadge(p, s, c, 0, false); }},
        {"dial2_normal.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette& c) { GroupBadge(p, s, c, 1, false); }},
        {"dial3_normal.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette& c) { GroupBadge(p, s, c, 2, false); }},
        {"dial4_normal.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette& c) { GroupBadge(p, s, c, 3, false); }},
        {"dial1_hot.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette& c) { GroupBadge(p, s, c, 0, true); }},
        {"dial2_hot.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette& c) { GroupBadge(p, s, c, 1, true); }},
        {"dial3_hot.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette& c) { GroupBadge(p, s, c, 2, true); }},
        {"dial4_hot.png", 16, 16, [](QPainter& p, const QSizeF& s, const Palette& c) { GroupBadge(p, s, c, 3, true); }},
    };
    return list;
}

// Glyphs of the pressure page: reset arrow, eraser, the five curve presets
// (soft to hard) and the bubble behind a pen key's function.
void ResetGlyph(QPainter& p, const QSizeF& s, const QColor& c)
{
    // The largest circle that leaves 2 pixels at the tighter pair of edges. At 23 x 15 it is 11
    // across and spans x 6 to 17.
    const qreal d = std::min(s.width(), s.height()) - 4;
    const QRectF r(s.width() / 2 - d / 2, s.height() / 2 - d / 2, d, d);
    p.setPen(RoundPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    // Starts at the top and runs anticlockwise for 280 degrees to 10 degrees, just above the
    // right-hand side. That leaves a gap of 80 degrees at the upper right.
    p.drawArc(r, 90 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The arrowhead sits on the start of the arc and points right, into the gap.
    p.drawPolygon(QPolygonF({QPointF(r.center().x() - 1, r.top() - 2.5), QPointF(r.center().x() + 3, r.top()),
                             QPointF(r.center().x() - 1, r.top() + 2.5)}));
}

void EraserGlyph(QPainter& p, const QSizeF& s, const QColor& c)
{
    p.setPen(RoundPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    // The shape hangs on the horizontal centre and the bottom edge and has fixed measures. Its top
    // lies 14 above the bottom, at y = 1 in the 15 high picture, so a lower picture would cut it
    // off.
    const qreal cx = s.width() / 2, h = s.height();
    p.drawPolygon(QPolygonF({QPointF(cx - 6, h - 3), QPointF(cx - 1, h - 8), QPointF(cx + 5, h - 14),
                             QPointF(cx + 9, h - 10), QPointF(cx + 2, h - 3)}));
    // Divides the slanted block into its two parts, starting from the corner at (cx - 1, h - 8).
    p.drawLine(QPointF(cx - 1, h - 8), QPointF(cx + 4, h - 3));
}

void PresetGlyph(QPainter& p, const QSizeF& s, const QColor& c, int preset)
{
    const QRectF r(3, 3, s.width() - 6, s.height() - 6);
    // Control point pulled from the top-left (soft) to the bottom-right (hard).
    const qreal k = (preset - 1) / 4.0;
    QPainterPath path(r.bottomLeft());
    // For preset 1, k is 0 and the control point is the top-left corner, so the curve rises early.
    // Preset 3 puts it in the centre, which lies on the line between the two ends and gives a
    // straight line. Preset 5 puts it in the bottom-right corner, and the curve rises late.
    path.quadTo(QPointF(r.left() + r.width() * k, r.top() + r.height() * k), r.topRight());
    p.setPen(RoundPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The key tip's bubble, its arrow pointing at the key: "EKeyV.png" to the
// left (the tip right of its key), "EKeyV_right.png" to the right. Above or
// below its key the tip draws the plain body "EKeyV_body.png" and, over the
// key, the arrow "EKeyV_down.png" or "EKeyV_up.png", which meet the body
// on whole rows.
const QColor kBubble(0, 0, 0, 190);

void Bubble(QPainter& p, const QSizeF& s, bool right)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBubble);
    if (right) {
        // Together these two steps map x to width - x: the arrow's tip at 0.5 lands at 39.5 in the
        // 40 wide picture. The order matters, as scaling first would move the drawing out of the
        // picture.
        p.translate(s.width(), 0);
        p.scale(-1, 1);
    }
    p.drawRoundedRect(QRectF(6, 0.5, s.width() - 6.5, s.height() - 4), 4, 4);
    // The arrow meets the body at x = 6 without overlapping it. The colour is translucent, so an
    // overlap would show as a darker patch.
    p.drawPolygon(QPolygonF({QPointF(6, 8), QPointF(0.5, 12), QPointF(6, 16)}));
}

void BubbleBody(QPainter& p, const QSizeF& s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBubble);
    // Fills the picture to its edges with no half-pixel inset, so an arrow placed against it joins
    // without a seam.
    p.drawRoundedRect(QRectF(QPointF(0, 0), s), 4, 4);
}

void BubbleArrow(QPainter& p, const QSizeF& s, bool down)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBubble);
    // The wide base is on the side that touches the body: at the top for an arrow pointing down,
    // at the bottom for one pointing up.
    const qreal base = down ? 0 : s.height(), tip = down ? s.height() : 0;
    p.drawPolygon(QPolygonF({QPointF(0, base), QPointF(s.width(), base), QPointF(s.width() / 2, tip)}));
}

// Normal glyphs take the palette's colour and hot ones the accent. The EKeyV pictures ignore the
// palette, so they come out the same in both skins.
const std::vector<Picture>& PressurePictures()
{
    static const std::vector<Picture> list = {
        {"reset_normal.png", 23, 15, [](QPainter& p, const QSizeF& s, const Palette& c) { ResetGlyph(p, s, c.glyph); }},
        {"reset_hot.png", 23, 15, [](QPainter& p, const QSizeF& s, const Palette&) { ResetGlyph(p, s, kAccent); }},
        {"clean_normal.png", 23, 15, [](QPainter& p, const QSizeF& s, const Palette& c) { EraserGlyph(p, s, c.glyph); }},
        {"clean_hot.png", 23, 15, [](QPainter& p, const QSizeF& s, const Palette&) { EraserGlyph(p, s, kAccent); }},
        {"pres1_normal.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette& c) { PresetGlyph(p, s, c.glyph, 1); }},
        {"pres1_hot.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette&) { PresetGlyph(p, s, kAccent, 1); }},
        {"pres2_normal.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette& c) { PresetGlyph(p, s, c.glyph, 2); }},
        {"pres2_hot.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette&) { PresetGlyph(p, s, kAccent, 2); }},
        {"pres3_normal.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette& c) { PresetGlyph(p, s, c.glyph, 3); }},
        {"pres3_hot.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette&) { PresetGlyph(p, s, kAccent, 3); }},
        {"pres4_normal.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette& c) { PresetGlyph(p, s, c.glyph, 4); }},
        {"pres4_hot.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette&) { PresetGlyph(p, s, kAccent, 4); }},
        {"pres5_normal.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette& c) { PresetGlyph(p, s, c.glyph, 5); }},
        {"pres5_hot.png", 21, 20, [](QPainter& p, const QSizeF& s, const Palette&) { PresetGlyph(p, s, kAccent, 5); }},
        {"EKeyV.png", 40, 28, [](QPainter& p, const QSizeF& s, const Palette&) { Bubble(p, s, false); }},
        {"EKeyV_right.png", 40, 28, [](QPainter& p, const QSizeF& s, const Palette&) { Bubble(p, s, true); }},
        {"EKeyV_body.png", 40, 24, [](QPainter& p, const QSizeF& s, const Palette&) { BubbleBody(p, s); }},
        {"EKeyV_down.png", 10, 4, [](QPainter& p, const QSizeF& s, const Palette&) { BubbleArrow(p, s, true); }},
        {"EKeyV_up.png", 10, 4, [](QPainter& p, const QSizeF& s, const Palette&) { BubbleArrow(p, s, false); }},
    };
    return list;
}

// Paging toggle: two dots, the marked one shows the page in view.
void PagingDots(QPainter& p, const Palette& c, int marked)
{
    for (int i = 0; i < 2; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == marked ? kAccent : c.line);
        // The marked dot is stretched to 14 and the other stays 6 wide. With marked = 0 they cover
        // 26 to 40 and 42 to 48, with marked = 1 they cover 26 to 32 and 42 to 56. The numbers are
        // made for the 80 x 16 picture.
        p.drawRoundedRect(QRectF(26 + i * 16, 5, i == marked ? 14 : 6, 6), 3, 3);
    }
}

// Device page: the option bar, its option pictures (normal, hot, selected),
// the device combo's arrow and the connect tip's marks.
void OptionGlyph(QPainter& p, const QString& kind, const QColor& c)
{
    // The coordinates are absolute and made for the 56 x 39 option picture, whose centre is (28,
    // 19.5). An unknown `kind` draws nothing and reports nothing.
    p.setPen(RoundPen(c, 2));
    p.setBrush(Qt::NoBrush);
    if (kind == "tablet") {
        p.drawRoundedRect(QRectF(17, 11, 22, 17), 3, 3);
        p.drawLine(QPointF(21, 15), QPointF(21, 24));
    } else if (kind == "area") {
        p.drawRect(QRectF(17, 11, 22, 17));
        p.setPen(RoundPen(c, 1.5));
        p.drawRect(QRectF(22, 15, 12, 9));
    } else if (kind == "vkeyboard") {
        p.drawRoundedRect(QRectF(16, 12, 24, 15), 3, 3);
        for (int i = 0; i < 4; ++i)
            p.drawPoint(QPointF(21 + i * 4.5, 17));
        p.drawLine(QPointF(22, 22), QPointF(34, 22));
    } else if (kind == "pen") {
        p.drawLine(QPointF(35, 10), QPointF(21, 26));
        p.drawLine(QPointF(21, 26), QPointF(19, 30));
    } else if (kind == "setting") {
        // Shifts the 24 x 24 gear to the middle of the option picture. The shift stays on the
        // painter afterwards, so the glyph has to be the last thing drawn.
        p.translate(16, 7);
        Gear(p, QSizeF(24, 24), c);
    }
}

const std::vector<Picture>& DevicePagePictures()
{
    static std::vector<Picture> list;
    // Only the first call fills the list. PaintSkin calls this once for begin() and once for
    // end(); if the second call added entries again, the first iterator could be left dangling.
    if (!list.empty())
        return list;
    list.push_back({"left_bar.png", 56, 425, [](QPainter& p, const QSizeF& s, const Palette& c) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(c.panel);
                        p.drawRoundedRect(QRectF(QPointF(0, 0), s), 10, 10);
                    }});
    static const char* const kinds[] = {"tablet", "area", "vkeyboard", "pen", "setting"};
    // The file names are spelled out because Picture keeps only a pointer, and a name put together
    // in the loop would be gone before it is used. Row k belongs to kinds[k], so both tables must
    // keep the same order.
    static const char* const names[][3] = {
        {"tablet_normal.png", "tablet_hot.png", "tablet_selected.png"},
        {"area_normal.png", "area_hot.png", "area_selected.png"},
        {"vkeyboard_normal.png", "vkeyboard_hot.png", "vkeyboard_selected.png"},
        {"pen_normal.png", "pen_hot.png", "pen_selected.png"},
        {"setting_normal.png", "setting_hot.png", "setting_selected.png"}};
    for (int k = 0; k < 5; ++k)
        for (int state = 0; state < 3; ++state) {
            const QString kind = QString::fromLatin1(kinds[k]);
            // `kind` and `state` are captured by value, since the painter runs long after the loop
            // has ended.
            list.push_back({names[k][state], 56, 39, [kind, state](QPainter& p, const QSizeF&, const Palette& c) {
                                // State 0 is normal, 1 hot and 2 selected, in the order of the
                                // columns in `names`. Normal has no backing, so it stays
                                // transparent around the glyph.
                                if (state > 0) {
                                    p.setPen(Qt::NoPen);
                                    // The selected backing is the accent at alpha 48, faint enough
                                    // for the glyph in the full accent to stand out on it.
                                    p.setBrush(state == 1 ? c.hot : QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 48));
                                    p.drawRoundedRect(QRectF(8, 3, 40, 33), 6, 6);
                                }
                                if (state == 2) {
                                    p.setPen(Qt::NoPen);
                                    p.setBrush(kAccent);
                                    // A marker on the left edge, drawn for the selected option
                                    // only.
                                    p.drawRoundedRect(QRectF(0, 10, 3, 19), 1.5, 1.5);
                                }
                                // Hovering changes the backing but not the glyph, which keeps its
                                // normal colour until the option is selected.
                                OptionGlyph(p, kind, state == 2 ? kAccent : c.glyph);
                            }});
        }
    // Each pass adds one arrow and one cross, first in the normal and then in the hot form.
    for (int hot = 0; hot < 2; ++hot) {
        list.push_back({hot ? "down1_hot.png" : "down1.png", 16, 16, [hot](QPainter& p, const QSizeF&, const Palette& c) {
                            p.setPen(RoundPen(hot ? kAccent : c.glyph, 2));
                            p.drawLine(QPointF(4, 6), QPointF(8, 10));
                            p.drawLine(QPointF(8, 10), QPointF(12, 6));
                        }});
        list.push_back({hot ? "close3_hot.png" : "close3_normal.png", 20, 20,
                        [hot](QPainter& p, const QSizeF& s, const Palette& c) { Cross(p, s, hot ? kAccent : c.glyph, 5); }});
    }
    // Takes nothing from the palette, so the mark looks the same in both skins.
    list.push_back({"dot_green.png", 20, 20, [](QPainter& p, const QSizeF&, const Palette&) {
                        Dot(p, QSizeF(20, 20), QColor(0x2e, 0xc2, 0x6a));
                        p.setPen(RoundPen(Qt::white, 2));
                        p.drawLine(QPointF(6, 10), QPointF(9, 13));
                        p.drawLine(QPointF(9, 13), QPointF(14, 7));
                    }});
    return list;
}

// Key-pad pages: the status column's battery at each tenth of its charge,
// the Bluetooth mark and the guide button.
void BatteryGlyph(QPainter& p, const QColor& c, int percent)
{
    // The bar starts 2 units inside this rectangle and is at most 13 wide; 30 percent gives 3.9.
    const QRectF body(2.5, 7.5, 17, 10);
    p.setPen(RoundPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(20.5, 10.5, 2, 4), 1, 1);
    if (percent > 0) {
        // The limit includes 20: battery_20.png gets the warning colour and battery_30.png the
        // glyph colour.
        p.setBrush(percent <= 20 ? QColor(0xE5, 0x48, 0x3E) : c);
        p.drawRect(QRectF(body.left() + 2, body.top() + 2, (body.width() - 4) * percent / 100.0, body.height() - 4));
    }
}

const std::vector<Picture>& KeyPadPictures()
{
    static std::vector<Picture> list;
    // Filled once, as in DevicePagePictures, and for the same reason: PaintSkin asks for begin()
    // and end() in separate calls.
    if (!list.empty())
        return list;
    // Literals again, because Picture stores the pointer. The position in the table is the charge
    // in tenths, so the order must not change.
    static const char* const batteries[] = {"battery_0.png",  "battery_10.png", "battery_20.png", "battery_30.png",
                                            "battery_40.png", "battery_50.png", "battery_60.png", "battery_70.png",
                                            "battery_80.png", "battery_90.png", "battery_100.png"};
    for (int tenth = 0; tenth <= 10; ++tenth)
        list.push_back({batteries[tenth], 24, 24, [tenth](QPainter& p, const QSizeF&, const Palette& c) {
                            // The captured tenth becomes a percentage here: entry 7,
                            // battery_70.png, is painted with 70.
                            BatteryGlyph(p, c.glyph, tenth * 10);
                        }});
    // Bluetooth.png and the guide pictures come with the express-key page's (ekey_pictures.cpp).
    return list;
}

// Makes the folder first, then writes in a format chosen by the suffix. False means that the
// folder could not be made or the picture could not be written.
bool Save(const QImage& img, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    const QByteArray suffix = QFileInfo(path).suffix().toLatin1().toLower();
    // The format is named outright. Where Qt has no writer for "ico", such a file gets PNG data
    // under its .ico name instead of failing. Any suffix other than ico and jpg is written as PNG.
    QImageWriter w(path, suffix == "ico" && QImageWriter::supportedImageFormats().contains("ico") ? "ico"
                         : suffix == "jpg"                                                     ? "jpg"
                                                                                                : "png");
    return w.write(img);
}

// The colour `key` of the skin's colour file in `folder` ("0xAARRGGBB"),
// invalid when it has none.
QColor SkinColour(const QString& folder, const char* key)
{
    QFile file(folder + "/Color.json");
    if (!file.open(QIODevice::ReadOnly))
        return QColor();
    // Broken JSON, an absent key and a value that is no string all end as an empty text here, so
    // one check below covers them.
    const QString text = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(key)).toString();
    bool ok = false;
    const uint argb = text.startsWith(QLatin1String("0x")) ? text.mid(2).toUInt(&ok, 16) : 0;
    // The length of 10 demands all eight digits. "0xFF4A4B50" is accepted, while "0x4A4B50" is
    // refused, as its missing alpha would otherwise be read as 0 and give an invisible colour.
    return ok && text.size() == 10 ? QColor::fromRgba(argb) : QColor();
}

// Paints one skin folder. Its Color.json is an input and must be there beforehand; without the
// colour nothing is painted. After that a failed file does not stop the rest, but the result is
// false.
bool PaintSkin(const QString& folder, const Palette& skin)
{
    // A copy, because kDark and kLight are constants and `fixed` differs from folder to folder.
    Palette pal = skin;
    pal.fixed = SkinColour(folder, "ZDialSettingPage_FixedCheck");
    if (!pal.fixed.isValid()) {
        std::fprintf(stderr, "skinimg: %s/Color.json has no ZDialSettingPage_FixedCheck\n", qPrintable(folder));
        return false;
    }
    bool ok = true;
    // The order of the lists counts where a name occurs twice, as the later picture overwrites the
    // earlier one: radio_normal.png ends up as the 25 x 24 one from EditorPictures.
    std::vector<Picture> pictures = SkinPictures();
    pictures.insert(pictures.end(), EditorPictures().begin(), EditorPictures().end());
    pictures.insert(pictures.end(), DevicePagePictures().begin(), DevicePagePictures().end());
    pictures.insert(pictures.end(), PressurePictures().begin(), PressurePictures().end());
    pictures.insert(pictures.end(), KeyPadPictures().begin(), KeyPadPictures().end());
    for (const Picture& pic : pictures) {
        const QString name = QString::fromLatin1(pic.name);
        // Canvas gives each picture a painter of its own, so a pen, brush or transform left behind
        // by one painter cannot reach the next picture.
        QImage img = Canvas(pic.w, pic.h, [&](QPainter& p) {
            // Tested before pic.paint is used, since these entries have no painter.
            if (name.startsWith("dev_group"))
                PagingDots(p, pal, name == "dev_group1.png" ? 1 : 0);
            else
                pic.paint(p, QSizeF(pic.w, pic.h), pal);
        });
        // Save comes before "&& ok"; the other way round, the first failure would skip all later
        // files.
        ok = Save(img, folder + "/" + name) && ok;
    }
    QFile cfg(folder + "/ADLoop/AdCfg.js");
    // The folder must exist before the file is opened, as open does not create it. The names
    // written here are those PaintShared gives its slides in ADLoop, so the two have to be changed
    // together.
    ok = QDir().mkpath(folder + "/ADLoop") && cfg.open(QIODevice::WriteOnly | QIODevice::Truncate)
         && cfg.write("{\n    \"CN\": [\"ad_1.jpg\", \"ad_2.jpg\", \"ad_3.jpg\"],\n"
                      "    \"Defualt\": [\"ad_1.jpg\", \"ad_2.jpg\"]\n}\n") > 0
         && ok;
    return ok;
}

bool PaintShared(const QString& folder)
{
    bool ok = true;
    for (int i = 0; i <= 3; ++i) {
        // Slide 0 goes to ad1.jpg in the folder itself, slides 1 to 3 to ADLoop/ad_1.jpg up to
        // ad_3.jpg.
        const QString name = i == 0 ? QString("ad1.jpg") : QString("ADLoop/ad_%1.jpg").arg(i);
        QImage img = Canvas(720, 300, [&](QPainter& p) { Slide(p, QSizeF(720, 300), i); });
        // JPEG has no alpha channel, so the picture is made opaque first. Nothing is lost, because
        // Slide fills the whole canvas.
        ok = Save(img.convertToFormat(QImage::Format_RGB32), folder + "/" + name) && ok;
    }
    return ok;
}

} // namespace

// Pictures of the settings, guide and feedback pages (settings_pictures.cpp).
bool PaintSettingsPictures(const QString& root);
// Pictures of the express-key page (ekey_pictures.cpp).
bool PaintExpressKeyPictures(const QString& root);
// Pictures of the floating keyboard window (vkeyboard_pictures.cpp).
bool PaintVKeyboardPictures(const QString& root);
// The program's icon file (app_icon.cpp).
bool PaintAppIcon(const QString& path);

// Returns 0 when everything was written, 1 when something could not be and 2 for a wrong command
// line.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Checked before the general count of arguments, which would refuse the three entries of this
    // form.
    if (argc == 3 && QByteArray(argv[1]) == "--app-icon") {
        const bool written = PaintAppIcon(QString::fromLocal8Bit(argv[2]));
        if (!written)
            std::fprintf(stderr, "skinimg: cannot write %s\n", argv[2]);
        return written ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: skinimg <Res folder> | skinimg --app-icon <file>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // The groups run in this order and the first that fails ends the chain, so those after it are
    // not painted. Within PaintSkin and PaintShared, by contrast, the remaining pictures are still
    // tried.
    const bool ok = PaintSkin(root + "/skin/UI", kDark) && PaintSkin(root + "/skin/UI_light", kLight)
                    && PaintShared(root + "/skin/Images1/UI") && PaintSettingsPictures(root)
                    && PaintExpressKeyPictures(root) && PaintVKeyboardPictures(root);
    // A general message; when a skin's colour is the cause, PaintSkin has already named it on the
    // line before.
    if (!ok)
        std::fprintf(stderr, "skinimg: cannot write below %s\n", argv[1]);
    return ok ? 0 : 1;
}
