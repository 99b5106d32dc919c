// Building blocks of our named shared memory: the file lock that guards a
// segment, the segment itself, and what tells a process from a later one
// with the same id.
#include "platform/ProcessIdentity.h"
#include "platform/ZFileLock.h"
#include "platform/ZShmSegment.h"
#include "tests/support/TestHelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

TEST(FileLock, ExcludesOtherHoldersInTheSameProcess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.guard");
    ZFileLock first(path), second(path);
    ASSERT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());
    EXPECT_FALSE(second.Lock(20));   // gives up after its limit
    first.Unlock();
    EXPECT_TRUE(second.TryLock());
}

TEST(FileLock, RemovingTheFileNeverLetsTwoHoldersIn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.guard");
    std::atomic<int> inside {0};
    std::atomic<bool> overlap {false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                ZFileLock lock(path);
                if (!lock.Lock(5000))
                    continue;
                if (++inside != 1)
                    overlap = true;
                --inside;
                lock.Unlock((i + t) % 2 == 0);   // every other holder removes the file
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlap);
}

TEST(ShmSegment, MeetsQSharedMemoryUnderTheSameKey)
{
    const QString key = TestHelper::UniqueName("Segment");
    QSharedMemory qt(key);
    const QString nativeKey = ZShmSegment::NativeKeyOf(key);
    EXPECT_EQ(nativeKey, qt.nativeKey());

    ZShmSegment made(nativeKey);
    ASSERT_TRUE(made.Create(64));
    made.Data()[3] = 42;
    ZShmSegment second(nativeKey);
    EXPECT_FALSE(second.Create(64));
    EXPECT_TRUE(second.AlreadyExists());
    ASSERT_TRUE(second.Attach());
    EXPECT_EQ(second.Data()[3], 42);
    EXPECT_EQ(second.Size(), 64);
    EXPECT_EQ(second.AttachCount(), 2u);

    QSharedMemory peer;
    peer.setNativeKey(nativeKey);
    ASSERT_TRUE(peer.attach());
    EXPECT_EQ(static_cast<const char*>(peer.constData())[3], 42);
    peer.detach();

    second.Detach();
    EXPECT_TRUE(made.Exists());
    made.Detach();   // the last one removes segment and key file
    EXPECT_FALSE(made.Exists());
    EXPECT_FALSE(QFile::exists(nativeKey));
    EXPECT_FALSE(second.Attach());
}

namespace {
ino_t InodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

// A key keeps only part of its file's inode, so a new key file can meet the
// segment of another one: left by a process that died after its key file
// was removed (taken over), or live under another key file (never touched:
// the new segment gets a key file with another inode).
TEST(ShmSegment, SegmentUnderTheKeyOfANewKeyFile)
{
    for (const bool inUse : {false, true}) {
        SCOPED_TRACE(inUse ? "in use" : "stale");
        const QString nativeKey = ZShmSegment::NativeKeyOf(TestHelper::UniqueName("Orphan"));
        QFile(nativeKey).open(QIODevice::WriteOnly);
        const ino_t inode = InodeOf(nativeKey);
        const key_t key = ::ftok(QFile::encodeName(nativeKey).constData(), 'Q');
        const int other = ::shmget(key, 16, 0600 | IPC_CREAT | IPC_EXCL);
        ASSERT_NE(other, -1);
        void* data = ::shmat(other, nullptr, 0);
        ASSERT_NE(data, reinterpret_cast<void*>(-1));
        if (!inUse)
            ::shmdt(data);   // as if its owner had died
        QFile::remove(nativeKey);

        ZShmSegment fresh(nativeKey);
        EXPECT_TRUE(fresh.Create(64)) << fresh.ErrorString().toStdString();
        EXPECT_EQ(fresh.Size(), 64);
        shmid_ds ds {};
        const bool otherLives = ::shmctl(other, IPC_STAT, &ds) == 0;
        if (inUse) {
            EXPECT_TRUE(otherLives);
            EXPECT_NE(::ftok(QFile::encodeName(nativeKey).constData(), 'Q'), key);
            ZShmSegment peer(nativeKey);   // a peer finds the new segment
            ASSERT_TRUE(peer.Attach());
            EXPECT_EQ(peer.Size(), 64);
            ::shmdt(data);
        } else if (InodeOf(nativeKey) == inode) {
            EXPECT_FALSE(otherLives);   // taken over
        }
        if (otherLives)
            ::shmctl(other, IPC_RMID, nullptr);
        fresh.Detach();
        EXPECT_FALSE(QFile::exists(nativeKey));
    }
}

TEST(ProcessIdentity, StartTimeTellsALiveProcessFromAnEndedOne)
{
    const qint64 self = QCoreApplication::applicationPid();
    const quint64 start = Platform::ProcessStartTime(self);
    EXPECT_NE(start, 0u);
    EXPECT_EQ(Platform::ProcessStartTime(self), start);

    TestHelper::Process child("idle", {});
    ASSERT_TRUE(child.WaitForLine("READY"));
    const qint64 pid = child.Pid();
    const quint64 childStart = Platform::ProcessStartTime(pid);
    EXPECT_NE(childStart, 0u);
    EXPECT_GE(childStart, start);
    child.Kill();
    EXPECT_EQ(Platform::ProcessStartTime(pid), 0u);

    for (const qint64 none : {qint64(0), qint64(-1)})
        EXPECT_EQ(Platform::ProcessStartTime(none), 0u) << none;
}
