#include "skin/ZGDI.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(r, c.r);
    }
}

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
        const RECT r(5, 7, 5 + c.length, 7 + c.length);
        const auto cols = ZGDI::SplitRect_Column(r, c.count);
        const auto rows = ZGDI::SplitRect_Row(r, c.count);
        ASSERT_EQ(cols.size(), c.sizes.size());
        ASSERT_EQ(rows.size(), c.sizes.size());
        int x = r.left, y = r.top;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(cols[i], RECT(x, r.top, x + c.sizes[i], r.bottom)) << "column " << i;
            EXPECT_EQ(rows[i], RECT(r.left, y, r.right, y + c.sizes[i])) << "row " << i;
            x += c.sizes[i];
            y += c.sizes[i];
        }
    }
}

TEST(ZGDI, SplitReversedRectStillCoversIt)
{
    const auto cols = ZGDI::SplitRect_Column(RECT(10, 0, 0, 4), 3);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols.front().left, 10);
    EXPECT_EQ(cols.back().right, 0);
    for (size_t i = 1; i < cols.size(); ++i)
        EXPECT_EQ(cols[i].left, cols[i - 1].right);
}
