// Pure computations of the work-area mapping: rectangles from fractions, the
// tablet rotation applied to fraction rectangles, linear maps between frames.
// The "picture frame" is the tablet as the user sees it, turned clockwise by
// the record's RotateAngle; stored fractions are in the device's own frame.
#pragma once

#include "common/base/ZQXRectF.h"
#include "common/base/ZQXTypes.h"
#include "settings/records/sUIAreaConfig.h"

// r turned a quarter, half or three quarters counter-clockwise inside the
// unit square for angle -90, -180, -270; any other angle returns r.
ZQX::RECTF RotateRect(ZQX::RECTF r, int angle);
// The part of `frame` that the screen fractions of cfg select.
ZQX::RECT GetMapArea(sUIAreaConfig& cfg, ZQX::RECT frame);
// Orders the edges so that left <= right and top <= bottom.
void AdjustRect(ZQX::RECT& r);
// r mapped linearly from the frame `from` into the frame `to`, truncated.
// A frame without width (height) maps every x (y) to to's left (top).
ZQX::RECT MapRect(ZQX::RECT& to, ZQX::RECT& from, ZQX::RECT& r);

namespace ZAreaFrame {

// Stored tablet fractions of cfg in the picture frame of cfg.RotateAngle.
ZQX::RECTF ToPicture(const sUIAreaConfig& cfg);
// Sets the stored tablet fractions that a drag of `hitCode` changed (1 top,
// 3 right, 5 bottom, 7 left edge of the picture, 8 all four) from the
// picture-frame rectangle `pic`, for a tablet turned by `angle` degrees.
// Other hit codes change nothing.
void SetFromPicture(sUIAreaConfig& cfg, ZQX::RECTF pic, int angle, int hitCode);

} // namespace ZAreaFrame
