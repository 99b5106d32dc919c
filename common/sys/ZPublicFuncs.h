// Pressure curve and pen-display calibration transform.
#pragma once

#include "common/base/ZQXTypes.h"

#include <vector>

class ZPublicFuncs {
public:
    // Output pressure of the cubic Bezier curve P0..P3 (x input, y output)
    // at input `x`. Fewer than four points: `x`; x = 0 or x < P0.x: 0.
    // Ends for every curve: where the x-curve is flat or turns back and the
    // Newton iteration does not settle, the parameter is found by bisection
    // on [0, 1], which keeps the result within the control points' range.
    static float AdjustPressValue(const std::vector<ZQX::POINT>& points, int x);

    // Affine calibration X = (k0 x + k1 y + k2) / k6, Y = (k3 x + k4 y + k5) / k6,
    // rounded by adding k6 / 2. Fewer than seven values or k6 = 0: unchanged.
    static ZQX::POINT AdjustPt(std::vector<int>& values, ZQX::POINT point);
};
