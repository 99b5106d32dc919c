/*
 * Tests ZWorkThread, which queues CReqPack packets and hands them one at a time to a handler on
 * its own thread. The Recorder is that handler: it logs what it handles and stops inside a packet
 * of type kGate. The entered semaphore tells the test that the worker is inside, and gate lets it
 * go on. While the worker is held there it takes nothing from the queue, so a test can inspect the
 * queue or ask for a stop at a known moment.
 */
#include "common/bus/ZWorkThread.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

const long kGate = 100;   // a packet of this type blocks its handler until opened

using TestHelper::WaitUntil;

// Records the packets it handles; a packet of type kGate waits for Open().
struct Recorder : CPackHandle {
    // Guards handled and threads, which the worker writes and the test reads.
    QMutex mutex;
    std::vector<CReqPack> handled;
    std::vector<QThread*> threads;
    std::function<void(CReqPack&)> action;
    QSemaphore entered, gate;
    std::atomic<bool> gateOpened{false};   // the last gate packet was let through in time

    void HandlePack(CReqPack& pack) override
    {
        if (pack.nType == kGate) {
            entered.release();
            // The time limit lets a test that never opens the gate fail instead of hanging;
            // gateOpened then stays false.
            gateOpened = gate.tryAcquire(1, 10000);
        }
        if (action)
            action(pack);
        // Locked only after the gate and the action, so Count() does not block while a packet is
        // held. Recording comes last, so a counted packet has finished its action.
        QMutexLocker guard(&mutex);
        handled.push_back(pack);
        threads.push_back(QThread::currentThread());
    }
    size_t Count()
    {
        QMutexLocker guard(&mutex);
        return handled.size();
    }
    std::vector<qint64> Types()
    {
        QMutexLocker guard(&mutex);
        std::vector<qint64> types;
        for (const auto& p : handled)
            types.push_back(p.nType);
        return types;
    }
};

struct Worker : ::testing::Test {
    // Declared before the thread, so it is destroyed after it and outlives the worker that calls
    // it.
    Recorder rec;
    ZWorkThread thread;
    void SetUp() override { thread.InitWorkThread(&rec); }
    void TearDown() override
    {
        // Several tests end with the worker still inside the gate; without these permits EndWork
        // would wait for the gate's time limit.
        rec.gate.release(100);
        thread.EndWork();
    }
    // Starts the thread and blocks it inside a gate packet.
    void StartBlocked()
    {
        ASSERT_TRUE(thread.StartWork());
        ASSERT_TRUE(thread.AddReqPack(CReqPack(kGate, 0, 0, 0)));
        // From here on the gate packet is in hand, no longer in the queue, and what is added next
        // stays queued.
        ASSERT_TRUE(rec.entered.tryAcquire(1, 10000));
    }
};

TEST_F(Worker, HandlesPacketsInOrderOnItsOwnThread)
{
    ASSERT_TRUE(thread.StartWork());
    EXPECT_TRUE(thread.IsWorking());
    for (long type : {1, 2, 3})
        ASSERT_TRUE(thread.AddReqPack(CReqPack(type, Json::Value(int(type * 10)))));
    ASSERT_TRUE(WaitUntil([&] { return rec.Count() == 3; }));
    EXPECT_EQ(rec.Types(), (std::vector<qint64>{1, 2, 3}));
    // Read without the lock: all three packets are recorded and no more were queued, so the worker
    // no longer writes to the lists.
    EXPECT_EQ(rec.handled[2].vParam, Json::Value(30));
    for (QThread* t : rec.threads)
        EXPECT_EQ(t, &thread);
}

TEST_F(Worker, RefusesPacketsWhileNotRunning)
{
    CReqPack early(1, 0, 0, 0);
    EXPECT_FALSE(thread.AddReqPack(early));
    EXPECT_FALSE(thread.AddReqPack_Remove(early, nullptr));
    EXPECT_FALSE(thread.IsWorking());

    ASSERT_TRUE(thread.StartWork());
    thread.EndWork();
    EXPECT_FALSE(thread.AddReqPack(early));

    // Only packet 2 may turn up after this restart, which shows that the refused packets were not
    // kept for later.
    ASSERT_TRUE(thread.StartWork());
    ASSERT_TRUE(thread.AddReqPack(CReqPack(2, 0, 0, 0)));
    ASSERT_TRUE(WaitUntil([&] { return rec.Count() == 1; }));
    EXPECT_EQ(rec.Types(), (std::vector<qint64>{2}));
}

