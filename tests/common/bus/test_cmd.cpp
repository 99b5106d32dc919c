/*
 * Exercises ZCmd within one process: sends that run the handlers before returning, posts that wait
 * for the event loop, registrations that change while a broadcast runs, dropping of equal posts,
 * and use from several threads. A Recorder receives commands from the moment it is constructed, so
 * a test declares its recorders first, then sends or posts, and reads what they saw. Posted
 * commands show up only after DeliverPosted(). The last two tests start helper processes, because
 * they check state that belongs to a whole process: its attached memory segments and a bus that is
 * not yet initialised.
 */
#include "tests/common/bus/BusTestUtil.h"
#include "tests/support/TestHelper.h"

#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace {

using BusTest::DeliverPosted;
using BusTest::Recorder;
using Names = std::vector<QString>;

struct Bus : ::testing::Test {
    void SetUp() override
    {
        ZCmd::InitCmdObj();
        // Drains posts left by an earlier test, which would otherwise reach this test's recorders
        // and count as pending in the duplicate check.
        DeliverPosted();
    }
};

TEST_F(Bus, SendSharesOneParamAcrossHandlersAndCaller)
{
    Recorder a, b;
    auto bump = [](const QString&, sCmdParam& p) { ++p.nParam1; };
    a.action = bump;
    b.action = bump;
    sCmdParam param(0, 7, Json::Value("x"));
    ZCmd::SendCmd("Bump", param);
    EXPECT_EQ(param.nParam1, 2);
    ASSERT_EQ(a.seen.size(), 1u);
    ASSERT_EQ(b.seen.size(), 1u);
    // One handler saw the other's change, whichever ran first.
    EXPECT_EQ(a.seen[0].param.nParam1 + b.seen[0].param.nParam1, 1);
}

TEST_F(Bus, EmptyNameIsNotSent)
{
    Recorder rec;
    ZCmd::SendCmd(QString());
    ZCmd::PostCmd(QString());
    DeliverPosted();
    EXPECT_TRUE(rec.seen.empty());
    EXPECT_EQ(ZCmd::PendingCount(), 0);
}

// Which of the two recorders gets "Outer" first is left open: the log reads log:Outer, begin,
// log:Inner, end or begin, log:Inner, end, log:Outer. The checks therefore start from "begin" and
// only count "log:Outer".
TEST_F(Bus, NestedSendCompletesInsideTheOuterOne)
{
    Recorder log, nester;
    std::vector<QString> order;
    log.action = [&](const QString& name, sCmdParam&) { order.push_back("log:" + name); };
    nester.action = [&](const QString& name, sCmdParam&) {
        // The nester receives its own "Inner" as well; without this return it would send again
        // from there without end.
        if (name != "Outer")
            return;
        order.push_back("begin");
        ZCmd::SendCmd("Inner");
        order.push_back("end");
    };
    ZCmd::SendCmd("Outer");

    const auto begin = std::find(order.begin(), order.end(), "begin");
    ASSERT_NE(begin, order.end());
    EXPECT_EQ(*(begin + 1), "log:Inner");
    EXPECT_EQ(*(begin + 2), "end");
    EXPECT_EQ(std::count(order.begin(), order.end(), "log:Outer"), 1);
    EXPECT_EQ(nester.Names(), (Names{"Outer", "Inner"}));
}

// Handlers in one array are visited in array order (ascending addresses).
struct Ordered : Bus {
    std::array<Recorder, 3> h;
};

