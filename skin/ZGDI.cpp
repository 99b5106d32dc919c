/*
 * Helpers for integer geometry and for drawing with a QPainter. The geometry half measures
 * distances and angles, turns and scales points, splits rectangles and finds which part of a
 * rectangle was hit; the drawing half builds on it for handles, grids and text. Coordinates are
 * screen ones with y growing downwards, and the hit tests' inside check leaves out the right and
 * bottom edges. Angles are in degrees, but GetAngle counts from the left while GetPoint counts
 * from the right.
 */
#include "skin/ZGDI.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <QTransform>

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPiF = 3.1415927f;

float Radians(double degrees) { return static_cast<float>(degrees) * kPiF / 180.0f; }

// Band lengths of `length` cut into max(count, 1) parts; the first (length mod n) get one more.
std::vector<int> BandLengths(int length, int count)
{
    const int n = count < 1 ? 1 : count;
    const int q = length / n;
    const int r = length % n;
    std::vector<int> lengths(n, q);
    // With a negative length the remainder is negative too: the first |r| bands get one less.
    for (int i = 0; i < (r < 0 ? -r : r); ++i)
        lengths[i] += r < 0 ? -1 : 1;
    return lengths;
}

} // namespace

int ZGDI::Round(double x) { return static_cast<int>(x + 0.5); }

