// Geometry and drawing helpers on the shared integer point and rectangle.
// Rectangles have an exclusive right and bottom edge; angles are degrees.
// Colours given as unsigned numbers are RGB values; their alpha byte is ignored.
#pragma once

#include "common/base/ZQXTypes.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <Qt>

#include <vector>

class QFont;
class QImage;
class QPainter;
class QString;

class ZGDI {
public:
    // Single-precision pi, as every angle computation here uses it.
    static constexpr double PI = 3.1415927410125732;

    // Integer part of x + 0.5, truncated toward zero (-1.7 gives -1).
    static int Round(double x);
    static ZQX::POINT MakePoint(int x, int y) { return ZQX::POINT(x, y); }
    static ZQX::POINT CenterPoint(ZQX::RECT r);
    // (c.x - dx, c.y - dy, c.x + dx, c.y + dy).
    static ZQX::RECT GetRect(ZQX::POINT c, int dx, int dy);
    // QRect(c.x - dx, c.y - dy) to (c.x + dx - 1, c.y + dy - 1).
    static QRect GetQRect(ZQX::POINT c, int dx, int dy);
    // left <= x < right and top <= y < bottom (QRect::contains of r shrunk by one).
    static bool PtInRect(ZQX::RECT& r, ZQX::POINT p);
    // Distance rounded up: the smallest n with n * n >= squared distance.
    static int GetDance(ZQX::POINT a, ZQX::POINT b);
    // Direction from c to p: 0 left, 90 up, 180 right, 270 down.
    static int GetAngle(ZQX::POINT c, ZQX::POINT p);
    // Difference of the directions of a and b seen from c.
    static int GetRotateAngle(ZQX::POINT c, ZQX::POINT a, ZQX::POINT b);
    // c + (trunc(r cos a), trunc(r sin a)); clockwise on screen for growing angles.
    static ZQX::POINT GetPoint(ZQX::POINT c, int r, int angle);
    static float MySin(int degrees);
    static float MyCos(int degrees);
    static int MyAtan(double value);
    // Whole-number square root (rounded down); 0 for negative values.
    static int MyPow(int value);

    // Points turned about c: az in the drawing plane (counter-clockwise on
    // screen), then ay shortening x distances and ax shortening y distances.
    static void RotatePointsXYZ(ZQX::POINT c, const std::vector<ZQX::POINT>& in, double ax, double ay,
                                double az, std::vector<ZQX::POINT>& out);
    static ZQX::POINT RotatPointXYZ(ZQX::POINT c, ZQX::POINT p, double ax, double ay, double az);
    static ZQX::POINT RotatPointZYX(ZQX::POINT c, ZQX::POINT p, double ax, double ay, double az);
    // New image (owned by the caller) turned counter-clockwise by angle; null for a null image.
    static QImage* RotateImage(QImage* image, int angle);
    // Every edge scaled about c: c + trunc((edge - c) * scale + 0.5).
    static ZQX::RECT ZoomRect(ZQX::POINT c, ZQX::RECT r, double sx, double sy);

    // Edge under p: 1 top, 5 bottom, 7 left, 3 right (end points excluded), 8 inside, -1 outside.
    static int HitTestEx(ZQX::RECT& r, ZQX::POINT p, int tol);
    // Resize handles: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
    // 5 bottom, 6 bottom-left, 7 left; else 8 inside, -1 outside.
    static int HitTest(ZQX::RECT& r, ZQX::POINT p, int tol);
    // b within the square of half-size tol around a, edges included.
    static bool DotHitTest(ZQX::POINT a, ZQX::POINT b, int tol);

    // max(count, 1) bands covering r, left to right; the first (width mod n) one pixel wider.
    static std::vector<ZQX::RECT> SplitRect_Column(ZQX::RECT r, int count);
    // The same cut from top to bottom.
    static std::vector<ZQX::RECT> SplitRect_Row(ZQX::RECT r, int count);

    // Horizontal advance and line height.
    static QSize GetTextSize(const QString& text, const QFont& font);
    // Text centred in r: wrapped, or elided at the right on one line.
    static void DrawText(const QString& text, QPainter& painter, ZQX::RECT r, QColor colour, bool wrap);
    // Text at p with its natural size.
    static void DrawText(const QString& text, QPainter& painter, ZQX::POINT p, QColor colour);
    static void DrawLine(QPainter& painter, ZQX::POINT a, ZQX::POINT b, unsigned colour, int width = 1,
                         Qt::PenStyle style = Qt::SolidLine, int rasterOp = 0);
    // Outline with the painter's current brush; the pen stays set.
    static void DrawRect(QPainter& painter, ZQX::RECT r, unsigned colour, int width = 1,
                         Qt::PenStyle style = Qt::SolidLine);
    // Filled ellipse without outline; colour and width are not used.
    static void DrawEllipse(QPainter& painter, ZQX::RECT r, unsigned colour, int width, Qt::BrushStyle style,
                            unsigned fillColour);
    static void DrawFillRect(QPainter& painter, ZQX::RECT r, unsigned colour);
    // One-pixel outline and eight 10 x 10 handles.
    static void DrawZoomRect(QPainter& painter, ZQX::RECT r, unsigned colour);
    // rows x cols cells of lines over r.
    static void DrawGrid(QPainter& painter, ZQX::RECT r, int rows, int cols, unsigned colour);

    // QRect of an exclusive RECT and back.
    static QRect ToQRect(ZQX::RECT r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
    static QColor RGBColor(unsigned colour) { return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF); }
};
