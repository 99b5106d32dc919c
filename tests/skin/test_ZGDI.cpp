/*
 * Pins the exact pixel results of the ZGDI helpers for rects, angles, rotation, hit tests and
 * drawing. Coordinates are screen coordinates with y growing downwards, and a rect's right and
 * bottom edges lie outside it. The rounding differs between helpers: some round up, some truncate
 * toward zero, so the tables favour inputs where these disagree. The geometry tests compare
 * returned values directly, while the drawing tests paint into a QImage and read pixels back after
 * the painter has ended. Measuring text needs a running Qt application object.
 */
#include "skin/ZGDI.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

using ZQX::POINT;
using ZQX::RECT;

TEST(ZGDI, PtInRect)
{
    struct Case { RECT r; POINT p; bool in; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0}, true},      // left and top edges included
        {{0, 0, 10, 10}, {9, 9}, true},
        {{0, 0, 10, 10}, {10, 5}, false},    // right edge excluded
        {{0, 0, 10, 10}, {5, 10}, false},    // bottom edge excluded
        {{0, 0, 10, 10}, {-1, 5}, false},
        {{-5, -5, 5, 5}, {-5, 4}, true},
        {{3, 3, 3, 8}, {3, 4}, false},       // no width
        {{3, 3, 8, 3}, {4, 3}, false},       // no height
        {{10, 0, 5, 10}, {4, 5}, true},      // reversed: right - 1 <= x <= left
        {{10, 0, 5, 10}, {10, 5}, true},
        {{10, 0, 5, 10}, {11, 5}, false},
        {{10, 0, 5, 10}, {3, 5}, false},
        {{0, 10, 10, 5}, {5, 4}, true},      // reversed vertically
        {{0, 10, 10, 5}, {5, 11}, false},
    };
    for (const Case& c : cases) {
        RECT r = c.r;
        EXPECT_EQ(ZGDI::PtInRect(r, c.p), c.in)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom << " @ " << c.p.x << "," << c.p.y;
        // The reversed rect must come back unchanged, so its edges may not be swapped in the
        // caller's copy. Reversal also widens the hit area: left 10 and right 5 accept x from 4 to
        // 10, seven columns, where 5 to 10 would accept five.
        EXPECT_EQ(r, c.r);
    }
}

// The remainder is handed out one pixel at a time from the first band on: 11 over 4 is 2 with 3
// left over, giving 3, 3, 3, 2. A count below one is treated as one.
TEST(ZGDI, SplitRectColumnAndRow)
{
    struct Case { int length; int count; std::vector<int> sizes; };
    const Case cases[] = {
        {10, 3, {4, 3, 3}},
        {10, 0, {10}},         // at least one band
        {10, -4, {10}},
        {10, 1, {10}},
        {2, 4, {1, 1, 0, 0}},  // more bands than pixels
        {0, 2, {0, 0}},
        {12, 4, {3, 3, 3, 3}},
        {11, 4, {3, 3, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.count);
        // The rect is square so that one list of sizes serves both directions, and left and top
        // differ so that mixing up the axes would show.
        const RECT r(5, 7, 5 + c.length, 7 + c.length);
        const auto cols = ZGDI::SplitRect_Column(r, c.count);
        const auto rows = ZGDI::SplitRect_Row(r, c.count);
        // The counts must match before the loop indexes cols and rows by the expected sizes.
        ASSERT_EQ(cols.size(), c.sizes.size());
        ASSERT_EQ(rows.size(), c.sizes.size());
        // The running edges prove that the bands touch without gaps, and since the sizes in a row
        // add up to its length, the last band ends on the rect's far edge.
        int x = r.left, y = r.top;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(cols[i], RECT(x, r.top, x + c.sizes[i], r.bottom)) << "column " << i;
            EXPECT_EQ(rows[i], RECT(r.left, y, r.right, y + c.sizes[i])) << "row " << i;
            x += c.sizes[i];
            y += c.sizes[i];
        }
    }
}

// With a width of -10 the individual band sizes are left open; what counts is that the bands run
// from left to right edge and share their borders.
TEST(ZGDI, SplitReversedRectStillCoversIt)
{
    const auto cols = ZGDI::SplitRect_Column(RECT(10, 0, 0, 4), 3);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols.front().left, 10);
    EXPECT_EQ(cols.back().right, 0);
    for (size_t i = 1; i < cols.size(); ++i)
        EXPECT_EQ(cols[i].left, cols[i - 1].right);
}