TEST_F(Worker, HandlerMayQueueOnItsOwnThread)
{
    // Packet 1 queues 2, and 2 queues 3, where the chain ends. Adding from inside the handler
    // would deadlock if the worker held the queue's lock while handling.
    rec.action = [&](CReqPack& p) {
        if (p.nType < 3)
            thread.AddReqPack(CReqPack(p.nType + 1, 0, 0, 0));
    };
    ASSERT_TRUE(thread.StartWork());
    ASSERT_TRUE(thread.AddReqPack(CReqPack(1, 0, 0, 0)));
    ASSERT_TRUE(WaitUntil([&] { return rec.Count() == 3; }));
    EXPECT_EQ(rec.Types(), (std::vector<qint64>{1, 2, 3}));
}

// Older packets of the same type (smaller time stamp in nParam1) give way.
bool OlderOfSameType(const CReqPack& fresh, const CReqPack& queued)
{
    // Strictly smaller, so a queued packet with an equal stamp does not count as older.
    return queued.nType == fresh.nType && queued.nParam1 < fresh.nParam1;
}

struct CoalesceCase {
    const char* what;
    ZWorkThread::RemovePred pred;
    std::vector<CReqPack> adds;
    std::vector<std::pair<qint64, qint64>> queued;   // type, nParam1 afterwards
};

// In the second case 7/1 and 8/1 are queued, then 7/2 removes 7/1 and joins the back, and 7/3 does
// the same to 7/2, leaving 8/1, 7/3. A replacement thus loses the place of the packet it replaces.
TEST_F(Worker, CoalescingAddKeepsAtMostOneOfAKind)
{
    const std::vector<CoalesceCase> cases = {
        {"no predicate: a waiting packet of the type wins",
         nullptr,
         {CReqPack(5, 1, 0, 0), CReqPack(6, 1, 0, 0), CReqPack(5, 2, 0, 0)},
         {{5, 1}, {6, 1}}},
        {"predicate replaces older packets of the type",
         &OlderOfSameType,
         {CReqPack(7, 1, 0, 0), CReqPack(8, 1, 0, 0), CReqPack(7, 2, 0, 0), CReqPack(7, 3, 0, 0)},
         {{8, 1}, {7, 3}}},
        {"predicate keeps a newer waiting packet, the older new one is dropped",
         &OlderOfSameType,
         {CReqPack(7, 5, 0, 0), CReqPack(7, 4, 0, 0)},
         {{7, 5}}},
    };
    StartBlocked();
    for (const auto& c : cases) {
        // The add must return true even when the new packet is dropped, so the result does not
        // tell whether it was queued.
        for (CReqPack pack : c.adds)
            EXPECT_TRUE(thread.AddReqPack_Remove(pack, c.pred)) << c.what;
        std::vector<std::pair<qint64, qint64>> left;
        CReqPack out;
        // Emptying the queue also gives the next case a clean start.
        while (!thread.IsEmptyReqList()) {
            // Drain without the worker: WaitReqPack takes from the front.
            ASSERT_EQ(thread.WaitReqPack(out), 0) << c.what;
            left.emplace_back(out.nType, out.nParam1);
        }
        EXPECT_EQ(left, c.queued) << c.what;
    }
}

// A match needs equal numbers and JSON but ignores strParam: the probe with other text is found,
// and is no longer found once nParam3 is 1.
TEST_F(Worker, ExistingPacketIsFoundQueuedOrInHand)
{
    StartBlocked();
    Json::Value v;
    v["k"] = 1;
    CReqPack queued(3, v);
    queued.strParam = "queued";
    ASSERT_TRUE(thread.AddReqPack(queued));

    CReqPack probe(3, v);
    probe.strParam = "other text";
    EXPECT_TRUE(thread.IsExistReqPack(probe));
    probe.nParam3 = 1;
    EXPECT_FALSE(thread.IsExistReqPack(probe));
    CReqPack otherJson(3, Json::Value(1));
    EXPECT_FALSE(thread.IsExistReqPack(otherJson));

    CReqPack inHand(kGate, 0, 0, 0);
    EXPECT_TRUE(thread.IsExistReqPack(inHand));
}

