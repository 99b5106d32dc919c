#include "model/ScreenCalibrat.h"

#include <cmath>

namespace {

// One below 7.2 and 6.2 in the last place: some heights truncate to
// another target with the rounded constants.
constexpr double kRowDivider = 7.199999999999999;
constexpr double kRowBottom = 6.199999999999999;

// Index of the measured point that pairs with target k at each rotation.
constexpr int kPairing[4][9] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8},   // 0
    {2, 5, 8, 1, 4, 7, 0, 3, 6},   // 90
    {8, 7, 6, 5, 4, 3, 2, 1, 0},   // 180
    {6, 3, 0, 7, 4, 1, 8, 5, 2},   // 270
};

int RotationIndex(int rotation)
{
    switch (rotation) {
    case 0: return 0;
    case 90: return 1;
    case 180: return 2;
    case 270: return 3;
    default: return -1;
    }
}

} // namespace

ZQX::POINT ScreenCalibrat::Target(unsigned width, unsigned height, int k)
{
    const int column = k % 3;
    const int row = k / 3;
    int x = 0;
    if (column == 0)
        x = int(width / 12);
    else if (column == 1)
        x = int(width / 2);
    else
        x = int(int32_t(uint64_t(11) * width / 12));
    int y = 0;
    if (row == 0)
        y = int(double(height) / kRowDivider);
    else if (row == 1)
        y = int32_t(height) / 2;
    else
        y = int((double(height) * kRowBottom) / kRowDivider);
    return ZQX::POINT(x, y);
}

std::vector<int64_t> ScreenCalibrat::GetCalibratParam(unsigned width, unsigned height, int rotation,
                                                      const std::vector<ZQX::POINT>& points)
{
    const int r = RotationIndex(rotation);
    if (points.size() < 9 || r < 0)
        return {};

    double Sx = 0, Sy = 0, Su = 0, Sv = 0, Sxx = 0, Sxy = 0, Syy = 0;
    double Sxu = 0, Syu = 0, Sxv = 0, Syv = 0;
    for (int k = 0; k < 9; ++k) {
        const ZQX::POINT t = Target(width, height, k);
        const ZQX::POINT& p = points[size_t(kPairing[r][k])];
        const double x = p.x, y = p.y, u = int64_t(t.x), v = int64_t(t.y);
        Sx += x;
        Sy += y;
        Su += u;
        Sv += v;
        Sxx += x * x;
        Sxy += x * y;
        Syy += y * y;
        Sxu += x * u;
        Syu += y * u;
        Sxv += x * v;
        Syv += y * v;
    }
    if (Sx == 0 || Sy == 0)
        return {};

    const double a1 = Sxx / Sx, b1 = Sxy / Sx, a2 = Sxy / Sy, b2 = Syy / Sy;
    const double a3 = Sx / 9, b3 = Sy / 9;
    const double det = (a1 - a3) * (b2 - b3) - (b1 - b3) * (a2 - a3);
    // Points on one line leave the fit without a solution; rounding can turn
    // the zero determinant into a tiny one, so compare with its terms.
    const double scale = std::fabs((a1 - a3) * (b2 - b3)) + std::fabs((b1 - b3) * (a2 - a3));
    if (!std::isfinite(det) || std::fabs(det) <= 1e-9 * scale || det == 0)
        return {};

    std::vector<int64_t> out;
    auto solve = [&](double r1, double r2, double r3) {
        const double first = ((r1 - r3) * (b2 - b3) - (b1 - b3) * (r2 - r3)) / det;
        const double second = ((r2 - r3) * (a1 - a3) - (r1 - r3) * (a2 - a3)) / det;
        const double constant = (b3 * (a2 * r1 - r2 * a1) + (b1 * (a3 * r2 - r3 * a2) + b2 * (a1 * r3 - r1 * a3))) / det;
        for (double c : {first, second, constant}) {
            const double scaled = c * 65536.0;
            // A fit this far off cannot be stored as a 64-bit value.
            if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
                return false;
            out.push_back(int64_t(scaled));
        }
        return true;
    };
    if (!solve(Sxu / Sx, Syu / Sy, Su / 9) || !solve(Sxv / Sx, Syv / Sy, Sv / 9))
        return {};
    out.push_back(65536);
    return out;
}
