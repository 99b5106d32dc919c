// Geometry helpers on the shared integer point and rectangle.
// Rectangles have an exclusive right and bottom edge.
#pragma once

#include "common/base/ZQXTypes.h"

#include <vector>

class ZGDI {
public:
    // left <= x < right and top <= y < bottom (QRect::contains of r shrunk by one).
    static bool PtInRect(ZQX::RECT& r, ZQX::POINT p);
    // max(count, 1) bands covering r, left to right; the first (width mod n) one pixel wider.
    static std::vector<ZQX::RECT> SplitRect_Column(ZQX::RECT r, int count);
    // The same cut from top to bottom.
    static std::vector<ZQX::RECT> SplitRect_Row(ZQX::RECT r, int count);
};
