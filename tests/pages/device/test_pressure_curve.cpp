/*
 * Checks the arithmetic behind the pressure curve editor without creating a widget. A curve is a
 * cubic Bezier given by four values per axis: one function evaluates it at a parameter, another
 * finds the parameter for a value. The static helpers of the control turn device units into pixels
 * of a 188-pixel square with y pointing down, move a dragged handle within its limits and find the
 * handle under a point.
 */
#include "pages/device/PressureCurve.h"
#include "pages/device/ZPressureControlUI.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(PressureCurve, InverseFindsTheParameterInsideTheCurveOnly)
{
    struct Case {
        const char* what;
        double p0, p1, p2, p3, v;
        double t;   // expected, 0 = none
    };
    // A positive t is compared directly, while -1 only asks for some root in (0, 1]. The straight
    // line expands to t^3 + 8190t, and setting that to 4095.5 gives about 0.50005 rather than 0.5.
    // The points 0, 1, 2, 3 have no cubic term (3 - 6 + 3 - 0 = 0), and the expected answer is 0,
    // the value for none.
    const Case cases[] = {
        {"straight line, middle", 0, 2730, 5460, 8191, 4095.5, 0.50005},
        {"above the end", 0, 2730, 5460, 8191, 9000, 0},
        {"below the start", 261, 1394, 2919, 8191, 100, 0},
        {"soft preset", 261, 1394, 2919, 8191, 2000, -1},
        {"hard preset", 0, 5489, 6230, 8191, 6000, -1},
        {"degenerate cubic", 0, 1, 2, 3, 1.5, 0},
        {"flat curve", 100, 100, 100, 100, 100, 0},
    };
    for (const Case& c : cases) {
        const double t = EquationBesseP(c.p0, c.p1, c.p2, c.p3, c.v);
        EXPECT_TRUE(std::isfinite(t)) << c.what;
        if (c.t < 0) {
            // Some root in (0, 1]: the forward evaluation gives v back.
            ASSERT_GT(t, 0) << c.what;
            ASSERT_LE(t, 1) << c.what;
            // The forward evaluation cuts off the fraction, so the value is compared within 2 and
            // not exactly.
            EXPECT_NEAR(double(EquationBesseInt(c.p0, c.p1, c.p2, c.p3, t)), c.v, 2) << c.what;
        } else {
            EXPECT_NEAR(t, c.t, 1e-4) << c.what;
        }
    }
}

TEST(PressureCurve, EvaluationTruncatesAndNeverConvertsNonFiniteValues)
{
    // The sum is 1023.75 + 2047.5 + 1023.875 = 4095.125, which is cut to 4095.
    EXPECT_EQ(EquationBesse(0, 2730, 5460, 8191, 0.5), 4095u);
    EXPECT_EQ(EquationBesse(0, 2730, 5460, 8191, 1.0), 8191u);
    EXPECT_EQ(EquationBesse(10, 10, 10, 10, 0.3), 10u);
    // A value below zero keeps its sign in the low 32 bits.
    EXPECT_EQ(EquationBesseInt(-100, -100, -100, -100, 0.5), -100);
    EXPECT_EQ(EquationBesse(0, 1, 2, 3, std::numeric_limits<double>::quiet_NaN()), 0u);
    // This input is finite, but the result is far beyond 32 bits and comes back as 0, just as NaN
    // does.
    EXPECT_EQ(EquationBesse(0, 1e30f, 2, 3, 0.5), 0u);
}

TEST(PressureCurve, DeviceUnitsBecomeHandlePositions)
{
    // The scaled value is truncated before y is flipped: 2730 * 188 / 8191 = 62.66 becomes x 62
    // and y 188 - 62 = 126. Likewise 261 gives 5.99 and so 5.
    struct Case {
        ZQX::POINT device;
        ZQX::POINT handle;
    };
    // The default curve on a device of 8191 in the 188-pixel square.
    const Case cases[] = {
        {{0, 0}, {0, 188}}, {{2730, 2730}, {62, 126}}, {{5460, 5460}, {125, 63}}, {{8191, 8191}, {188, 0}},
        {{261, 0}, {5, 188}},
    };
    for (const Case& c : cases) {
        const ZQX::POINT h = ZPressureControlUI::ToHandle(c.device, 8191.0f, 188, 188);
        EXPECT_EQ(h.x, c.handle.x) << c.device.x;
        EXPECT_EQ(h.y, c.handle.y) << c.device.y;
    }
}

