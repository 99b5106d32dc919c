// Rectangle in single precision: left, top, right, bottom; mostly fractions
// (0 .. 1) of a reference rectangle.
#pragma once

namespace ZQX {

struct RECTF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    RECTF() = default;
    RECTF(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    bool operator==(const RECTF& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECTF& o) const { return !(*this == o); }
};

} // namespace ZQX
