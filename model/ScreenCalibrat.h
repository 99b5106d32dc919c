// Calibration of a pen display: the affine map from the raw points measured
// at nine targets to the ideal tablet coordinates, fitted by least squares.
#pragma once

#include "common/base/ZQXTypes.h"

#include <cstdint>
#include <vector>

class ScreenCalibrat {
public:
    // `points`: the raw points measured at the targets, row by row from the
    // top, each row from the left, as the user saw them on a display turned
    // by `rotation` (0, 90, 180 or 270). Answers [A, B, C, D, E, F, 65536]
    // with u = (A x + B y + C) / 65536, v = (D x + E y + F) / 65536; empty for
    // fewer than nine points, another rotation or points without spread.
    static std::vector<int64_t> GetCalibratParam(unsigned width, unsigned height, int rotation,
                                                 const std::vector<ZQX::POINT>& points);

    // The ideal target k (row k / 3, column k % 3) of a width x height tablet.
    static ZQX::POINT Target(unsigned width, unsigned height, int k);
};
