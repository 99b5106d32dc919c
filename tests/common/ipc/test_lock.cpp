#include "common/ipc/ZLockObj.h"
#include "common/ipc/ZShmGuard.h"
#include "platform/ProcessIdentity.h"
#include "tests/common/ipc/IpcCleanup.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

namespace {

// Runs `fn` on a thread of its own and returns its result.
bool OnOtherThread(const std::function<bool()>& fn)
{
    bool result = false;
    std::thread t([&] { result = fn(); });
    t.join();
    return result;
}

// A lock created under a name unique to this test.
struct NamedLock : ::testing::Test {
    QString name = TestHelper::UniqueName("lock");
    ZLockObj lock;
    void SetUp() override { ASSERT_TRUE(lock.CreateLock(name, false)); }
};

TEST_F(NamedLock, RecursiveForOwningThreadOnly)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(lock.Lock(-1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lock.IsLocked()) << "level " << i;
        EXPECT_FALSE(OnOtherThread([&] { return lock.Lock(0); }));
        lock.UnLock();
    }
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(OnOtherThread([&] {
        const bool got = lock.Lock(0);
        lock.UnLock();
        return got;
    }));
}

TEST_F(NamedLock, UnLockByNonOwnerChangesNothing)
{
    ASSERT_TRUE(lock.Lock(-1));
    OnOtherThread([&] {
        lock.UnLock();
        return true;
    });
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_FALSE(OnOtherThread([&] { return lock.Lock(0); }));
    lock.UnLock();
    EXPECT_FALSE(lock.IsLocked());
}

TEST_F(NamedLock, ObjectsOfOneNameShareTheRecord)
{
    ZLockObj other;
    ASSERT_TRUE(other.CreateLock(name, false));
    ASSERT_TRUE(lock.Lock(0));
    EXPECT_TRUE(other.Lock(0));   // same thread: one more level
    lock.UnLock();
    EXPECT_TRUE(other.IsLocked());
    other.UnLock();
    EXPECT_FALSE(lock.IsLocked());
}

TEST_F(NamedLock, LockNowFailsWhileAnotherThreadOwnsIt)
{
    TestHelper::Latch held, done;
    std::thread owner([&] {
        lock.Lock(-1);
        held.CountDown();
        done.Wait();
        lock.UnLock();
    });
    TestHelper::Finally release([&] {
        done.CountDown();
        if (owner.joinable())
            owner.join();
    });
    ASSERT_TRUE(held.Wait());
    ZLockObj second;
    EXPECT_FALSE(second.CreateLock(name, true));
    done.CountDown();
    owner.join();
    EXPECT_TRUE(second.Lock(0));   // the segment stayed attached
    second.UnLock();
}

TEST_F(NamedLock, GuardTakesAndReleases)
{
    {
        ZAutomLock guard(&lock);
        EXPECT_TRUE(lock.IsLocked());
        ZAutomLock none(nullptr);
    }
    EXPECT_FALSE(lock.IsLocked());
}

TEST(NamedLockBasics, UnattachedLockRefusesEverything)
{
    ZLockObj lock;
    EXPECT_FALSE(lock.Lock(0));
    EXPECT_FALSE(lock.Lock(-1));
    EXPECT_FALSE(lock.IsLocked());
    lock.UnLock();
    EXPECT_FALSE(ZLockObj::IsExistLock(QString()));
}

TEST(NamedLockBasics, EmptyNameGivesAPrivateLock)
{
    ZLockObj a, b;
    ASSERT_TRUE(a.CreateLock(QString(), false));
    ASSERT_TRUE(b.CreateLock(QString(), false));
    ASSERT_TRUE(a.Lock(0));
    EXPECT_TRUE(OnOtherThread([&] {
        const bool got = b.Lock(0);
        b.UnLock();
        return got;
    }));
    a.UnLock();
}

TEST(NamedLockProcesses, WaitsForOwnerInOtherProcess)
{
    const QString name = TestHelper::UniqueName("lock");
    IpcCleanup cleanup(ZLockObj::KeyOf(name));
    TestHelper::Process owner("lock_hold", {name, "2"});
    ASSERT_TRUE(owner.WaitForLine("READY"));

    ZLockObj lock;
    ASSERT_TRUE(lock.CreateLock(name, false));
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_FALSE(lock.Lock(0));
    EXPECT_FALSE(lock.Lock(20));
    lock.UnLock();   // not ours: changes nothing
    EXPECT_FALSE(lock.Lock(0));

    owner.Write("unlock\n");
    ASSERT_TRUE(owner.WaitForLine("UNLOCKED"));
    EXPECT_FALSE(lock.Lock(0));   // one level still held
    owner.Write("unlock\n");
    EXPECT_TRUE(lock.Lock(-1));

    // Now the other process waits for us: its first attempt finds it taken.
    owner.Write("lock\n");
    ASSERT_TRUE(owner.WaitForLine("BUSY"));
    EXPECT_FALSE(owner.Lines().contains("LOCKED"));
    lock.UnLock();
    EXPECT_TRUE(owner.WaitForLine("LOCKED"));
}

