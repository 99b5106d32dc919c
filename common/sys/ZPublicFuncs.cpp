/*
 * Maps an input pressure to an output pressure along a cubic Bezier curve, and a pen point to a
 * display point through an affine transform. For pressure, AdjustPressValue fills a Curve,
 * searches for the parameter u whose x meets the target, and evaluates y there. Newton is tried
 * first; Bisect takes over when it does not settle, and only that result is clamped.
 */
#include "common/sys/ZPublicFuncs.h"

#include "common/base/ZClampToInt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kStart = 0.6f;
// Largest accepted distance from the target, in units of x and not of u.
constexpr float kTolerance = 0.03f;
constexpr int kMaxNewtonSteps = 200;
constexpr int kScanSteps = 64;
constexpr int kMaxBisections = 60;

// The a and b terms with x0 and y0 are the power form of x(u) and y(u); x0 to x3 give the same
// x(u) in Bernstein form. All fields must come from the same four points, or Error and Slope would
// describe different curves.
struct Curve {
    float a1, a2, a3, b1, b2, b3;
    float x0, x1, x2, x3, y0;
    float target;

    float Error(float u) const { return (a3 * (u * u * u) + a2 * (u * u)) + a1 * u + x0 - target; }
    float Bernstein(float u) const
    {
        const float v = 1.0f - u;
        return v * v * v * x0 + 3.0f * u * v * v * x1 + 3.0f * u * u * v * x2 + u * u * u * x3;
    }
    float Slope(float u) const
    {
        const float v = 1.0f - u;
        return -3.0f * v * v * x0 + (3.0f - 12.0f * u + 9.0f * u * u) * x1
            + (6.0f * u - 9.0f * u * u) * x2 + 3.0f * u * u * x3;
    }
    float Y(float u) const { return y0 + (b1 * u + (b3 * (u * u * u) + b2 * (u * u))); }
};

// Newton's method from the start value; false when it does not settle.
bool Newton(const Curve& c, float& u)
{
    u = kStart;
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
        if (std::fabs(c.Error(u)) <= kTolerance)
            return true;
        const float slope = c.Slope(u);
        // A flat spot would mean dividing by zero, so the search is handed to Bisect.
        if (slope == 0.0f || !std::isfinite(slope))
            return false;
        // For control points 0, 100, 200, 300 and target 150, x(0.6) is 180 and the slope 300, so
        // u becomes 0.6 - 30 / 300 = 0.5, which meets the target. Nothing holds u within [0, 1].
        u = u - (c.Bernstein(u) - c.target) / slope;
        if (!std::isfinite(u))
            return false;
    }
    return std::fabs(c.Error(u)) <= kTolerance;
}

// A parameter in [0, 1] whose x is closest to the target: bisection on the
// first sampled interval where x crosses it, else the best sample.
float Bisect(const Curve& c)
{
    float lo = 0.0f;
    float flo = c.Error(lo);
    float best = lo;
    float bestErr = std::fabs(flo);
    for (int i = 1; i <= kScanSteps; ++i) {
        const float hi = static_cast<float>(i) / kScanSteps;
        const float fhi = c.Error(hi);
        if (std::fabs(fhi) < bestErr) {
            best = hi;
            bestErr = std::fabs(fhi);
        }
        // Zero counts as the negative side, so an exact hit on a sample still shows as a sign
        // change when the next sample lies above the target.
        if ((flo <= 0.0f) != (fhi <= 0.0f)) {
            float a = lo, b = hi, fa = flo;
            for (int n = 0; n < kMaxBisections && b - a > 0.0f; ++n) {
                const float m = a + (b - a) * 0.5f;
                const float fm = c.Error(m);
                // When m equals an end, float has no value left between a and b and halving cannot
                // go further.
                if (std::fabs(fm) <= kTolerance || m == a || m == b)
                    return m;
                // The half that keeps the sign change is kept, so a crossing stays between a and
                // b.
                if ((fa <= 0.0f) == (fm <= 0.0f)) {
                    a = m;
                    fa = fm;
                } else {
                    b = m;
                }
            }
            return a + (b - a) * 0.5f;
        }
        lo = hi;
        flo = fhi;
    }
    return best;
}

} // namespace

float ZPublicFuncs::AdjustPressValue(const std::vector<ZQX::POINT>& points, int x)
{
    if (points.size() < 4)
        return static_cast<float>(x);
    const ZQX::POINT& p0 = points[0];
    const ZQX::POINT& p1 = points[1];
    const ZQX::POINT& p2 = points[2];
    const ZQX::POINT& p3 = points[3];
    if (x == 0 || x < p0.x)
        return 0.0f;

    // Widening to double before subtracting keeps extreme int coordinates from overflowing.
    auto d = [](int v) { return static_cast<double>(v); };
    Curve c;
    c.a1 = static_cast<float>(3.0 * (d(p1.x) - d(p0.x)));
    c.a2 = static_cast<float>(3.0 * d(p0.x) - 6.0 * d(p1.x) + 3.0 * d(p2.x));
    c.a3 = static_cast<float>(3.0 * (d(p1.x) - d(p2.x)) + (d(p3.x) - d(p0.x)));
    c.b1 = static_cast<float>(3.0 * (d(p1.y) - d(p0.y)));
    c.b2 = static_cast<float>(3.0 * d(p0.y) - 6.0 * d(p1.y) + 3.0 * d(p2.y));
    c.b3 = static_cast<float>(3.0 * (d(p1.y) - d(p2.y)) + (d(p3.y) - d(p0.y)));
    c.x0 = static_cast<float>(p0.x);
    c.x1 = static_cast<float>(p1.x);
    c.x2 = static_cast<float>(p2.x);
    c.x3 = static_cast<float>(p3.x);
    c.y0 = static_cast<float>(p0.y);
    c.target = static_cast<float>(x);

    float u = kStart;
    if (Newton(c, u))
        return c.Y(u);

    // On [0, 1] the curve stays within its control points' y range.
    const float y = c.Y(Bisect(c));
    const float lo = static_cast<float>(std::min({p0.y, p1.y, p2.y, p3.y}));
    const float hi = static_cast<float>(std::max({p0.y, p1.y, p2.y, p3.y}));
    // Clamping removes small float overshoots; a y that is not finite falls back to the lowest
    // control point.
    return std::isfinite(y) ? std::clamp(y, lo, hi) : lo;
}

ZQX::POINT ZPublicFuncs::AdjustPt(std::vector<int>& values, ZQX::POINT point)
{
    if (values.size() < 7 || values[6] == 0)
        return point;
    const std::vector<int>& k = values;
    const __int128 divisor = k[6];
    // Half the divisor is added before the division: with k6 = 4, a sum of 10 gives 12 / 4 = 3 and
    // a sum of 9 gives 11 / 4 = 2.
    const __int128 half = k[6] / 2;
    const __int128 x = point.x;
    const __int128 y = point.y;
    const __int128 X = (k[0] * x + k[1] * y + k[2] + half) / divisor;
    const __int128 Y = (k[3] * x + k[4] * y + k[5] + half) / divisor;
    return ZQX::POINT(ClampToInt(X), ClampToInt(Y));
}
