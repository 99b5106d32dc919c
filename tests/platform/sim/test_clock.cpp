#include "common/sys/ZGlobal.h"
#include "platform/sim/ZPlatClock.h"

#include <QDateTime>
#include <gtest/gtest.h>

// The driver's timings read ZGlobal::Time_GetTime; tests hold and move that clock.
TEST(PlatClock, HeldClockDrivesTheProgramTime)
{
    ZPlatClock::SetFixed(1700000000000);
    EXPECT_EQ(ZGlobal::Time_GetTime(), 1700000000000L);
    ZPlatClock::Advance(1001);
    EXPECT_EQ(ZGlobal::Time_GetTime(), 1700000001001L);
    ZPlatClock::UseRealTime();
    ZPlatClock::Advance(1000000);   // no effect on the real clock
    EXPECT_LE(std::labs(ZGlobal::Time_GetTime() - long(QDateTime::currentMSecsSinceEpoch())), 1000L);
}
