/*
 * Checks that the ZMsg name constants agree between two translation units and keep their exact
 * spelling, odd capitals included.
 */
#include "common/bus/ZMsgNames.h"

#include <gtest/gtest.h>

const QString& OtherUnitName(int which);

namespace {

// The other unit hands out references to its own objects, so this compares text and not addresses.
TEST(MsgNames, CopiesOfOtherUnitsCompareEqual)
{
    EXPECT_EQ(OtherUnitName(0), ZMsg::UpDateDevList);
    EXPECT_EQ(OtherUnitName(1), ZMsg::UIConfigChanged);
}

TEST(MsgNames, SpellingIsExactAndCaseSensitive)
{
    const struct {
        const QString& name;
        const char* text;
        const char* otherCase;
    } cases[] = {
        {ZMsg::UpDateDevList, "UpDateDevList", "UpdateDevList"},
        {ZMsg::TouchHKeyUP, "TouchHKeyUP", "TouchHKeyUp"},
        {ZMsg::CORE_MONITOR_CHANGED, "CORE_MONITOR_CHANGED", "Core_Monitor_Changed"},
        {ZMsg::VKeyBoardWndVisibleStatuChanged, "VKeyBoardWndVisibleStatuChanged", "VKeyboardWndVisibleStatuChanged"},
        {ZMsg::UpdateAppItemHotStatu, "UpdateAppItemHotStatu", "UpdateAppItemHotstatu"},
        {ZMsg::ShowCfgWnd_Force, "ShowCfgWnd_Force", "ShowCfgWnd_force"},
    };
    // The second check fails if a constant takes on the other spelling or if comparing starts to
    // ignore case.
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, QLatin1String(c.text));
        EXPECT_NE(c.name, QLatin1String(c.otherCase));
    }
}

} // namespace
