// Where the key-value overlay draws a key's leader line and label, in screen
// pixels of its canvas. Layout coordinates are shifted by the picture's origin.
#pragma once

#include "common/base/ZQXTypes.h"

#include <QPoint>
#include <QSize>

namespace EKeyValueGeometry {

// Top-left corner of a layout of `layout` size centred on a canvas.
ZQX::POINT PictureOrigin(QSize canvas, QSize layout);
// Width of a label box for text `textWidth` pixels wide.
int LabelWidth(int textWidth);
// The point of rect's edge that faces point: the middle of the top or bottom
// edge when the point lies further off vertically, else of the left or right.
ZQX::POINT GetVPoint(const ZQX::POINT& point, const ZQX::RECT& rect);

// One key's drawing: a line p0 -> p1, a line p1 -> end, the label in box.
struct Leader {
    ZQX::POINT p0, p1, end;
    ZQX::RECT box;
};
// band: the key's label band (layout coordinates); mid0 on the key, mid1 the
// bend. A dial's second line ends on the band and its label sits 12 px higher.
Leader KeyLeader(ZQX::POINT origin, const ZQX::RECT& band, ZQX::POINT mid0, ZQX::POINT mid1, int labelWidth,
                 bool dial);

} // namespace EKeyValueGeometry