TEST(PressureCurve, DraggedHandlesStayInOrderAndApart)
{
    // Neighbours stay 8 pixels apart in x: handle 1 stops at 20 + 8 = 28 or 125 - 8 = 117, and
    // handle 0 stops at 62 - 8 = 54. Handles 1 and 2 keep 5 pixels from the edges, so y 400
    // becomes 183. Handle 0 moves only along the bottom, at y 188.
    struct Case {
        const char* what;
        int sel, cx, cy;
        ZQX::POINT expect;
    };
    // Handles start at (20, 188), (62, 126), (125, 63).
    const Case cases[] = {
        {"handle 1 to x 9", 1, 9, 100, {12 + 16, 100}},
        {"handle 1 to x 10 near handle 0", 1, 10, 100, {28, 100}},
        {"handle 1 past handle 2", 1, 180, 100, {117, 100}},
        {"handle 1 near the top", 1, 60, 3, {60, 5}},
        {"handle 1 below the square", 1, 60, 400, {60, 183}},
        {"handle 2 far left", 2, 0, 50, {70, 50}},
        {"handle 2 at the right edge", 2, 188, 50, {183, 50}},
        {"handle 0 near the left", 0, 4, 0, {0, 188}},
        {"handle 0 near the right edge", 0, 175, 0, {54, 188}},
        {"handle 0 past handle 1", 0, 100, 0, {54, 188}},
        {"nothing selected", -1, 50, 50, {0, 0}},
    };
    for (const Case& c : cases) {
        // DragHandle changes the array in place, so each case starts from new handles. The copy
        // shows that the handles not selected stay where they were.
        ZQX::POINT pt[3] = {{20, 188}, {62, 126}, {125, 63}};
        const ZQX::POINT before[3] = {pt[0], pt[1], pt[2]};
        ZPressureControlUI::DragHandle(pt, c.sel, c.cx, c.cy, 188, 188);
        for (int i = 0; i < 3; ++i) {
            if (i == c.sel) {
                EXPECT_EQ(pt[i].x, c.expect.x) << c.what;
                EXPECT_EQ(pt[i].y, c.expect.y) << c.what;
            } else {
                EXPECT_EQ(pt[i].x, before[i].x) << c.what;
                EXPECT_EQ(pt[i].y, before[i].y) << c.what;
            }
        }
    }
    // With handle 0 out of the way the lower bound of handle 1 shows.
    ZQX::POINT pt[3] = {{0, 188}, {62, 126}, {125, 63}};
    // With handle 0 at x 0 the gap rule asks for only 8, so another limit decides: x 9 becomes 12,
    // while x 10 below is kept.
    ZPressureControlUI::DragHandle(pt, 1, 9, 100, 188, 188);
    EXPECT_EQ(pt[1].x, 12);
    ZPressureControlUI::DragHandle(pt, 1, 10, 100, 188, 188);
    EXPECT_EQ(pt[1].x, 10);
}

TEST(PressureCurve, OverlappingHandlesArePickedFromTheLast)
{
    const ZQX::POINT pt[3] = {{50, 100}, {52, 100}, {54, 100}};
    // The point is within reach of all three handles, and the highest index wins. The reach is
    // uneven: 5 pixels to the left still hits (47 against 52), but 5 to the right does not (59
    // against 54).
    EXPECT_EQ(ZPressureControlUI::HitHandle(pt, QPoint(50, 100)), 2);
    EXPECT_EQ(ZPressureControlUI::HitHandle(pt, QPoint(47, 100)), 1);
    EXPECT_EQ(ZPressureControlUI::HitHandle(pt, QPoint(45, 96)), 0);
    EXPECT_EQ(ZPressureControlUI::HitHandle(pt, QPoint(44, 100)), -1);
    EXPECT_EQ(ZPressureControlUI::HitHandle(pt, QPoint(59, 100)), -1);
}

} // namespace