TEST_F(Worker, CurrentPacketBeforeDuringAndAfter)
{
    CReqPack cur;
    ASSERT_TRUE(thread.GetCurReqPack(cur));
    // Before the first packet the call succeeds and gives type 0; once a packet is done the type
    // becomes -1.
    EXPECT_EQ(cur.nType, 0);

    ASSERT_TRUE(thread.StartWork());
    CReqPack gate(kGate, 1, 2, 3);
    gate.strParam = "text";
    gate.vParam = "json";
    ASSERT_TRUE(thread.AddReqPack(gate));
    ASSERT_TRUE(rec.entered.tryAcquire(1, 10000));
    thread.GetCurReqPack(cur);
    EXPECT_EQ(cur, gate);
    // Checked separately, since matching packets may differ in strParam.
    EXPECT_EQ(cur.strParam, "text");

    rec.gate.release();
    // Polled, because the worker resets the current packet in its own time after the gate opens.
    ASSERT_TRUE(WaitUntil([&] {
        thread.GetCurReqPack(cur);
        return cur.nType == -1;
    }));
}

TEST_F(Worker, EndWorkFinishesThePacketInHandAndKeepsTheRest)
{
    StartBlocked();
    ASSERT_TRUE(thread.AddReqPack(CReqPack(1, 0, 0, 0)));
    ASSERT_TRUE(thread.AddReqPack(CReqPack(2, 0, 0, 0)));

    std::atomic<bool> ended{false};
    // EndWork returns only when the packet in hand is finished, so it needs a thread of its own
    // while this one still has to open the gate.
    std::thread stopper([&] {
        thread.EndWork();
        ended = true;
    });
    // Covers an early return from a failed ASSERT: destroying a thread that is still joinable ends
    // the process. The gate opens first so that the join need not wait for its time limit.
    TestHelper::Finally join([&] {
        rec.gate.release();
        if (stopper.joinable())
            stopper.join();
    });
    // Without this wait, ended could be false merely because the stopper had not run yet.
    ASSERT_TRUE(WaitUntil([&] { return thread.IsStopRequested(); }));
    EXPECT_FALSE(ended);   // still inside the gate packet
    rec.gate.release();
    stopper.join();

    EXPECT_FALSE(thread.IsWorking());
    EXPECT_EQ(rec.Types(), (std::vector<qint64>{kGate}));
    EXPECT_EQ(thread.GetReqListSize(), 2);

    // A restart handles what stayed queued.
    ASSERT_TRUE(thread.StartWork());
    ASSERT_TRUE(WaitUntil([&] { return rec.Count() == 3; }));
    EXPECT_EQ(rec.Types(), (std::vector<qint64>{kGate, 1, 2}));
    thread.EmptyReqList();
    EXPECT_TRUE(thread.IsEmptyReqList());
}

// The second InitWorkThread call must not replace the handler, so the packet goes to first and
// second stays at 0.
TEST(WorkerSetup, FirstHandlerWins)
{
    Recorder first, second;
    ZWorkThread thread;
    thread.InitWorkThread(&first);
    thread.InitWorkThread(&second);
    ASSERT_TRUE(thread.StartWork());
    ASSERT_TRUE(thread.StartWork());   // already running: nothing
    ASSERT_TRUE(thread.AddReqPack(CReqPack(1, 0, 0, 0)));
    ASSERT_TRUE(WaitUntil([&] { return first.Count() == 1; }));
    thread.EndWork();
    EXPECT_EQ(second.Count(), 0u);
}

TEST(WorkerSetup, DestructionWaitsForThePacketInHand)
{
    Recorder rec;
    // Declared outside the block, since it has to run while the block's closing brace destroys the
    // thread object and is joined after that.
    std::thread opener;
    std::atomic<bool> stopAsked{false};
    {
        ZWorkThread thread;
        thread.InitWorkThread(&rec);
        ASSERT_TRUE(thread.StartWork());
        ASSERT_TRUE(thread.AddReqPack(CReqPack(kGate, 0, 0, 0)));
        ASSERT_TRUE(rec.entered.tryAcquire(1, 10000));
        // The gate opens once the destruction has asked the thread to stop.
        opener = std::thread([&] {
            stopAsked = TestHelper::WaitUntil([&] { return thread.IsStopRequested(); });
            rec.gate.release();
        });
    }
    opener.join();
    EXPECT_TRUE(stopAsked);
    // True only if the opener's permit arrived, not the time limit. Together with the recorded
    // packet it shows that the destructor waited for the handler to finish.
    EXPECT_TRUE(rec.gateOpened);
    EXPECT_EQ(rec.Types(), (std::vector<qint64>{kGate}));
}

} // namespace