TEST(NamedLockProcesses, KilledOwnerIsTakenOver)
{
    const QString name = TestHelper::UniqueName("lock");
    IpcCleanup cleanup(ZLockObj::KeyOf(name));
    TestHelper::Process owner("lock_hold", {name, "3"});
    ASSERT_TRUE(owner.WaitForLine("READY"));

    ZLockObj lock;
    ASSERT_TRUE(lock.CreateLock(name, false));
    ASSERT_FALSE(lock.Lock(0));
    owner.Kill();

    ASSERT_TRUE(lock.Lock(0));
    lock.UnLock();   // taken over with a count of 1, not the dead owner's 3
    EXPECT_FALSE(lock.IsLocked());
}

// An owner dies and the system gives its id to another process: the lock
// must still count as abandoned.
TEST(NamedLockProcesses, OwnerWhoseIdWasReusedIsTakenOver)
{
    TestHelper::Process bystander("idle", {});
    ASSERT_TRUE(bystander.WaitForLine("READY"));
    struct Case { const char* reusedBy; qint64 pid; };
    const Case cases[] = {
        {"another live process", bystander.Pid()},
        {"the waiting process itself", QCoreApplication::applicationPid()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reusedBy);
        const QString name = TestHelper::UniqueName("lock");
        IpcCleanup cleanup(ZLockObj::KeyOf(name));
        TestHelper::Process owner("lock_hold", {name, "2"});
        ASSERT_TRUE(owner.WaitForLine("READY"));
        ZLockObj lock;
        ASSERT_TRUE(lock.CreateLock(name, false));
        owner.Kill();
        {
            // The dead owner's record now names a pid that is in use.
            ZShmSegment record(ZLockObj::NativeKeyOf(name));
            ZShmGuard guard(record.NativeKey());
            ASSERT_TRUE(record.Attach() && guard.Lock());
            std::memcpy(record.Data(), &c.pid, sizeof c.pid);
        }
        EXPECT_TRUE(lock.IsLocked());
        ASSERT_TRUE(lock.Lock(0));
        lock.UnLock();   // taken over with a count of 1
        EXPECT_FALSE(lock.IsLocked());
    }
}

TEST(NamedLockProcesses, ExistsWhileALiveProcessHoldsIt)
{
    const QString name = TestHelper::UniqueName("lock");
    IpcCleanup cleanup(ZLockObj::KeyOf(name));
    EXPECT_FALSE(ZLockObj::IsExistLock(name));
    TestHelper::Process holder("lock_hold", {name, "0"});
    ASSERT_TRUE(holder.WaitForLine("READY"));
    EXPECT_TRUE(ZLockObj::IsExistLock(name));   // created, not owned
    holder.Kill();
    EXPECT_FALSE(ZLockObj::IsExistLock(name));
}

TEST(NamedLockProcesses, SegmentLeftByKilledOwnerStartsFresh)
{
    const QString name = TestHelper::UniqueName("lock");
    IpcCleanup cleanup(ZLockObj::KeyOf(name));
    {
        TestHelper::Process owner("lock_hold", {name, "1"});
        ASSERT_TRUE(owner.WaitForLine("READY"));
        owner.Kill();
    }
    ZLockObj lock;
    ASSERT_TRUE(lock.CreateLock(name, false));
    EXPECT_FALSE(lock.IsLocked());
}

// A guard that can never be taken (here a folder stands where its file
// belongs) makes even an endless wait give up at once.
TEST(NamedLockBasics, UnusableGuardFailsInsteadOfWaitingForEver)
{
    const QString name = TestHelper::UniqueName("lock");
    ZLockObj lock;
    ASSERT_TRUE(lock.CreateLock(name, false));
    const QString guard = ZShmGuard::GuardPath(ZLockObj::NativeKeyOf(name));
    QFile::remove(guard);
    ASSERT_TRUE(QDir().mkpath(guard));
    EXPECT_FALSE(lock.Lock(-1));
    EXPECT_FALSE(lock.IsLocked());
    ASSERT_TRUE(QDir().rmdir(guard));
    EXPECT_TRUE(lock.Lock(-1));
    lock.UnLock();
}

// Another user made the segment under our lock's key with a live owner in
// its record: it must neither hold up our lock nor count as one.
TEST(NamedLockProcesses, LockOfAnotherUserUnderOurKeyIsNeverUsed)
{
    const QString name = TestHelper::UniqueName("lock");
    struct {
        qint64 pid;
        quint64 thread;
        qint64 count;
        quint64 start;
    } record {QCoreApplication::applicationPid(), 1, 1, Platform::ProcessStartTime(QCoreApplication::applicationPid())};
    TestHelper::ForeignSegment theirs(ZLockObj::NativeKeyOf(name), 100,
                                      QByteArray(reinterpret_cast<const char*>(&record), sizeof record));
    if (theirs.Result() != 0) {
        ASSERT_EQ(theirs.Result(), TestHelper::OtherUser::kNoUser);
        GTEST_SKIP() << theirs.Why();
    }
    EXPECT_FALSE(ZLockObj::IsExistLock(name));
    ZLockObj lock;
    ASSERT_TRUE(lock.CreateLock(name, true));
    EXPECT_TRUE(lock.IsLocked());
    lock.UnLock();
    EXPECT_FALSE(lock.IsLocked());
}

} // namespace