ZQX::POINT ZGDI::CenterPoint(ZQX::RECT r) { return ZQX::POINT((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

ZQX::RECT ZGDI::GetRect(ZQX::POINT c, int dx, int dy) { return ZQX::RECT(c.x - dx, c.y - dy, c.x + dx, c.y + dy); }

// The far corner is one less because QPoint corners are included: centre 10 with dx 5 covers 5 to
// 14, which is 10 pixels.
QRect ZGDI::GetQRect(ZQX::POINT c, int dx, int dy)
{
    return QRect(QPoint(c.x - dx, c.y - dy), QPoint(c.x + dx - 1, c.y + dy - 1));
}

bool ZGDI::PtInRect(ZQX::RECT& r, ZQX::POINT p) { return ToQRect(r).contains(p.x, p.y); }

// Distance rounded up to a whole number: (0,0) to (3,4) gives 5, and (0,0) to (1,1) gives 2. The
// two loops correct the floating-point root in either direction, so the result is the smallest n
// with n * n >= sq.
int ZGDI::GetDance(ZQX::POINT a, ZQX::POINT b)
{
    const long long dx = a.x - b.x;
    const long long dy = a.y - b.y;
    const long long sq = dx * dx + dy * dy;
    long long n = static_cast<long long>(std::sqrt(static_cast<double>(sq)));
    while (n > 0 && (n - 1) * (n - 1) >= sq)
        --n;
    while (n * n < sq)
        ++n;
    return static_cast<int>(n);
}

// Angle of p around c, clockwise on screen: left 0, up 90, right 180, down 270. Equal points give
// 270. The fraction is cut off, so a point barely below the left direction gives 360 - 0 = 360,
// not 0.
int ZGDI::GetAngle(ZQX::POINT c, ZQX::POINT p)
{
    const int dx = p.x - c.x;
    const int dy = p.y - c.y;
    if (dx == 0)
        return dy < 0 ? 90 : 270;
    // Single precision throughout, so diagonals give whole 45 degree steps.
    const int a = std::abs(static_cast<int>(std::atan(static_cast<float>(dy) / dx) * 180.0f / kPiF));
    if (dx > 0)
        return dy < 0 ? 180 - a : 180 + a;
    return dy <= 0 ? a : 360 - a;
}

// Plain difference, not brought into one turn: from 350 to 10 gives -340.
int ZGDI::GetRotateAngle(ZQX::POINT c, ZQX::POINT a, ZQX::POINT b) { return GetAngle(c, b) - GetAngle(c, a); }

// Here 0 points right and 90 down, half a turn away from GetAngle's zero. Offsets are cut towards
// the centre.
ZQX::POINT ZGDI::GetPoint(ZQX::POINT c, int r, int angle)
{
    const float a = Radians(angle);
    return ZQX::POINT(c.x + static_cast<int>(r * std::cos(a)), c.y + static_cast<int>(r * std::sin(a)));
}

float ZGDI::MySin(int degrees) { return std::sin(Radians(degrees)); }
float ZGDI::MyCos(int degrees) { return std::cos(Radians(degrees)); }
int ZGDI::MyAtan(double value) { return static_cast<int>(std::atan(static_cast<float>(value)) * 180.0f / kPiF); }

// Whole-number square root, rounded down: 10 gives 3, and zero or negative values give 0. The
// squares are formed in long long because (n + 1) squared can exceed int near its maximum.
int ZGDI::MyPow(int value)
{
    if (value <= 0)
        return 0;
    int n = static_cast<int>(std::sqrt(static_cast<double>(value)));
    while (static_cast<long long>(n) * n > value)
        --n;
    while (static_cast<long long>(n + 1) * (n + 1) <= value)
        ++n;
    return n;
}

// Turns points about c by az first, then ay, then ax. A positive az turns counter-clockwise on
// screen: offset (10, 0) at 90 becomes (0, -10). The ay and ax turns tilt out of the plane, so
// they just scale x or y by the cosine; 180 mirrors. No depth is carried from one turn to the
// next.
void ZGDI::RotatePointsXYZ(ZQX::POINT c, const std::vector<ZQX::POINT>& in, double ax, double ay, double az,
                           std::vector<ZQX::POINT>& out)
{
    const float sinZ = std::sin(Radians(az));
    const float cosZ = std::cos(Radians(az));
    const float cosY = std::cos(Radians(ay));
    const float cosX = std::cos(Radians(ax));
    std::vector<ZQX::POINT> result;
    result.reserve(in.size());
    for (ZQX::POINT p : in) {
        if (az != 0) {
            const float dx = static_cast<float>(p.x - c.x);
            const float dy = static_cast<float>(p.y - c.y);
            p = ZQX::POINT(c.x + static_cast<int>(dx * cosZ + dy * sinZ), c.y + static_cast<int>(dy * cosZ - dx * sinZ));
        }
        if (ay != 0)
            p.x = static_cast<int>(static_cast<float>(p.x - c.x) * cosY + c.x);
        if (ax != 0)
            p.y = static_cast<int>(static_cast<float>(p.y - c.y) * cosX + c.y);
        result.push_back(p);
    }
    out = std::move(result);  // `in` may be `out`
}

ZQX::POINT ZGDI::RotatPointXYZ(ZQX::POINT c, ZQX::POINT p, double ax, double ay, double az)
{
    std::vector<ZQX::POINT> out;
    RotatePointsXYZ(c, {p}, ax, ay, az, out);
    return out.front();
}

// Same turns in the opposite order, which matters because the z turn mixes x and y. Offset (10, 0)
// with ay 180 and az 90 ends at (0, 10) here but at (0, -10) in RotatPointXYZ.
ZQX::POINT ZGDI::RotatPointZYX(ZQX::POINT c, ZQX::POINT p, double ax, double ay, double az)
{
    ZQX::POINT q = p;
    if (ax != 0)
        q.y = static_cast<int>(static_cast<float>(q.y - c.y) * std::cos(Radians(ax)) + c.y);
    if (ay != 0)
        q.x = static_cast<int>(static_cast<float>(q.x - c.x) * std::cos(Radians(ay)) + c.x);
    if (az != 0)
        q = RotatPointXYZ(c, q, 0, 0, az);
    return q;
}

// Returns a new image that the caller must delete, or null for null; the source is untouched. Qt
// turns clockwise on screen for positive angles, so the minus makes a positive angle
// counter-clockwise. The result grows to hold the turned corners.
QImage* ZGDI::RotateImage(QImage* image, int angle)
{
    if (!image)
        return nullptr;
    QTransform turn;
    turn.rotate(-(angle % 360));
    return new QImage(image->transformed(turn, Qt::SmoothTransformation));
}

// Scales each edge's distance from c, so c stays in place: with centre 10 and scale 2, an edge at
// 14 moves to 18.
ZQX::RECT ZGDI::ZoomRect(ZQX::POINT c, ZQX::RECT r, double sx, double sy)
{
    auto move = [](int centre, int edge, double scale) {
        return centre + static_cast<int>((edge - centre) * scale + 0.5);
    };
    return ZQX::RECT(move(c.x, r.left, sx), move(c.y, r.top, sy), move(c.x, r.right, sx), move(c.y, r.bottom, sy));
}

// Returns 1 top, 3 right, 5 bottom, 7 left, 8 inside, -1 outside, the numbers HitTest gives the
// handles on those sides. The tolerance is strict: tol 3 reaches 2 pixels either way. Top is
// tested first, so it wins where bands overlap near a corner.
int ZGDI::HitTestEx(ZQX::RECT& r, ZQX::POINT p, int tol)
{
    const bool innerX = r.left < p.x && p.x < r.right;
    const bool innerY = r.top < p.y && p.y < r.bottom;
    if (innerX && r.top - tol < p.y && p.y < r.top + tol)
        return 1;
    if (innerX && r.bottom - tol < p.y && p.y < r.bottom + tol)
        return 5;
    if (innerY && r.left - tol < p.x && p.x < r.left + tol)
        return 7;
    if (innerY && r.right - tol < p.x && p.x < r.right + tol)
        return 3;
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom ? 8 : -1;
}

// Tests a square, not a circle, with the limit included: tol 5 accepts an 11 x 11 area.
bool ZGDI::DotHitTest(ZQX::POINT a, ZQX::POINT b, int tol)
{
    return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol;
}

// Handles are numbered clockwise from the top left, corners even and side middles odd. On a small
// rectangle where handles overlap, the lowest number wins. DrawZoomRect lists its handles in the
// same order.
int ZGDI::HitTest(ZQX::RECT& r, ZQX::POINT p, int tol)
{
    const int mx = (r.left + r.right) / 2;
    const int my = (r.top + r.bottom) / 2;
    const ZQX::POINT handles[8] = {{r.left, r.top},     {mx, r.top},     {r.right, r.top},   {r.right, my},
                                   {r.right, r.bottom}, {mx, r.bottom}, {r.left, r.bottom}, {r.left, my}};
    for (int i = 0; i < 8; ++i) {
        if (DotHitTest(handles[i], p, tol))
            return i;
    }
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom ? 8 : -1;
}

// Neighbouring bands share an edge and the last ends exactly at r.right. A width of 10 in 3 parts
// gives 4, 3, 3, so from 0 the edges are 0, 4, 7, 10. A count below 1 gives the whole rectangle.
std::vector<ZQX::RECT> ZGDI::SplitRect_Column(ZQX::RECT r, int count)
{
    std::vector<ZQX::RECT> bands;
    int x = r.left;
    for (int w : BandLengths(r.right - r.left, count)) {
        bands.emplace_back(x, r.top, x + w, r.bottom);
        x += w;
    }
    return bands;
}

std::vector<ZQX::RECT> ZGDI::SplitRect_Row(ZQX::RECT r, int count)
{
    std::vector<ZQX::RECT> bands;
    int y = r.top;
    for (int h : BandLengths(r.bottom - r.top, count)) {
        bands.emplace_back(r.left, y, r.right, y + h);
        y += h;
    }
    return bands;
}

// Height is the font's line height, whatever the characters; the width is measured as a single
// line.
QSize ZGDI::GetTextSize(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// Centres the text in r with the painter's current font. Wrapping breaks inside a word if it has
// to; otherwise the text stays on one line and ends in an ellipsis when too wide.
void ZGDI::DrawText(const QString& text, QPainter& painter, ZQX::RECT r, QColor colour, bool wrap)
{
    painter.save();
    painter.setPen(colour);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QRectF target(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (wrap) {
        QTextOption option(Qt::AlignCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(target, text, option);
    } else {
        const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(target.width()));
        painter.drawText(target, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    painter.restore();
}

// p is the top left corner of the text, not its baseline.
void ZGDI::DrawText(const QString& text, QPainter& painter, ZQX::POINT p, QColor colour)
{
    painter.save();
    painter.setPen(colour);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QSize size = GetTextSize(text, painter.font());
    painter.drawText(QRect(p.x, p.y, size.width(), size.height()), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

void ZGDI::DrawLine(QPainter& painter, ZQX::POINT a, ZQX::POINT b, unsigned colour, int width, Qt::PenStyle style,
                    int rasterOp)
{
    painter.save();
    // Any non-zero value selects this same mode; the number itself is not used further.
    if (rasterOp != 0)
        painter.setCompositionMode(QPainter::RasterOp_SourceAndNotDestination);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Opaque mode paints the gaps of a dashed pen in the painter's background colour.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setPen(QPen(RGBColor(colour), width, style));
    painter.drawLine(a.x, a.y, b.x, b.y);
    painter.restore();
}

// Leaves its pen set on the painter and fills with whatever brush is current, so callers that care
// must save the painter and set the brush first, as DrawZoomRect does.
void ZGDI::DrawRect(QPainter& painter, ZQX::RECT r, unsigned colour, int width, Qt::PenStyle style)
{
    painter.setPen(QPen(RGBColor(colour), width, style));
    painter.drawRect(ToQRect(r));
}

// Draws no outline; the unnamed colour and width have no effect.
void ZGDI::DrawEllipse(QPainter& painter, ZQX::RECT r, unsigned, int, Qt::BrushStyle style, unsigned fillColour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(RGBColor(fillColour), style));
    painter.drawEllipse(ToQRect(r));
    painter.restore();
}

void ZGDI::DrawFillRect(QPainter& painter, ZQX::RECT r, unsigned colour) { painter.fillRect(ToQRect(r), RGBColor(colour)); }

void ZGDI::DrawZoomRect(QPainter& painter, ZQX::RECT r, unsigned colour)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    DrawRect(painter, r, colour);
    const int mx = (r.left + r.right) / 2;
    const int my = (r.top + r.bottom) / 2;
    const ZQX::POINT handles[8] = {{r.left, r.top},     {mx, r.top},     {r.right, r.top},   {r.right, my},
                                   {r.right, r.bottom}, {mx, r.bottom}, {r.left, r.bottom}, {r.left, my}};
    for (const ZQX::POINT& h : handles)
        DrawFillRect(painter, GetRect(h, 5, 5), colour);
    painter.restore();
}

// Each band draws its leading edge, and one more line closes the far side a pixel inside it. A
// height of 100 from 0 in 2 rows gives lines at y 0, 50 and 99.
void ZGDI::DrawGrid(QPainter& painter, ZQX::RECT r, int rows, int cols, unsigned colour)
{
    painter.save();
    painter.setPen(QPen(RGBColor(colour), 1));
    for (const ZQX::RECT& row : SplitRect_Row(r, rows))
        painter.drawLine(r.left, row.top, r.right - 1, row.top);
    painter.drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    for (const ZQX::RECT& col : SplitRect_Column(r, cols))
        painter.drawLine(col.left, r.top, col.left, r.bottom - 1);
    painter.drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    painter.restore();
}