TEST(ZGDI, RoundCentreAndRects)
{
    EXPECT_EQ(ZGDI::Round(2.5), 3);
    EXPECT_EQ(ZGDI::Round(-2.5), -2);
    // Rounding is adding one half and truncating toward zero: -1.7 becomes -1.2 and then -1.
    // Rounding down instead would give -2, as would rounding to the nearest.
    EXPECT_EQ(ZGDI::Round(-1.7), -1);
    EXPECT_EQ(ZGDI::Round(0.49), 0);
    EXPECT_EQ(ZGDI::CenterPoint(RECT(0, 0, 11, 5)), POINT(5, 2));
    EXPECT_EQ(ZGDI::CenterPoint(RECT(-11, -5, 0, 0)), POINT(-5, -2));  // truncation toward zero
    // The two numbers are half extents, so 3 and 4 give a rect 6 wide and 8 high. The QRect below
    // covers the same pixels, but its corner is inclusive and therefore reads (12, 23).
    EXPECT_EQ(ZGDI::GetRect(POINT(10, 20), 3, 4), RECT(7, 16, 13, 24));
    EXPECT_EQ(ZGDI::GetQRect(POINT(10, 20), 3, 4), QRect(QPoint(7, 16), QPoint(12, 23)));
}

TEST(ZGDI, DistanceRoundsUp)
{
    struct Case { POINT a, b; int d; };
    // Fractions go up: (5, 1) is about 5.1 away and gives 6. The last row has squares adding up to
    // 2,500,000,000, more than a signed 32-bit integer holds, so the sum needs a wider type.
    const Case cases[] = {
        {{0, 0}, {1, 1}, 2}, {{0, 0}, {3, 4}, 5}, {{7, 7}, {7, 7}, 0}, {{0, 0}, {-3, -4}, 5},
        {{0, 0}, {5, 1}, 6}, {{0, 0}, {0, -9}, 9}, {{0, 0}, {30000, 40000}, 50000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZGDI::GetDance(c.a, c.b), c.d) << c.b.x << "," << c.b.y;
}

// Zero degrees points left and angles grow clockwise on screen: up is 90, right 180, down 270. A
// point on the centre itself yields 270. The arc tangent is truncated before it is combined with
// the quadrant, so (10, -1) gives 180 - 5 = 175, although the exact angle is about 174.3.
TEST(ZGDI, AngleInEveryQuadrant)
{
    struct Case { POINT p; int angle; };
    const Case cases[] = {
        {{-1, -1}, 45}, {{1, 0}, 180}, {{0, 5}, 270}, {{0, -5}, 90}, {{0, 0}, 270}, {{-5, 0}, 0},
        {{1, -1}, 135}, {{1, 1}, 225}, {{-1, 1}, 315},
        {{10, -1}, 180 - 5}, {{-10, 1}, 360 - 5},   // atan truncated to whole degrees
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZGDI::GetAngle(POINT(0, 0), c.p), c.angle) << c.p.x << "," << c.p.y;
    EXPECT_EQ(ZGDI::GetAngle(POINT(100, 100), POINT(99, 99)), 45);
}

// Zero degrees points right here, half a turn away from the zero of GetAngle, though both grow
// clockwise. Passing an angle from GetAngle straight to GetPoint lands on the opposite side of the
// centre.
TEST(ZGDI, PointAtAngleTurnsClockwiseOnScreen)
{
    EXPECT_EQ(ZGDI::GetPoint(POINT(10, 10), 100, 0), POINT(110, 10));
    EXPECT_EQ(ZGDI::GetPoint(POINT(10, 10), 100, 90), POINT(10, 110));
    EXPECT_EQ(ZGDI::GetPoint(POINT(10, 10), 100, 180), POINT(-90, 10));
    EXPECT_EQ(ZGDI::GetPoint(POINT(0, 0), 100, -90), POINT(0, -100));
    EXPECT_EQ(ZGDI::GetPoint(POINT(0, 0), 0, 33), POINT(0, 0));
}

TEST(ZGDI, RotatePoints)
{
    const std::vector<POINT> in = {{10, 0}, {0, 10}, {-7, 3}};
    // The leftover point checks that results replace what the output vector held and are not
    // appended to it.
    std::vector<POINT> out = {{1, 1}};
    ZGDI::RotatePointsXYZ(POINT(0, 0), in, 0, 0, 0, out);
    EXPECT_EQ(out, in);

    // A quarter turn in the plane is counter-clockwise on screen.
    ZGDI::RotatePointsXYZ(POINT(0, 0), {{10, 0}, {0, 10}}, 0, 0, 90, out);
    EXPECT_EQ(out, (std::vector<POINT>{{0, -10}, {10, 0}}));
    // The point lies 10 to the right of the centre (5, 5), so half a turn puts it 10 to the left,
    // at x = -5.
    ZGDI::RotatePointsXYZ(POINT(5, 5), {{15, 5}}, 0, 0, 180, out);
    EXPECT_EQ(out, (std::vector<POINT>{{-5, 5}}));

    // Turning about the vertical axis shortens x distances, about the horizontal one y distances.
    ZGDI::RotatePointsXYZ(POINT(0, 0), {{100, 100}}, 0, 60, 0, out);
    EXPECT_EQ(out, (std::vector<POINT>{{49, 100}}));  // cos 60 in single precision is just below 0.5
    ZGDI::RotatePointsXYZ(POINT(0, 0), {{100, 100}}, 90, 0, 0, out);
    EXPECT_EQ(out.front().x, 100);
    EXPECT_EQ(out.front().y, 0);

    // Writing over the input works.
    std::vector<POINT> same = {{10, 0}};
    // Input and output are the same vector here; clearing the output before the input has been
    // read would lose the point.
    ZGDI::RotatePointsXYZ(POINT(0, 0), same, 0, 0, 90, same);
    EXPECT_EQ(same, (std::vector<POINT>{{0, -10}}));
}

// The rounding applies to the scaled offset from the centre, so a factor of 1 is not an exact
// identity. Around centre 50, the edge at 0 has offset -50; adding one half gives -49.5, which
// truncates to -49 and puts the edge at 1. The edge at 100 has offset 50, gives 50.5, truncates to
// 50 and stays.
TEST(ZGDI, ZoomRectAboutCentre)
{
    EXPECT_EQ(ZGDI::ZoomRect(POINT(0, 0), RECT(10, 10, 20, 20), 2, 0.5), RECT(20, 5, 40, 10));
    // One half is added before truncating toward zero, so an edge left of the centre moves by one.
    EXPECT_EQ(ZGDI::ZoomRect(POINT(50, 50), RECT(0, 0, 100, 100), 1, 1), RECT(1, 1, 100, 100));
    EXPECT_EQ(ZGDI::ZoomRect(POINT(50, 50), RECT(0, 0, 100, 100), 0, 0), RECT(50, 50, 50, 50));
    // Rounding adds one half and truncates toward zero.
    EXPECT_EQ(ZGDI::ZoomRect(POINT(0, 0), RECT(-3, -3, 3, 3), 0.5, 0.5), RECT(-1, -1, 2, 2));
}

TEST(ZGDI, HitTestExEdgesAndCorners)
{
    struct Case { POINT p; int code; };
    RECT r(10, 10, 50, 30);
    // The codes are 1 top, 3 right, 5 bottom, 7 left, 8 inside and -1 outside. With a tolerance of
    // 3 an edge is hit up to 2 pixels away: y = 8 still hits the top edge at 10, y = 7 does not.
    // At (11, 11) both top and left are near enough, and top wins.
    const Case cases[] = {
        {{30, 10}, 1}, {{30, 12}, 1}, {{30, 8}, 1}, {{30, 7}, -1}, {{30, 13}, 8}, {{30, 6}, -1},
        {{30, 30}, 5}, {{30, 28}, 5}, {{30, 32}, 5},
        {{10, 20}, 7}, {{12, 20}, 7}, {{8, 20}, 7},
        {{50, 20}, 3}, {{48, 20}, 3}, {{52, 20}, 3},
        {{10, 10}, 8}, {{50, 30}, -1}, {{11, 11}, 1},  // corners: the edges exclude their end points
        {{9, 9}, -1}, {{30, 20}, 8}, {{100, 100}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZGDI::HitTestEx(r, c.p, 3), c.code) << c.p.x << "," << c.p.y;
    // Unlike HitTestEx, HitTest has a code for the corner itself: the same point (10, 10) gives 0
    // here and 8 above.
    EXPECT_EQ(ZGDI::HitTest(r, POINT(10, 10), 3), 0);
    EXPECT_EQ(ZGDI::HitTest(r, POINT(52, 21), 3), 3);
    EXPECT_EQ(ZGDI::HitTest(r, POINT(20, 20), 3), 8);
    // The tolerance is inclusive and applies to each axis separately: (3, -3) is about 4.2 away in
    // a straight line and still hits.
    EXPECT_TRUE(ZGDI::DotHitTest(POINT(0, 0), POINT(3, -3), 3));
    EXPECT_FALSE(ZGDI::DotHitTest(POINT(0, 0), POINT(4, 0), 3));
}

TEST(ZGDI, SmallMathHelpers)
{
    // MyPow yields the whole part of the square root, and 0 for a negative input. MyAtan turns a
    // ratio into whole degrees, while MySin and MyCos take degrees.
    EXPECT_EQ(ZGDI::MyPow(0), 0);
    EXPECT_EQ(ZGDI::MyPow(24), 4);
    EXPECT_EQ(ZGDI::MyPow(25), 5);
    EXPECT_EQ(ZGDI::MyPow(-4), 0);
    EXPECT_EQ(ZGDI::MyAtan(1.0), 45);
    EXPECT_NEAR(ZGDI::MySin(30), 0.5f, 1e-6);
    EXPECT_NEAR(ZGDI::MyCos(60), 0.5f, 1e-6);
    EXPECT_EQ(ZGDI::GetRotateAngle(POINT(0, 0), POINT(-1, 0), POINT(0, -1)), 90);
}

TEST(ZGDI, RotateImageTurnsCounterClockwise)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixelColor(3, 0, Qt::red);  // top-right corner
    // The caller owns the returned image, hence the unique_ptr. A quarter turn swaps width and
    // height.
    std::unique_ptr<QImage> turned(ZGDI::RotateImage(&image, 90));
    ASSERT_TRUE(turned);
    ASSERT_EQ(turned->size(), QSize(2, 4));
    EXPECT_EQ(turned->pixelColor(0, 0), QColor(Qt::red));  // top-right goes to top-left
    std::unique_ptr<QImage> full(ZGDI::RotateImage(&image, 360));
    EXPECT_EQ(full->size(), image.size());
    EXPECT_EQ(ZGDI::RotateImage(nullptr, 90), nullptr);
}

TEST(ZGDI, DrawingShortcutsUseRgbAndExclusiveEdges)
{
    QImage canvas(20, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        ZGDI::DrawFillRect(painter, RECT(2, 2, 6, 6), 0x00FF0000u);  // alpha byte ignored
        // Without a brush DrawRect leaves its interior untouched, which the pixel at (12, 12)
        // checks below.
        painter.setBrush(Qt::NoBrush);
        ZGDI::DrawRect(painter, RECT(10, 10, 15, 15), 0xFF0000FFu);
        ZGDI::DrawEllipse(painter, RECT(0, 12, 8, 20), 0, 1, Qt::SolidPattern, 0x00FF00u);
    }
    EXPECT_EQ(canvas.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(canvas.pixelColor(6, 6).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(10, 12), QColor(0, 0, 255));
    EXPECT_EQ(canvas.pixelColor(12, 12).alpha(), 0);          // outline only
    EXPECT_EQ(canvas.pixelColor(4, 16), QColor(0, 255, 0));
}

TEST(ZGDI, DrawTextElidesOrWraps)
{
    QFont font;
    font.setPixelSize(12);
    const QString text = "one two three four five six";
    const QSize size = ZGDI::GetTextSize(text, font);
    const QFontMetrics metrics(font);
    EXPECT_EQ(size.width(), metrics.horizontalAdvance(text));
    EXPECT_EQ(size.height(), metrics.height());

    // Half the measured width makes sure the text can't fit on one line, whatever font the machine
    // supplies.
    const int narrow = size.width() / 2;
    // Returns the height from the first to the last row with any non-white pixel. Comparing this
    // with the line height tells one line from several without depending on glyph shapes.
    auto inkRows = [&](bool wrap) {
        QImage canvas(narrow, 4 * size.height(), QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setFont(font);
        ZGDI::DrawText(text, painter, RECT(0, 0, canvas.width(), canvas.height()), Qt::black, wrap);
        // The painter has to finish before the canvas is read and before it goes out of scope.
        painter.end();
        int top = canvas.height(), bottom = -1;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixelColor(x, y) != QColor(Qt::white)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    EXPECT_LE(inkRows(false), size.height());   // one line
    EXPECT_GT(inkRows(true), size.height());    // two or more lines
}
