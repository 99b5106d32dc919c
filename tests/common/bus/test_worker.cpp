#include "common/bus/ZWorker.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>
#include <atomic>
#include <deque>
#include <thread>
#include <vector>

namespace {

using TestHelper::kWaitMs;

// A wait that expects the worker to stay busy.
constexpr int kStaysBusyMs = 100;

// When the test lets the work through its gate.
enum class Open {
    BeforeFinish,       // the work ends, then Finish
    WhileFinishWaits,   // Finish is waiting for the work in hand
    AfterStop,          // Finish has stopped the worker with work still waiting
};

struct Case {
    const char* name;
    int posted;              // items posted before Finish
    Open open;
    int finishMs;            // Finish's limit
    bool workedAfterStop;    // the work ran once the worker was stopped
};

// A queue of numbers whose work takes an item out as it begins (served
// outside the queue, as a save serves its requests) and holds at a gate.
struct Queue {
    std::deque<int> items;
    std::vector<int> worked;
    std::vector<bool> stoppedThen;   // per item worked: whether the worker was stopped at its end
    TestHelper::Latch gate;
    ZWorker worker{[this] { return !items.empty(); }, [this] { Work(); }};

    void Work()
    {
        int item = 0;
        {
            const auto lock = worker.Hold();
            item = items.front();
            items.pop_front();
        }
        gate.Wait();
        const bool stopped = worker.WaitStopped(0);
        const auto lock = worker.Hold();
        worked.push_back(item);
        stoppedThen.push_back(stopped);
    }
};

const Case kCases[] = {
    {"one item: idle only once its work ended", 1, Open::BeforeFinish, 0, false},
    {"finish after the work ended", 3, Open::BeforeFinish, 0, false},
    {"finish waits for the work within its limit", 3, Open::WhileFinishWaits, kWaitMs, false},
    {"finish with work waiting: it still runs, in order", 3, Open::AfterStop, 0, true},
    {"finish with nothing posted", 0, Open::AfterStop, 0, false},
};

// The worker is idle only once the work waiting and the work in hand have
// ended; Finish waits for them up to its limit, then refuses new work but
// runs what waits before its thread ends.
TEST(ZWorkerTest, IdleWaitFinishAndPostsAfterIt)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Queue q;
        std::thread finisher;
        TestHelper::Finally done([&] {
            q.gate.CountDown();
            if (finisher.joinable())
                finisher.join();
        });
        std::vector<int> expected;
        for (int i = 1; i <= c.posted; ++i) {
            ASSERT_TRUE(q.worker.Post([&] { q.items.push_back(i); }));
            expected.push_back(i);
        }
        if (c.posted > 0) {
            ASSERT_TRUE(TestHelper::WaitUntil([&] { return q.worker.Busy(); }));
            EXPECT_FALSE(q.worker.WaitIdle(kStaysBusyMs)) << "idle while an item is in hand";
        } else {
            EXPECT_TRUE(q.worker.WaitIdle(0));
            EXPECT_FALSE(q.worker.Busy());
        }
        if (c.open == Open::BeforeFinish) {
            q.gate.CountDown();
            ASSERT_TRUE(q.worker.WaitIdle(kWaitMs));
            EXPECT_FALSE(q.worker.Busy());
        }
        EXPECT_FALSE(q.worker.WaitStopped(0));

        std::atomic<long> finisherTid{0};
        finisher = std::thread([&] {
            finisherTid = TestHelper::ThreadId();
            q.worker.Finish(c.finishMs);
        });
        if (c.open == Open::WhileFinishWaits) {
            ASSERT_TRUE(TestHelper::WaitUntil([&] {
                return finisherTid && TestHelper::IsBlocked(finisherTid, TestHelper::Wait::Condition);
            }));
            q.gate.CountDown();
        }
        ASSERT_TRUE(q.worker.WaitStopped(kWaitMs));
        bool added = false;
        EXPECT_FALSE(q.worker.Post([&] { added = true; }));
        EXPECT_FALSE(added) << "a post after Finish ran";
        q.gate.CountDown();
        finisher.join();

        EXPECT_TRUE(q.worker.WaitIdle(0));
        EXPECT_FALSE(q.worker.Busy());
        const auto lock = q.worker.Hold();
        EXPECT_EQ(q.worked, expected);
        EXPECT_TRUE(q.items.empty());
        EXPECT_EQ(q.stoppedThen, std::vector<bool>(expected.size(), c.workedAfterStop));
    }
}

} // namespace
