#include "common/sys/ZGlobal.h"
#include "platform/sim/ZPlatClock.h"

#include <QDateTime>
#include <gtest/gtest.h>

// Dates read ZGlobal::Time_GetTime and intervals ZGlobal::Time_GetMonotonic;
// tests hold and move both clocks.
TEST(PlatClock, HeldClocksDriveTheProgramTime)
{
    ZPlatClock::SetFixed(1700000000000);
    EXPECT_EQ(ZGlobal::Time_GetTime(), 1700000000000L);
    const qint64 start = ZGlobal::Time_GetMonotonic();
    ZPlatClock::Advance(1001);
    EXPECT_EQ(ZGlobal::Time_GetTime(), 1700000001001L);
    EXPECT_EQ(ZGlobal::Time_GetMonotonic(), start + 1001);
    // The user sets the wall clock: no time passes.
    ZPlatClock::SetFixed(1600000000000);
    ZPlatClock::MoveWall(-5000);
    EXPECT_EQ(ZGlobal::Time_GetTime(), 1599999995000L);
    EXPECT_EQ(ZGlobal::Time_GetMonotonic(), start + 1001);

    // Real again: the monotonic clock goes on from the time it was held at.
    ZPlatClock::Advance(3600 * 1000);
    const qint64 held = ZGlobal::Time_GetMonotonic();
    ZPlatClock::UseRealTime();
    EXPECT_GE(ZGlobal::Time_GetMonotonic(), held);
    ZPlatClock::Advance(1000000);   // no effect on the real clocks
    ZPlatClock::MoveWall(1000000);
    EXPECT_LE(std::labs(ZGlobal::Time_GetTime() - long(QDateTime::currentMSecsSinceEpoch())), 1000L);
    EXPECT_LT(ZGlobal::Time_GetMonotonic(), held + 1000000);
}
