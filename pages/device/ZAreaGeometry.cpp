/*
 * Computes rectangles for the work-area mapping without keeping state. Fraction rectangles live in
 * the unit square, where turning means swapping axes and replacing x by 1 - x; pixel rectangles
 * are scaled edge by edge. In ZAreaFrame, ToPicture turns stored fractions into the picture the
 * user sees, and SetFromPicture takes edited edges back, so a change to one formula needs the
 * matching change in the other.
 */
#include "pages/device/ZAreaGeometry.h"

#include "skin/ZGDI.h"

ZQX::RECTF RotateRect(ZQX::RECTF r, int angle)
{
    switch (angle) {
    case -90:
        // A piece at the top left, (0, 0, 0.5, 0.25), becomes (0, 0.5, 0.25, 1) at the bottom
        // left.
        return ZQX::RECTF(r.top, 1 - r.right, r.bottom, 1 - r.left);
    case -180:
        return ZQX::RECTF(1 - r.right, 1 - r.bottom, 1 - r.left, 1 - r.top);
    case -270:
        return ZQX::RECTF(1 - r.bottom, r.left, 1 - r.top, r.right);
    default:
        return r;
    }
}

ZQX::RECT GetMapArea(sUIAreaConfig& cfg, ZQX::RECT frame)
{
    const float w = static_cast<float>(frame.right - frame.left);
    const float h = static_cast<float>(frame.bottom - frame.top);
    ZQX::RECT r;
    // Edges are rounded one by one, not as position plus size, so areas sharing a fraction also
    // share the pixel: 0.25 of a 200 wide frame at 100 gives 150.
    r.left = frame.left + ZGDI::Round(cfg.ScreenMapAreaLeft * w);
    r.right = frame.left + ZGDI::Round(cfg.ScreenMapAreaRight * w);
    r.top = frame.top + ZGDI::Round(cfg.ScreenMapAreaTop * h);
    r.bottom = frame.top + ZGDI::Round(cfg.ScreenMapAreaBottom * h);
    return r;
}

void AdjustRect(ZQX::RECT& r)
{
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
}

namespace {

// One axis of MapRect: the quotient first, then the product.
int MapAxis(int toLo, int toHi, int fromLo, int fromHi, int v)
{
    // Avoids dividing by zero for an empty source range.
    if (fromHi == fromLo)
        return toLo;
    const float q = static_cast<float>(v - fromLo) / static_cast<float>(fromHi - fromLo);
    // The offset is truncated, not rounded: 2 of 0..3 mapped to 0..10 gives 6. Values outside the
    // source range are extrapolated, not clamped.
    return toLo + static_cast<int>(static_cast<float>(toHi - toLo) * q);
}

} // namespace

ZQX::RECT MapRect(ZQX::RECT& to, ZQX::RECT& from, ZQX::RECT& r)
{
    return ZQX::RECT(MapAxis(to.left, to.right, from.left, from.right, r.left),
                     MapAxis(to.top, to.bottom, from.top, from.bottom, r.top),
                     MapAxis(to.left, to.right, from.left, from.right, r.right),
                     MapAxis(to.top, to.bottom, from.top, from.bottom, r.bottom));
}

namespace ZAreaFrame {

ZQX::RECTF ToPicture(const sUIAreaConfig& c)
{
    switch (c.RotateAngle) {
    case 90:
        return ZQX::RECTF(1 - c.Bottom, c.Left, 1 - c.Top, c.Right);
    case 180:
        return ZQX::RECTF(1 - c.Right, 1 - c.Bottom, 1 - c.Left, 1 - c.Top);
    case 270:
        return ZQX::RECTF(c.Top, 1 - c.Right, c.Bottom, 1 - c.Left);
    default:
        return ZQX::RECTF(c.Left, c.Top, c.Right, c.Bottom);
    }
}

void SetFromPicture(sUIAreaConfig& c, ZQX::RECTF p, int angle, int hitCode)
{
    // Edges that were not dragged keep their stored value, which spares them the rounding of a
    // trip through the picture frame.
    const bool all = hitCode == 8;
    const bool top = all || hitCode == 1, right = all || hitCode == 3;
    const bool bottom = all || hitCode == 5, left = all || hitCode == 7;
    switch (angle) {
    case 90:
        // At 90 degrees the picture's top edge is the stored left edge, as in ToPicture: dragging
        // it to 0.2 stores Left = 0.2.
        if (top) c.Left = p.top;
        if (right) c.Top = 1 - p.right;
        if (bottom) c.Right = p.bottom;
        if (left) c.Bottom = 1 - p.left;
        break;
    case 180:
        if (top) c.Bottom = 1 - p.top;
        if (right) c.Left = 1 - p.right;
        if (bottom) c.Top = 1 - p.bottom;
        if (left) c.Right = 1 - p.left;
        break;
    case 270:
        if (top) c.Right = 1 - p.top;
        if (right) c.Bottom = p.right;
        if (bottom) c.Left = 1 - p.bottom;
        if (left) c.Top = p.left;
        break;
    default:
        if (top) c.Top = p.top;
        if (right) c.Right = p.right;
        if (bottom) c.Bottom = p.bottom;
        if (left) c.Left = p.left;
        break;
    }
}

} // namespace ZAreaFrame
