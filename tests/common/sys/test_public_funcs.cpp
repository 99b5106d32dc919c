/*
 * Checks two calculations: a pressure curve given by four control points, and a calibration given
 * by seven integers. The curve is a cubic Bezier, so finding y for a given x means solving for the
 * curve parameter first, and the tolerances allow for where the Newton steps stop. Calibration is
 * integer arithmetic and is compared exactly. Both also get degenerate or extreme values, for
 * which the result must stay defined.
 */
#include "common/sys/ZPublicFuncs.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

using P = std::vector<ZQX::POINT>;

TEST(PressureCurve, TableOfCurvesAndPressures)
{
    // Evenly spaced control points give x = 300t and y = 300t, so this curve returns its input,
    // even at 400, where t is 4/3. The late curve starts at x 50, and inputs before that give 0.
    const P line{{0, 0}, {100, 100}, {200, 200}, {300, 300}};
    const P late{{50, 10}, {100, 100}, {200, 200}, {300, 300}};
    const P soft{{0, 0}, {0, 600}, {400, 1000}, {1000, 1000}};
    struct Case {
        const char* what;
        P points;
        int x;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {"three points give the input", P{{0, 0}, {1, 1}, {2, 2}}, 500, 500.0f, 0.0f},
        {"zero input", line, 0, 0.0f, 0.0f},
        {"one Newton step on a line", line, 150, 150.0f, 0.0f},
        {"line, low end", line, 1, 1.0f, 0.03f},
        {"line, high end", line, 299, 299.0f, 0.03f},
        {"line, end point", line, 300, 300.0f, 0.03f},
        {"beyond the end follows the cubic", line, 400, 400.0f, 0.03f},
        {"below the first point", late, 1, 0.0f, 0.0f},
        {"just below the first point", late, 49, 0.0f, 0.0f},
        {"at the first point", late, 50, 10.0f, 0.5f},
        {"soft curve end", soft, 1000, 1000.0f, 0.5f},
    };
    for (const Case& c : cases) {
        P points = c.points;
        const float y = ZPublicFuncs::AdjustPressValue(points, c.x);
        EXPECT_NEAR(y, c.expected, c.tolerance) << c.what;
    }
}

TEST(PressureCurve, SoftCurveRisesWithPressure)
{
    // At t = 0.5 this curve is at x 275 and y 725, well above the diagonal. Its x has no slope at
    // t = 0, which is a hard spot for a Newton step.
    P soft{{0, 0}, {0, 600}, {400, 1000}, {1000, 1000}};
    float previous = 0.0f;
    for (int x = 1; x <= 1000; ++x) {
        const float y = ZPublicFuncs::AdjustPressValue(soft, x);
        ASSERT_GE(y, previous - 0.5f) << x;
        ASSERT_GE(y, 0.0f);
        ASSERT_LE(y, 1000.5f);
        previous = y;
    }
    EXPECT_GT(ZPublicFuncs::AdjustPressValue(soft, 200), 200.0f);
}

// Curves read from a damaged settings file must neither hang nor give values
// outside the control points' range.
TEST(PressureCurve, DegenerateCurvesEndWithinRange)
{
    struct Case {
        const char* what;
        P points;
    };
    const Case cases[] = {
        {"flat x", P{{100, 0}, {100, 500}, {100, 800}, {100, 1000}}},
        {"one point four times", P{{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"turning back", P{{0, 0}, {1000, 300}, {-800, 700}, {200, 1000}}},
        {"turning back hard", P{{0, 0}, {5000, 1000}, {-5000, 0}, {10, 1000}}},
        {"end before start", P{{0, 0}, {300, 200}, {100, 900}, {-500, 1000}}},
        {"huge coordinates", P{{0, 0}, {INT_MAX, INT_MAX}, {INT_MIN, 0}, {INT_MAX, INT_MAX}}},
    };
    for (const Case& c : cases) {
        // For t from 0 to 1 a Bezier curve stays within the range of its control points, so their
        // lowest and highest y bound the result.
        int lo = INT_MAX, hi = INT_MIN;
        for (const ZQX::POINT& p : c.points) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
        for (int x : {1, 5, 37, 99, 100, 150, 500, 1023, 4095, 100000}) {
            P points = c.points;
            const float y = ZPublicFuncs::AdjustPressValue(points, x);
            ASSERT_TRUE(std::isfinite(y)) << c.what << " x=" << x;
            // A converged Newton result may leave the range only beyond the
            // curve's end, never for an input the curve spans.
            const bool spanned = x <= std::max({c.points[0].x, c.points[3].x});
            if (spanned) {
                EXPECT_GE(y, static_cast<float>(lo) - 1.0f) << c.what << " x=" << x;
                EXPECT_LE(y, static_cast<float>(hi) + 1.0f) << c.what << " x=" << x;
            }
        }
    }
}

TEST(Calibration, TableOfTransforms)
{
    // The rows fit x' = (k0*x + k1*y + k2) / k6 and y' = (k3*x + k4*y + k5) / k6, with k6 / 2
    // added before a division that truncates. So 6 / 4 becomes (6 + 2) / 4 = 2, while -3 / 2
    // becomes (-3 + 1) / 2 = -1. Sums need 64 bits: 65536 * 40000 is already beyond 32.
    struct Case {
        const char* what;
        std::vector<int> k;
        ZQX::POINT in;
        ZQX::POINT out;
    };
    const Case cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 1}, {123, -45}, {123, -45}},
        {"halving rounds 3 up to 2", {2, 0, 0, 0, 2, 0, 4}, {3, 1}, {2, 1}},
        {"swap with offsets", {0, 1, 10, 1, 0, -10, 1}, {5, 7}, {17, -5}},
        {"negative sums truncate toward zero", {1, 0, 0, 0, 1, 0, 2}, {-3, 3}, {-1, 2}},
        {"negative divisor", {1, 0, 0, 0, 1, 0, -2}, {3, 4}, {-1, -1}},
        {"extra values ignored", {1, 0, 0, 0, 1, 0, 1, 99, 99}, {8, 9}, {8, 9}},
        {"six values leave the point", {2, 0, 0, 0, 2, 0}, {8, 9}, {8, 9}},
        {"no values", {}, {8, 9}, {8, 9}},
        {"zero divisor leaves the point", {2, 0, 0, 0, 2, 0, 0}, {8, 9}, {8, 9}},
        {"products beyond 32 bits", {65536, 0, 0, 0, 1, 0, 65536}, {40000, 5}, {40000, 0}},
        {"results beyond 32 bits saturate", {INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN, 1},
         {INT_MAX, INT_MAX}, {INT_MAX, INT_MIN}},
    };
    for (const Case& c : cases) {
        std::vector<int> k = c.k;
        EXPECT_EQ(ZPublicFuncs::AdjustPt(k, c.in), c.out) << c.what;
    }
}
