#include "common/bus/ZTaskManager.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"

#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

// What the task functions share with the test; its address travels in "ctx".
struct Context {
    QSemaphore started;
    QSemaphore gate;
    std::atomic<int> runs{0};
    std::mutex m;
    std::condition_variable met;
    int inside = 0;          // guarded by m
    bool together = false;   // two tasks were inside at once; guarded by m
    std::set<QThread*> threads;
    bool sawOther = false;
    // The thread that destroys the manager, once its destruction has begun.
    std::atomic<long> destroyer{0};
    std::atomic<bool> sawDestruction{false};
};

Context* Ctx(Json::Value& p)
{
    return reinterpret_cast<Context*>(static_cast<intptr_t>(p["ctx"].asInt64()));
}

Json::Value Param(Context& c, int value = 0)
{
    Json::Value p;
    p["ctx"] = Json::Int64(reinterpret_cast<intptr_t>(&c));
    p["value"] = value;
    return p;
}

void Record(Json::Value& p)
{
    Context* c = Ctx(p);
    {
        std::lock_guard<std::mutex> lock(c->m);
        c->threads.insert(QThread::currentThread());
    }
    p["value"] = p["value"].asInt() * 10;
    ++c->runs;
}

void Blocking(Json::Value& p)
{
    Context* c = Ctx(p);
    c->started.release();
    c->gate.tryAcquire(1, 10000);
    ++c->runs;
}

// Waits up to "waitMs" for a second task to be inside next to this one; a
// partner that met this one and left already still counts.
void LookForCompany(Json::Value& p)
{
    Context* c = Ctx(p);
    std::unique_lock<std::mutex> lock(c->m);
    c->threads.insert(QThread::currentThread());
    if (++c->inside >= 2) {
        c->together = true;
        c->met.notify_all();
    }
    const bool other = c->met.wait_for(lock, std::chrono::milliseconds(p["waitMs"].asInt()),
                                       [c] { return c->together; });
    c->sawOther = c->sawOther || other;
    --c->inside;
}

// Runs until the manager's destruction waits for it: the destroying thread
// has begun and waits on a condition (the worker thread's end).
void UntilDestroyed(Json::Value& p)
{
    Context* c = Ctx(p);
    c->started.release();
    c->sawDestruction = TestHelper::WaitUntil([c] {
        const long destroyer = c->destroyer;
        return destroyer != 0 && TestHelper::IsBlocked(destroyer, TestHelper::Wait::Condition);
    }, 30000);
    ++c->runs;
}

// A manager that tells its tasks when its destruction begins.
class WatchedManager : public ZTaskManager {
public:
    explicit WatchedManager(Context& c) : m_c(c) {}
    ~WatchedManager() { m_c.destroyer = TestHelper::ThreadId(); }

private:
    Context& m_c;
};

// WaitTaskFinish on a thread of its own, given up after 10 s: dropping the
// records then wakes it.
bool WaitFinished(ZTaskManager& tm, long long id, Json::Value& out, bool remove = true)
{
    TestHelper::Latch returned;
    bool finished = false;
    std::thread waiter([&] {
        finished = tm.WaitTaskFinish(id, out, remove);
        returned.CountDown();
    });
    if (!returned.Wait())
        tm.RemoveAllTask();
    waiter.join();
    return finished;
}

class Notice : public ITaskNotify {
public:
    void OnTaskFinish(long long id, Json::Value param) override
    {
        std::lock_guard<std::mutex> lock(m);
        heard[id] = param;
    }
    std::mutex m;
    std::map<long long, Json::Value> heard;
};

} // namespace

TEST(ZTaskManager, IdsStartAt100AcrossManagers)
{
    TestHelper::Process p("task_ids", {});
    ASSERT_TRUE(p.WaitForLine("IDS 100 101 102"));
    EXPECT_EQ(p.WaitExit(), 0);
}

TEST(ZTaskManager, WaitableTaskRunsOnPoolAndReportsItsParameter)
{
    Context c;
    Notice notice;
    ZTaskManager tm;
    tm.InitTaskManager(&notice);
    tm.SetWorkThreadCount(2);
    Json::Value p = Param(c, 7);
    const long long id = tm.AddTask(&Record, p, true);
    ASSERT_GT(id, 0);

    Json::Value out;
    ASSERT_TRUE(WaitFinished(tm, id, out));
    EXPECT_EQ(out["Finished"].asInt(), 1);
    EXPECT_EQ(out["Param"]["value"].asInt(), 70);
    EXPECT_EQ(out["TaskID"].asInt64(), id);
    EXPECT_EQ(p["value"].asInt(), 7);  // the caller's value is a copy
    EXPECT_FALSE(tm.WaitTaskFinish(id, out, true));

    std::lock_guard<std::mutex> lock(notice.m);
    ASSERT_EQ(notice.heard.count(id), 1u);
    EXPECT_EQ(notice.heard[id]["value"].asInt(), 70);
    EXPECT_EQ(c.threads.count(QThread::currentThread()), 0u);
}

