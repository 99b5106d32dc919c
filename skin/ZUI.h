// Free helpers of the skin library: property strings, nine-slice images and
// small widget-tree utilities.
#pragma once

#include "common/base/ZQXTypes.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QVector>

class QImage;
class QLayout;
class QObject;
class QPainter;
class QWidget;

// Placement of an image inside a control: negative values count from the
// right or bottom, all zero means the whole control.
struct sImgPos : ZQX::RECT {
    using ZQX::RECT::RECT;
    sImgPos() = default;
    sImgPos(const ZQX::RECT& r) : ZQX::RECT(r) {}
};

namespace ZUI {

// Reads "file='..'", "source='l,t,r,b'", "dest='..'", "corner='..'" (blanks
// removed first). Absent rectangles are written as all zero. Returns the file
// name, or the blank-free string itself when it names none.
QString ParseStr(QString str, ZQX::RECT* dest, ZQX::RECT* source, ZQX::RECT* corner);
// "l,t,r,b"; fewer than three commas give all zero, non-numbers count as 0.
ZQX::RECT StrToRect(const QString& text);
// Nine-slice rects of `rect` (inclusive convention) in row order; the last
// column reaches one pixel beyond the rect.
QVector<QRect> GetRects(QRect rect, ZQX::RECT corner);
// Image drawn into dest with fixed corners and stretched edges and centre.
void DrawImgWithCorner(QPainter& painter, QRect dest, QImage* image, ZQX::RECT corner);

// First top-level widget that inherits className, or null.
QWidget* GetMainWindow(const QString& className);
void SetWidgetBackColor(QWidget& widget, QColor colour);
inline void SetWidgetBackColor(QWidget* widget, QColor colour)
{
    if (widget)
        SetWidgetBackColor(*widget, colour);
}
// Drop shadow: offset 0, blur 20, the RGB colour opaque.
void SetShadowEffect(QWidget* widget, unsigned colour);
// Every tool tip of the program in these colours (its frame in the text's)
// in place of the style's.
void SetToolTipColours(QColor back, QColor text);
// A frameless window above the others that never takes the focus, shown
// without activation over a transparent background; `extra` adds flags.
void MakeFloatingWindow(QWidget& widget, Qt::WindowFlags extra = Qt::WindowFlags());
// Deletes every child widget at once.
void ClearSubWidgets(QWidget& widget);
bool AIsChildOfB(QObject* a, QObject* b, bool recursive);
// Whether `a`, in the same window as `b` but outside it, is painted over
// it: it lies in a branch of their nearest common parent stacked above b's.
bool IsPaintedOver(QWidget* a, QWidget* b);
QWidget* FindChild(QWidget* widget, const QString& name, bool recursive);
QWidget* FindChild(QLayout* layout, const QString& name, bool recursive);
// Takes every item out; widgets are deleted, nested layouts cleared first.
void ClearLayout(QLayout* layout);
QString FileSizeToString(long long bytes);

} // namespace ZUI