// "Drop": h[0] removes h[2] before its turn, so h[2] misses it, while h[1] has already recorded
// the command when it removes itself. "Rejoin": h[0] adds h[2] back at a position still ahead of
// the broadcast, so h[2] gets that same command. "After" reaches h[0] and h[2].
TEST_F(Ordered, HandlersLeavingOrJoiningDuringBroadcast)
{
    h[0].action = [&](const QString& name, sCmdParam&) {
        if (name == "Drop")
            ZCmd::UnRegiste(&h[2]);
        if (name == "Rejoin")
            ZCmd::Registe(&h[2], &ICmdMsgHandler::CmdFunc);
    };
    h[1].action = [&](const QString& name, sCmdParam&) {
        if (name == "Drop")
            ZCmd::UnRegiste(&h[1]);   // itself
    };
    ZCmd::SendCmd("Drop");
    ZCmd::SendCmd("Rejoin");
    ZCmd::SendCmd("After");
    EXPECT_EQ(h[0].Names(), (Names{"Drop", "Rejoin", "After"}));
    EXPECT_EQ(h[1].Names(), (Names{"Drop"}));
    EXPECT_EQ(h[2].Names(), (Names{"Rejoin", "After"}));
    ZCmd::Registe(&h[1], &ICmdMsgHandler::CmdFunc);
}

// The three recorders are separate objects, so their calling order is not fixed. If self comes
// before victim, victim is deleted while its turn is still ahead, and the bus must not call it any
// more.
TEST_F(Bus, HandlerDestroyingItselfAndAnotherDuringBroadcast)
{
    Recorder survivor;
    auto* victim = new Recorder;
    auto* self = new Recorder;
    bool victimGone = false;
    self->action = [&](const QString&, sCmdParam&) {
        if (!victimGone) {
            delete victim;
            victimGone = true;
        }
        // Must stay the last statement: it destroys the std::function whose body is running,
        // captures included. Recorder::OnCmd touches no member after the action either.
        delete self;
    };
    ZCmd::SendCmd("Bye");
    EXPECT_EQ(survivor.Names(), (Names{"Bye"}));
    ZCmd::SendCmd("Later");
    EXPECT_EQ(survivor.Names(), (Names{"Bye", "Later"}));
}

// The prefix shows which callback ran. The cast holds only if the address registered was that of a
// Recorder.
void RecordA(void* h, QString name, sCmdParam&) { static_cast<Recorder*>(h)->seen.push_back({"A:" + name, {}, nullptr}); }
void RecordB(void* h, QString name, sCmdParam&) { static_cast<Recorder*>(h)->seen.push_back({"B:" + name, {}, nullptr}); }

// One address holds one callback: RecordB displaces both RecordA and the callback set at
// construction, so rec sees a single "B:X" and no plain "X".
TEST_F(Bus, RegisteringAgainReplacesTheCallback)
{
    Recorder rec;
    ZCmd::Registe(&rec, &RecordA);
    ZCmd::Registe(&rec, &RecordB);
    // Has to be ignored; if it were kept, the send below would call RecordA with a null Recorder.
    ZCmd::Registe(nullptr, &RecordA);
    Recorder stranger;
    ZCmd::UnRegiste(&stranger);
    ZCmd::UnRegiste(&stranger);   // not registered any more: nothing changes
    ZCmd::SendCmd("X");
    EXPECT_EQ(rec.Names(), (Names{"B:X"}));
    EXPECT_TRUE(stranger.seen.empty());
}

// The copy has an address of its own and must be registered under it; copying the members alone
// would leave it deaf.
TEST_F(Bus, CopiedHandlerReceivesOnItsOwn)
{
    Recorder original;
    Recorder copy(original);
    ZCmd::SendCmd("X");
    EXPECT_EQ(original.Names(), (Names{"X"}));
    EXPECT_EQ(copy.Names(), (Names{"X"}));
}

TEST_F(Bus, PostsAreDeliveredLaterInPostingOrder)
{
    Recorder rec;
    for (const char* name : {"P1", "P2", "P3"})
        ZCmd::PostCmd(name);
    EXPECT_TRUE(rec.seen.empty());   // never delivered from inside PostCmd
    DeliverPosted();
    EXPECT_EQ(rec.Names(), (Names{"P1", "P2", "P3"}));
}

