// Shared bits of the simulation tests: a clean world per test and a pump for
// callbacks that arrive on the main thread. Callbacks are posted to the main
// thread in order: once TestHelper::WaitPosted returns, every callback posted
// before it has run (or found its gate closed).
#pragma once

#include "platform/events/ZEventPost.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZPlatClock.h"
#include "platform/sim/ZSimInput.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZSimMainQueue.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

namespace SimTest {

// Runs main-thread callbacks until `done` holds or `timeoutMs` passed.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = TestHelper::kWaitMs)
{
    return TestHelper::WaitUntil(done, timeoutMs);
}

class World : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        ZSimHub::Instance().Reset();
        EXPECT_TRUE(TestHelper::WaitPosted());
        ZSimInput::Reset();
        ZEventRecorder::Clear();
        ZPlatClock::UseRealTime();
    }
};

} // namespace SimTest