TEST(ZTaskManager, PlainTaskRunsWithoutRecordOrNotice)
{
    Context c;
    Notice notice;
    ZTaskManager tm;
    tm.InitTaskManager(&notice);
    tm.SetWorkThreadCount(1);
    Json::Value p = Param(c);
    const long long plain = tm.AddTask(&Record, p, false);
    Json::Value out;
    EXPECT_FALSE(tm.WaitTaskFinish(plain, out, false));
    // A later waitable task on the single worker ends after the plain one.
    const long long marker = tm.AddTask(&Record, p, true);
    ASSERT_TRUE(WaitFinished(tm, marker, out));
    EXPECT_EQ(c.runs, 2);
    std::lock_guard<std::mutex> lock(notice.m);
    EXPECT_EQ(notice.heard.count(plain), 0u);
    EXPECT_EQ(notice.heard.count(marker), 1u);
}

TEST(ZTaskManager, NullFunctionQueuesNothing)
{
    ZTaskManager tm;
    Json::Value p;
    EXPECT_EQ(tm.AddTask(nullptr, p, true), 0);
    Json::Value out;
    EXPECT_FALSE(tm.WaitTaskFinish(0, out, false));
}

TEST(ZTaskManager, WorkerCount)
{
    struct Case { unsigned first; unsigned second; bool together; };
    for (const Case& k : {Case{0, 4, false}, Case{2, 1, true}}) {
        Context c;
        ZTaskManager tm;
        tm.SetWorkThreadCount(k.first);
        tm.SetWorkThreadCount(k.second);  // changes nothing
        Json::Value p = Param(c);
        // Long enough to meet the other task when there are two workers.
        p["waitMs"] = k.together ? 10000 : 300;
        Json::Value out;
        const long long a = tm.AddTask(&LookForCompany, p, true);
        const long long b = tm.AddTask(&LookForCompany, p, true);
        ASSERT_TRUE(WaitFinished(tm, a, out));
        ASSERT_TRUE(WaitFinished(tm, b, out));
        EXPECT_EQ(c.sawOther, k.together) << k.first;
        EXPECT_EQ(c.threads.size(), k.together ? 2u : 1u) << k.first;
    }
}

TEST(ZTaskManager, RemoveTaskOnlyTouchesQueuedTasks)
{
    Context c;
    ZTaskManager tm;
    tm.SetWorkThreadCount(1);
    Json::Value p = Param(c);
    const long long running = tm.AddTask(&Blocking, p, true);
    ASSERT_TRUE(c.started.tryAcquire(1, 10000));
    const long long queued = tm.AddTask(&Blocking, p, true);
    tm.RemoveTask(queued);
    tm.RemoveTask(running);
    c.gate.release(2);

    Json::Value out;
    EXPECT_TRUE(WaitFinished(tm, running, out));
    EXPECT_FALSE(tm.WaitTaskFinish(queued, out, true));
    const long long after = tm.AddTask(&Record, p, true);
    ASSERT_TRUE(WaitFinished(tm, after, out));
    EXPECT_EQ(c.runs, 2);
}

TEST(ZTaskManager, DestructionWaitsForARunningTask)
{
    Context c;
    {
        Json::Value p = Param(c);
        WatchedManager tm(c);
        tm.SetWorkThreadCount(1);
        tm.AddTask(&UntilDestroyed, p, false);
        tm.AddTask(&UntilDestroyed, p, false);
        ASSERT_TRUE(c.started.tryAcquire(1, 30000));
    }
    // The first task ended before the worker went away; the queued one never ran.
    EXPECT_TRUE(c.sawDestruction);
    EXPECT_EQ(c.runs, 1);
}

TEST(ZTaskManager, FinishMessageJson)
{
    sMsg_TaskFinish msg(123456789012LL);
    sMsg_TaskFinish back;
    back.FromJson(msg.ToJson());
    EXPECT_EQ(back.nTaskID, 123456789012LL);
    Json::Value wrong;
    wrong["nTaskID"] = "x";
    back.FromJson(wrong);
    EXPECT_EQ(back.nTaskID, 0);
    back.FromJson(Json::Value("not an object"));
    EXPECT_EQ(back.nTaskID, 0);
}
