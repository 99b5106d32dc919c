/*
 * Checks the arithmetic behind the area and screen mapping pages, without any widget or device.
 * Stored areas are fractions of the whole from 0 to 1; they are turned into the rotated picture
 * the user sees and back, and separate helpers scale them to integer rectangles or force an aspect
 * ratio. Expected values are worked out by hand, so the tests also fix the rounding and which side
 * gives way at a bound.
 */
#include "pages/device/ZAreaGeometry.h"
#include "pages/device/ZScreenMappingUI.h"

#include <gtest/gtest.h>

namespace {

using ZQX::RECT;
using ZQX::RECTF;

// Fractions such as 1 - 0.4f are not exact in float, so edges are compared with a tolerance.
void ExpectNear(const RECTF& want, const RECTF& got)
{
    EXPECT_NEAR(want.left, got.left, 1e-6);
    EXPECT_NEAR(want.top, got.top, 1e-6);
    EXPECT_NEAR(want.right, got.right, 1e-6);
    EXPECT_NEAR(want.bottom, got.bottom, 1e-6);
}

TEST(AreaGeometry, RotateRectTurnsOnlyForNegativeQuarters)
{
    const RECTF r(0.1f, 0.2f, 0.4f, 0.5f);
    // Compared exactly: these angles must return the rectangle untouched, with no arithmetic on
    // it.
    for (int angle : {0, 90, 180, 270, 360, -45, -360})
        EXPECT_EQ(RotateRect(r, angle), r) << angle;
    // A turn by -90 gives (top, 1 - right, bottom, 1 - left): 1 - 0.4 = 0.6 becomes the top and 1
    // - 0.1 = 0.9 the bottom.
    ExpectNear(RECTF(0.2f, 0.6f, 0.5f, 0.9f), RotateRect(r, -90));
    ExpectNear(RECTF(0.6f, 0.5f, 0.9f, 0.8f), RotateRect(r, -180));
    ExpectNear(r, RotateRect(RotateRect(r, -180), -180));
    // The two turns add up to a full circle, so the start comes back.
    ExpectNear(r, RotateRect(RotateRect(r, -90), -270));
}

struct FrameCase {
    int angle;
    RECTF picture;   // of stored Left 0.1, Right 0.4, Top 0.2, Bottom 0.5
};

TEST(AreaGeometry, PictureFrameConversionsAreInverses)
{
    // 45 is not a quarter turn and is treated like 0.
    const FrameCase cases[] = {{0, RECTF(0.1f, 0.2f, 0.4f, 0.5f)},
                               {90, RECTF(0.5f, 0.1f, 0.8f, 0.4f)},
                               {180, RECTF(0.6f, 0.5f, 0.9f, 0.8f)},
                               {270, RECTF(0.2f, 0.6f, 0.5f, 0.9f)},
                               {45, RECTF(0.1f, 0.2f, 0.4f, 0.5f)}};
    for (const FrameCase& c : cases) {
        sUIAreaConfig cfg;
        cfg.Left = 0.1f, cfg.Right = 0.4f, cfg.Top = 0.2f, cfg.Bottom = 0.5f;
        cfg.RotateAngle = c.angle;
        SCOPED_TRACE(c.angle);
        ExpectNear(c.picture, ZAreaFrame::ToPicture(cfg));
        // The picture of every quarter agrees with turning the stored rectangle.
        if (c.angle % 90 == 0)
            ExpectNear(RotateRect(RECTF(0.1f, 0.2f, 0.4f, 0.5f), c.angle - 360), c.picture);

        sUIAreaConfig back;
        // Hit code 8 takes over all four edges, which makes this a full inverse of ToPicture.
        ZAreaFrame::SetFromPicture(back, c.picture, c.angle, 8);
        EXPECT_NEAR(back.Left, 0.1f, 1e-6);
        EXPECT_NEAR(back.Right, 0.4f, 1e-6);
        EXPECT_NEAR(back.Top, 0.2f, 1e-6);
        EXPECT_NEAR(back.Bottom, 0.5f, 1e-6);

        // The whole area is the whole picture at every angle.
        sUIAreaConfig whole;
        // A default configuration covers the whole area, 0 to 1 on both axes.
        whole.RotateAngle = c.angle;
        EXPECT_EQ(ZAreaFrame::ToPicture(whole), RECTF(0, 0, 1, 1));
    }
}

TEST(AreaGeometry, AnEdgeDragChangesOnlyTheStoredFractionOfThatEdge)
{
    struct Case {
        int angle, hit;
        // A pointer to member lets each row name the one field its drag may change.
        float sUIAreaConfig::*field;
        float want;   // from the picture (0.1, 0.2, 0.7, 0.6)
    };
    // Hits 1, 3, 5 and 7 are the picture's top, right, bottom and left edge. At 90 degrees the
    // picture's right edge is 1 - Top, so dragging it to 0.7 stores Top = 0.3.
    const Case cases[] = {
        {0, 1, &sUIAreaConfig::Top, 0.2f},      {0, 3, &sUIAreaConfig::Right, 0.7f},
        {90, 1, &sUIAreaConfig::Left, 0.2f},    {90, 3, &sUIAreaConfig::Top, 0.3f},
        {90, 5, &sUIAreaConfig::Right, 0.6f},   {90, 7, &sUIAreaConfig::Bottom, 0.9f},
        {180, 1, &sUIAreaConfig::Bottom, 0.8f}, {180, 7, &sUIAreaConfig::Right, 0.9f},
        {270, 3, &sUIAreaConfig::Bottom, 0.7f}, {270, 5, &sUIAreaConfig::Left, 0.4f},
    };
    for (const Case& c : cases) {
        sUIAreaConfig cfg;
        // All fields start at 0.5, a value no row expects, so a write to a wrong field shows up.
        cfg.Left = cfg.Top = 0.5f;
        cfg.Right = cfg.Bottom = 0.5f;
        sUIAreaConfig want = cfg;
        want.*c.field = c.want;
        ZAreaFrame::SetFromPicture(cfg, RECTF(0.1f, 0.2f, 0.7f, 0.6f), c.angle, c.hit);
        EXPECT_NEAR(cfg.Left, want.Left, 1e-6) << c.angle << " " << c.hit;
        EXPECT_NEAR(cfg.Right, want.Right, 1e-6) << c.angle << " " << c.hit;
        EXPECT_NEAR(cfg.Top, want.Top, 1e-6) << c.angle << " " << c.hit;
        EXPECT_NEAR(cfg.Bottom, want.Bottom, 1e-6) << c.angle << " " << c.hit;
    }
    sUIAreaConfig cfg;
    // With these codes nothing is stored, and the defaults 0 and 1 remain.
    for (int hit : {-1, 0, 2, 4, 6})
        ZAreaFrame::SetFromPicture(cfg, RECTF(0.3f, 0.3f, 0.6f, 0.6f), 0, hit);
    EXPECT_EQ(cfg.Left, 0.0f);
    EXPECT_EQ(cfg.Bottom, 1.0f);
}

TEST(AreaGeometry, MapAreaRoundsHalvesUpAndMapRectTruncatesTowardZero)
{
    sUIAreaConfig cfg;
    // 0.995 of 100 is 99.5 and goes up to 100, while 0.994 gives 99.4 and goes down to 99.
    cfg.ScreenMapAreaRight = 0.995f;
    EXPECT_EQ(GetMapArea(cfg, RECT(0, 0, 100, 100)).right, 100);
    cfg.ScreenMapAreaRight = 0.994f;
    EXPECT_EQ(GetMapArea(cfg, RECT(0, 0, 100, 100)).right, 99);
    cfg.ScreenMapAreaLeft = 0.25f, cfg.ScreenMapAreaTop = 0.5f;
    // Offsets are added to the target's origin: 10 + 25 = 35, 20 + 20 = 40, and 10 + 99.4 rounds
    // to 109 as the right fraction is still 0.994.
    EXPECT_EQ(GetMapArea(cfg, RECT(10, 20, 110, 60)), RECT(35, 40, 109, 60));

    RECT to(0, 0, 109, 10), from(0, 0, 10, 10), r(1, 0, 10, 10);
    EXPECT_EQ(MapRect(to, from, r), RECT(10, 0, 109, 10));   // 10.9 -> 10
    // A negative target tells truncation from rounding down, which would give -4.
    RECT toNeg(0, 0, -37, 10);
    EXPECT_EQ(MapRect(toNeg, from, r).left, -3);              // -3.7 -> -3
    RECT empty(5, 5, 5, 5);
    EXPECT_EQ(MapRect(to, empty, r), RECT(0, 0, 0, 0));       // no width: nothing divides by zero
}

TEST(AreaGeometry, AdjustRectOrdersEachAxisApart)
{
    RECT r(10, 5, 2, 8);
    // Only the x pair is reversed here, and only the y pair in the next rectangle; the ordered
    // pair must stay as it is.
    AdjustRect(r);
    EXPECT_EQ(r, RECT(2, 5, 10, 8));
    RECT q(1, 9, 4, 3);
    AdjustRect(q);
    EXPECT_EQ(q, RECT(1, 3, 4, 9));
}

TEST(AreaGeometry, RatioFitKeepsHeightWhenTheBoundIsWideEnough)
{
    const RECT ratio(0, 0, 1920, 1080);
    RECT r(0, 0, 100, 50);
    // Height 50 at 16:9 asks for a width of 88.9, cut to 88, which fits into the bound's 200.
    ZScreenMappingUI::AdjustRectRatioTo(RECT(0, 0, 200, 100), r, ratio);
    EXPECT_EQ(r, RECT(6, 0, 94, 50));   // width 88 about x 50
    RECT wide(0, 0, 100, 50);
    // The bound is only 80 wide, less than 88, so the width of 100 stays and the height becomes
    // 100 * 1080 / 1920 = 56. Aligning the right edge to 80 puts the left at -20, outside the
    // bound.
    ZScreenMappingUI::AdjustRectRatioTo(RECT(0, -10, 80, 100), wide, ratio);
    EXPECT_EQ(wide, RECT(-20, -3, 80, 53));   // height 56 about y 25, flush right
    RECT shifted(150, 0, 250, 50);
    ZScreenMappingUI::AdjustRectRatioTo(RECT(0, 0, 200, 100), shifted, RECT(0, 0, 3, 1));
    // Centred on x 200 the result would span 125 to 275, so it moves left by 75.
    EXPECT_EQ(shifted, RECT(50, 0, 200, 50));   // 150 wide, pushed back inside
    RECT same(1, 2, 3, 4);
    // A ratio without height cannot be divided by, and the rectangle is left alone.
    ZScreenMappingUI::AdjustRectRatioTo(RECT(0, 0, 10, 10), same, RECT(0, 0, 5, 0));
    EXPECT_EQ(same, RECT(1, 2, 3, 4));
}

TEST(AreaGeometry, RatioAfterEdgeDragChangesTheOtherDimension)
{
    const RECT bound(0, 0, 200, 200), ratio(0, 0, 2, 1);
    RECT top(50, 50, 90, 100);
    // Dragging the top edge fixes the height of 50; at 2:1 the width becomes 100, centred on the
    // old middle x 70.
    ZScreenMappingUI::AdjustRectRatioWithHitCode(bound, top, ratio, 1);
    EXPECT_EQ(top, RECT(20, 50, 120, 100));
    RECT right(150, 10, 190, 30);
    ZScreenMappingUI::AdjustRectRatioWithHitCode(bound, right, RECT(0, 0, 1, 2), 3);
    EXPECT_EQ(right, RECT(150, 0, 190, 80));   // 80 high: top would be -20, pushed to 0
    RECT edge(190, 0, 199, 100);
    // Height 100 asks for a width of 200, exactly the bound's, so the result fills it from 0
    // whatever the old centre was.
    ZScreenMappingUI::AdjustRectRatioWithHitCode(bound, edge, ratio, 5);
    EXPECT_EQ(edge, RECT(0, 0, 200, 100));
    // Codes other than an edge, 8 for the whole rectangle among them, leave the shape as it is.
    for (int hit : {8, -1, 2}) {
        RECT r(10, 10, 20, 20);
        ZScreenMappingUI::AdjustRectRatioWithHitCode(bound, r, ratio, hit);
        EXPECT_EQ(r, RECT(10, 10, 20, 20)) << hit;
    }
}

} // namespace