// The worker and its temporary param are gone before delivery starts, so the post must carry its
// own copy of the numbers and the JSON.
TEST_F(Bus, PostFromWorkerThreadIsDeliveredOnBusThread)
{
    Recorder rec;
    std::thread worker([] { ZCmd::PostCmd("FromWorker", sCmdParam(5, 6, Json::Value(7))); });
    worker.join();
    DeliverPosted();
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].thread, QThread::currentThread());
    EXPECT_EQ(rec.seen[0].param, sCmdParam(5, 6, Json::Value(7)));
}

Json::Value Obj(const char* key, int value)
{
    Json::Value v;
    v[key] = value;
    return v;
}

// The unique flag applies to both posts, and delivered is how many of the two arrive.
struct UniqueCase {
    const char* what;
    QString name1, name2;
    sCmdParam param1, param2;
    bool unique;
    size_t delivered;
};

TEST_F(Bus, UniquePostsDropOnlyEqualPendingOnes)
{
    const std::vector<UniqueCase> cases = {
        {"equal, unique", "U", "U", {1, 2, Obj("a", 1)}, {1, 2, Obj("a", 1)}, true, 1},
        {"equal, not unique", "U", "U", {1, 2}, {1, 2}, false, 2},
        {"first number differs", "U", "U", {1, 0}, {2, 0}, true, 2},
        {"second number differs", "U", "U", {0, 1}, {0, 2}, true, 2},
        {"json differs deep", "U", "U", {0, 0, Obj("a", 1)}, {0, 0, Obj("a", 2)}, true, 2},
        {"json type differs", "U", "U", {0, 0, Json::Value(1)}, {0, 0, Json::Value(1u + 0.5)}, true, 2},
        {"name differs in case", "UpDateDevList", "UpdateDevList", {}, {}, true, 2},
    };
    for (const auto& c : cases) {
        // A new recorder for each case starts the count at zero, and the drain at the end of a
        // case leaves nothing pending for the next one to match.
        Recorder rec;
        ZCmd::PostCmd(c.name1, c.param1, c.unique);
        ZCmd::PostCmd(c.name2, c.param2, c.unique);
        DeliverPosted();
        EXPECT_EQ(rec.seen.size(), c.delivered) << c.what;
    }
}

// One step of a unique post's scan: it stops only at an equal pending
// command; a name that differs clears an earlier mark, a param that differs
// leaves it.
TEST(BusScan, StopsAtAnEqualPendingCommandOnly)
{
    // goOn is the expected return value, true to look at the next pending command; markedAfter is
    // the expected bMatched once the call has returned.
    const struct {
        const char* what;
        sCmdItem pending, candidate;
        bool markedBefore;
        bool goOn, markedAfter;
    } cases[] = {
        {"equal", {"U", {1, 2, Obj("a", 1)}}, {"U", {1, 2, Obj("a", 1)}}, false, false, true},
        {"equal, marked before", {"U", {}}, {"U", {}}, true, false, true},
        {"name differs", {"U", {}}, {"V", {}}, false, true, false},
        {"name differs in case, marked before", {"UpDateDevList", {}}, {"UpdateDevList", {}}, true, true, false},
        {"first number differs", {"U", {1, 0}}, {"U", {2, 0}}, false, true, false},
        {"first number differs, marked before", {"U", {1, 0}}, {"U", {2, 0}}, true, true, true},
        {"second number differs, marked before", {"U", {0, 1}}, {"U", {0, 2}}, true, true, true},
        {"json differs deep, marked before", {"U", {0, 0, Obj("a", 1)}}, {"U", {0, 0, Obj("a", 2)}}, true, true, true},
        {"json type differs", {"U", {0, 0, Json::Value(1)}}, {"U", {0, 0, Json::Value(1.5)}}, false, true, false},
    };
    for (const auto& c : cases) {
        // Built anew for each case because the call may change bMatched in it.
        sCmdCandidate candidate{c.candidate, c.markedBefore};
        EXPECT_EQ(ZCmd::Func_EnumDictItem(c.pending, candidate), c.goOn) << c.what;
        EXPECT_EQ(candidate.bMatched, c.markedAfter) << c.what;
    }
}

