// Sizes the pages adapt to small screens.
#include "model/ZPageParts.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

TEST(Layout, SmallScreensShrinkTheKnownSizes)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const bool small = area.width() < 1000 || area.height() < 670;
    struct Case {
        int value, onSmall;
    };
    // 670 becomes the available height less 40, so an area 600 high gives 560; 1000 and 49 are no
    // known sizes and come back unchanged on a small screen too.
    const Case cases[] = {{48, 30}, {52, 30}, {64, 40}, {670, area.height() - 40}, {1000, 1000}, {49, 49}};
    for (const Case& c : cases)
        EXPECT_EQ(g_Param(c.value), small ? c.onSmall : c.value) << c.value;
}
} // namespace
