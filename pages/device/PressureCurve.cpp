/*
 * Evaluates a one-dimensional cubic Bezier and solves it for its parameter. The two evaluators go
 * from t to a coordinate, the integer one narrowing the result of the other, while EquationBesseP
 * goes from a coordinate back to t with closed-form root formulas, so no iteration is involved.
 */
#include "pages/device/PressureCurve.h"

#include <algorithm>
#include <cmath>

uint64_t EquationBesse(float p0, float p1, float p2, float p3, double t)
{
    // Control values become power-basis coefficients: 0, 0, 100, 100 give c1 = 0, c2 = 300, c3 =
    // -200, so t = 0.5 yields 75 - 25 = 50.
    const float c1 = 3.0f * (p1 - p0);
    const float c2 = 3.0f * (p2 - p1) - c1;
    const float c3 = p3 - p0 - c1 - c2;
    const double value = double(p0) + double(c1) * t + double(c2) * t * t + double(c3) * t * t * t;
    // Only finite values within 64 bits are converted.
    if (!std::isfinite(value) || value <= -9.2e18 || value >= 9.2e18)
        return 0;
    return static_cast<uint64_t>(static_cast<int64_t>(value));
}

int32_t EquationBesseInt(float p0, float p1, float p2, float p3, double t)
{
    return static_cast<int32_t>(static_cast<uint32_t>(EquationBesse(p0, p1, p2, p3, t)));
}

namespace {

double CubeRoot(double y) { return y < 0 ? -std::pow(-y, 1.0 / 3.0) : std::pow(y, 1.0 / 3.0); }

} // namespace

double EquationBesseP(double p0, double p1, double p2, double p3, double v)
{
    const double eps = 1e-6;
    const double c = 3 * (p1 - p0);
    const double b = 3 * (p2 - p1) - c;
    const double a = p3 - p0 - c - b;
    const double d = p0 - v;
    if (a == 0)
        return 0;
    const double A = b * b - 3 * a * c;
    const double B = b * c - 9 * a * d;
    const double C = c * c - 3 * b * d;
    const double delta = B * B - 4 * A * C;

    double x[3] = {0, 0, 0};
    if (std::fabs(A) < eps && std::fabs(B) < eps) {
        x[0] = -b / (3 * a);
    } else if (std::fabs(delta) < eps) {
        const double K = B / A;
        x[0] = K - b / a;
        x[1] = -K / 2;
    } else if (delta > eps) {
        const double y1 = A * b + 3 * a * (-B + std::sqrt(delta)) / 2;
        const double y2 = A * b + 3 * a * (-B - std::sqrt(delta)) / 2;
        x[0] = (-b - CubeRoot(y1) - CubeRoot(y2)) / (3 * a);
    } else if (delta < -eps) {
        if (A <= 0)
            return 0;
        // Three real roots: for 0, 0, 1, 1 and v = 0.5 they are about 1.37, -0.37 and 0.5, and the
        // final loop picks 0.5.
        const double sa = std::sqrt(A);
        // Rounding can push the cosine just past its range.
        const double T = std::clamp((2 * A * b - 3 * a * B) / (2 * A * sa), -1.0, 1.0);
        const double theta = std::acos(T);
        const double s = std::sin(theta / 3);
        const double k = std::cos(theta / 3);
        x[0] = (-b - 2 * sa * k) / (3 * a);
        x[1] = (-b + sa * (k + std::sqrt(3.0) * s)) / (3 * a);
        x[2] = (-b + sa * (k - std::sqrt(3.0) * s)) / (3 * a);
    } else {
        return 0;
    }
    // Slots left at 0 fail the t > 0 test; the first fitting root in array order wins.
    for (double t : x) {
        if (t > 0 && t <= 1)
            return t;
    }
    return 0;
}