TEST_F(Bus, DeliveredPostNoLongerSuppressesEqualOnes)
{
    Recorder rec;
    int reposts = 0;
    // The first delivery posts an equal command and raises reposts to 1, so the second delivery
    // posts nothing. With the post made after the first drain, three arrive in all.
    rec.action = [&](const QString& name, sCmdParam& p) {
        if (name == "Again" && reposts++ == 0)
            ZCmd::PostCmd("Again", p, true);   // the delivered one left the queue first
    };
    ZCmd::PostCmd("Again", sCmdParam(3, 0), true);
    DeliverPosted();
    ZCmd::PostCmd("Again", sCmdParam(3, 0), true);
    DeliverPosted();
    EXPECT_EQ(rec.Names(), (Names{"Again", "Again", "Again"}));
}

void CountCall(void* counter, QString, sCmdParam&) { ++*static_cast<std::atomic<int>*>(counter); }

TEST_F(Bus, RegisteringFromOtherThreadsDuringBroadcasts)
{
    // Threads register and unregister while this thread broadcasts: the
    // handler map must stay intact and every handler left registered is called.
    std::array<std::atomic<int>, 8> counters{};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                // Each thread alternates between two slots of its own, for example 6 and 7 for t =
                // 3, so no thread removes a registration made by another.
                void* slot = &counters[2 * t + i % 2];
                ZCmd::Registe(slot, &CountCall);
                ZCmd::UnRegiste(slot);
            }
        });
    for (int i = 0; i < 2000; ++i)
        ZCmd::SendCmd("Busy");
    stop = true;
    for (auto& t : threads)
        t.join();

    // Each pass of the loop ends with UnRegiste, so after the joins no slot is registered. With
    // this one added, "Once" must raise the counter by exactly 1.
    ZCmd::Registe(&counters[0], &CountCall);
    const int before = counters[0];
    ZCmd::SendCmd("Once");
    EXPECT_EQ(counters[0], before + 1);
    // The counters live on this stack frame; an entry left behind would make sends in later tests
    // write to dead memory.
    ZCmd::UnRegiste(&counters[0]);
}

TEST_F(Bus, HandlerWaitingForAThreadThatPostsAndSends)
{
    // The handler holds the bus while it waits: the other thread's post must
    // go through, and so must sends the handler makes on its own thread.
    Recorder rec;
    rec.action = [](const QString& name, sCmdParam&) {
        if (name != "Outer")
            return;
        std::thread poster([] { ZCmd::PostCmd("FromPoster"); });
        // Joining inside the handler would hang if PostCmd needed something the running broadcast
        // holds.
        poster.join();
        ZCmd::SendCmd("Inner");
    };
    ZCmd::SendCmd("Outer");
    DeliverPosted();
    // "FromPoster" was posted before "Inner" was sent, yet comes last, since a post waits for the
    // event loop while a send runs at once.
    EXPECT_EQ(rec.Names(), (Names{"Outer", "Inner", "FromPoster"}));
}

TEST(BusProcess, LeavesNoSharedMemoryBehind)
{
    TestHelper::Process proc("bus_segments", {});
    // The helper prints this line only if both its send and its post arrived; otherwise it exits
    // with 1 and the wait fails.
    ASSERT_TRUE(proc.WaitForLine("SYSV 0")) << proc.Lines().join(" | ").toStdString();
    EXPECT_EQ(proc.WaitExit(), 0);
}

TEST(BusBeforeInit, EarlyPostsAreDeliveredOnceInitialised)
{
    TestHelper::Process proc("bus_preinit", {});
    ASSERT_TRUE(proc.WaitForLine("DONE"));
    // Before initialisation one "Early" and "Second" are pending, the repeated "Early" having been
    // dropped. The "Early" posted right after InitCmdObj is dropped too, as the first still waits.
    // The last one follows a delivery and gets through.
    EXPECT_EQ(proc.Lines(), (QStringList{"BEFORE 0", "Early", "Second", "Early", "DONE"}));
    EXPECT_EQ(proc.WaitExit(), 0);
}

} // namespace
