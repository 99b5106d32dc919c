/*
 * Checks the fit that turns nine measured points into seven fixed-point coefficients, which map
 * measured positions back to the screen's targets. Targets gives the ideal points, Turned reorders
 * points as a rotated display would report them, and GetCalibratParam gets that list with the same
 * rotation. Input that allows no single answer must give an empty vector.
 */
#include "model/ScreenCalibrat.h"

#include <gtest/gtest.h>

namespace {

using Points = std::vector<ZQX::POINT>;

Points Targets(unsigned w, unsigned h)
{
    Points p;
    for (int k = 0; k < 9; ++k)
        p.push_back(ScreenCalibrat::Target(w, h, k));
    return p;
}

// The measured list of a turned display: entry n holds what target k gave,
// where the pairing of that rotation pairs target k with entry n.
Points Turned(const Points& byTarget, int rotation)
{
    // The row is rotation / 90, indexed by target: at 90 degrees target 0 goes to entry 2 and
    // target 1 to entry 5. The rows for 90 and 270 undo each other, so swapping them would pair
    // the wrong points.
    static const int pairing[4][9] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8},
        {2, 5, 8, 1, 4, 7, 0, 3, 6},
        {8, 7, 6, 5, 4, 3, 2, 1, 0},
        {6, 3, 0, 7, 4, 1, 8, 5, 2},
    };
    Points out(9);
    for (int k = 0; k < 9; ++k)
        out[size_t(pairing[rotation / 90][k])] = byTarget[size_t(k)];
    return out;
}

TEST(ScreenCalibratTest, TargetsOfA2048By1536Tablet)
{
    std::vector<int> xs, ys;
    // Targets run row by row, so k 0 to 2 gives the three x and 0, 3, 6 the three y.
    for (int k = 0; k < 3; ++k) {
        xs.push_back(ScreenCalibrat::Target(2048, 1536, k).x);
        ys.push_back(ScreenCalibrat::Target(2048, 1536, 3 * k).y);
    }
    EXPECT_EQ(xs, (std::vector<int>{170, 1024, 1877}));
    EXPECT_EQ(ys, (std::vector<int>{213, 768, 1322}));
    EXPECT_EQ(ScreenCalibrat::Target(100, 180, 8).y, 154);
}

TEST(ScreenCalibratTest, IdentityAtEveryRotation)
{
    // 65536 stands for 1: the mapped x is (c[0] * x + c[1] * y + c[2]) / 65536, and y the same
    // with c[3] to c[5].
    const std::vector<int64_t> identity{65536, 0, 0, 0, 65536, 0, 65536};
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        EXPECT_EQ(ScreenCalibrat::GetCalibratParam(2048, 1536, rotation, Turned(Targets(2048, 1536), rotation)),
                  identity);
    }
}

TEST(ScreenCalibratTest, RecoversASkewedMapWithinRounding)
{
    // Measured = M * target + t, so the fit must give the inverse map.
    const double m[2][2] = {{1.05, 0.02}, {-0.03, 0.97}};
    const double t[2] = {35, -20};
    const Points targets = Targets(32000, 20000);
    Points measured;
    // A target at (1000, 1000) would be measured at (1105, 920). The cut to whole numbers adds an
    // error, hence the tolerance of 2 below.
    for (const ZQX::POINT& p : targets)
        measured.emplace_back(int(m[0][0] * p.x + m[0][1] * p.y + t[0]),
                              int(m[1][0] * p.x + m[1][1] * p.y + t[1]));
    for (int rotation : {0, 90}) {
        SCOPED_TRACE(rotation);
        const std::vector<int64_t> c = ScreenCalibrat::GetCalibratParam(32000, 20000, rotation, Turned(measured, rotation));
        ASSERT_EQ(c.size(), 7u);
        EXPECT_EQ(c[6], 65536);
        for (size_t k = 0; k < 9; ++k) {
            const double x = measured[k].x, y = measured[k].y;
            EXPECT_NEAR((c[0] * x + c[1] * y + c[2]) / 65536.0, targets[k].x, 2.0);
            EXPECT_NEAR((c[3] * x + c[4] * y + c[5]) / 65536.0, targets[k].y, 2.0);
        }
    }
}

TEST(ScreenCalibratTest, DegenerateInputGivesNothing)
{
    const Points good = Targets(2048, 1536);
    // Each set leaves the fit without a single solution: on the line x equals y, a zero x hides
    // its factor, and a constant y cannot be told from the offset.
    Points line, zeroX, sameY;
    for (int k = 0; k < 9; ++k) {
        line.emplace_back(100 * k, 100 * k);
        zeroX.emplace_back(0, good[size_t(k)].y);
        sameY.emplace_back(good[size_t(k)].x, 500);
    }
    struct Case {
        const char* name;
        int rotation;
        Points points;
    } cases[] = {
        {"empty", 0, {}},
        {"eight points", 0, Points(good.begin(), good.begin() + 8)},
        {"rotation 45", 45, good},
        {"points on a line", 0, line},
        {"all x zero", 0, zeroX},
        {"all y equal", 0, sameY},
        {"all at the origin", 0, Points(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ScreenCalibrat::GetCalibratParam(2048, 1536, c.rotation, c.points).empty());
    }
}

TEST(ScreenCalibratTest, PointsAfterTheNinthAreIgnored)
{
    Points extra = Targets(2048, 1536);
    // A tenth point used in the fit would pull it off the identity.
    extra.emplace_back(5, 5);
    EXPECT_EQ(ScreenCalibrat::GetCalibratParam(2048, 1536, 0, extra),
              (std::vector<int64_t>{65536, 0, 0, 0, 65536, 0, 65536}));
}

} // namespace
