// Integer geometry shared by every module.
#pragma once

namespace ZQX {

// Plain value types for points, sizes and rectangles, which start at zero and compare member by
// member.
struct POINT {
    int x = 0;
    int y = 0;
    POINT() = default;
    POINT(int px, int py) : x(px), y(py) {}
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
};

struct SIZE {
    int cx = 0;
    int cy = 0;
    SIZE() = default;
    SIZE(int w, int h) : cx(w), cy(h) {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
};

// left, top, right, bottom; skin strings write it as "l,t,r,b".
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    RECT() = default;
    RECT(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // Right and bottom lie just past the area: 10,20,110,70 is 100 wide and 50 high. Edges in
    // reverse order give a negative result.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Tells a rectangle never filled in from one that is merely empty: 5,5,5,5 has no width, yet
    // returns false.
    bool IsAllZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const RECT& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
};

} // namespace ZQX
