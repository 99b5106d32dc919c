// Where a floating keyboard window goes: plain functions over the screens'
// geometry, so they can be checked without a desktop.
#pragma once

#include "common/base/ZQXTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace VKeyWndPlacement {

// Geometry of every screen in the order the system lists them.
std::vector<QRect> ScreenGeometries();

// The first screen that contains p; the last one when none does; the null
// rectangle without screens.
QRect ScreenUnder(const std::vector<QRect>& screens, QPoint p);

// Top-left corner of a window of `size` beside `cursor` (32 pixels to its
// right, or to its left where the screen ends first), centred on its height,
// and pushed inside the screen under the cursor (right and bottom edges
// inclusive): it leaves what was clicked in view. A window larger than that
// screen passes its left or top edge.
QPoint MakePos(QPoint cursor, QSize size, const std::vector<QRect>& screens);

// Top-left corner moved so that content of `content` size starting there lies
// within `bounds` (inclusive edges); content larger than `bounds` keeps to
// its right or bottom edge.
QPoint KeepInside(QPoint topLeft, QSize content, const ZQX::RECT& bounds);

} // namespace VKeyWndPlacement
