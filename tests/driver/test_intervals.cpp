// The dial's pause and the double click are intervals: the wall clock set
// back or forward changes nothing, and a monotonic clock moved back (a held
// one) leaves them working at once.
#include "tests/driver/TranslateFixture.h"
#include "tests/support/ClockMoves.h"

#include "driver/cfg/IDevCfg.h"

#include <gtest/gtest.h>

using namespace Drv;
using namespace DriverTest;
using TestHelper::kClockMoves;

namespace {

// Dial 0 scrolls.
const char* const kScrollingDial = R"(, "TabFuncOpts": 5, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"MKeys": {
  "MKey0": {"Number": 0, "CurGroupIndex": 0, "MKeyType": 4, "Reverse": false, "Sensibility": 1, "mapMuxFunc": {
    "FuncGroup_0": {"CurMuxFuncClass": 1, "AppName": "", "Default": {"MuxFuncClass": 1, "CurFuncIndex": 3},
      "Custom": {"MuxFuncClass": 2, "KeyL": {"ModifyKey": 0, "Keys": [6]}, "KeyR": {"ModifyKey": 0, "Keys": [7]}},
      "Mouse": {"MuxFuncClass": 3, "ModifyKeyForMouse": 0}, "Multimedia": {"MuxFuncClass": 4, "CurFuncIndex": 0},
      "vectsAppFuncClass": []}}}}}})";

class Intervals : public TranslateTest {
protected:
    void SetUp() override
    {
        TranslateTest::SetUp();
        ASSERT_TRUE(IDevCfg::LoadFromMemory(
            R"({"CUS31_V633": {"mkeyNum": 1, "MKeyConfig": {"MKey0": {"FuncGroupCount": 1, "MKeyType": 4}}}})"));
    }
    void TearDown() override
    {
        IDevCfg::LoadFromMemory(QByteArray());
        TranslateTest::TearDown();
    }
    // True when a step of dial 0 `ms` after the clock's last move scrolled.
    bool Stepped(qint64 ms)
    {
        ZPlatClock::Advance(ms);
        ZTranslateTabletEvent::OnRotate(m_tablet->Context(), 0, 0);
        return TakeShort() == "22:w-20";
    }
    // True when a press `ms` later, at the same place, is posted as a double click.
    bool DoubleClick(qint64 ms)
    {
        ZPlatClock::Advance(ms);
        sTabletBaiseInfo info;
        info.nMaxX = 50800;
        info.nMaxY = 31750;
        info.nMaxP = 8192;
        ITabletEvent::SendTabletPointerEx(100, 50, 100, 0, 0, info, EvLeftDown);
        for (const sPostedEvent& e : Take())
            if (e.event.Field(emEvField::ClickState, 0) == 2)
                return true;
        return false;
    }
};

} // namespace

TEST_F(Intervals, DialAndDoubleClickDoNotFeelTheClockMoved)
{
    for (const auto& move : kClockMoves) {
        SCOPED_TRACE(move.what);
        const bool wallOnly = move.monotonicMs == 0;
        Load(kScrollingDial);
        ZTranslateTabletEvent::ResetDials();
        EXPECT_TRUE(Stepped(0));
        TestHelper::MoveClocks(move);
        // The next step after the pause scrolls, and the pause still holds.
        EXPECT_TRUE(Stepped(300));
        EXPECT_FALSE(Stepped(100));
        EXPECT_TRUE(Stepped(200));

        ITabletEvent::Reset();
        EXPECT_FALSE(DoubleClick(0));
        TestHelper::MoveClocks(move);
        // 100 ms apart across a move of the wall clock: a double click; a
        // monotonic clock moved back cannot tell how far apart they were.
        EXPECT_EQ(DoubleClick(100), wallOnly);
        // A second later, no stray double click; a press soon after is one.
        EXPECT_FALSE(DoubleClick(1000));
        EXPECT_TRUE(DoubleClick(100));
    }
}
