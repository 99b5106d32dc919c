// Building blocks of our named shared memory: the file lock that guards a
// segment, the segment itself, and what tells a process from a later one
// with the same id.
#include "platform/PrivateFolder.h"
#include "platform/ProcessIdentity.h"
#include "platform/ZFileLock.h"
#include "platform/ZShmSegment.h"
#include "tests/support/EnvScope.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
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

// A lock file that is not ours is refused at once, and so is one that
// cannot be made at all: waiting would never end in either case.
TEST(FileLock, FilesItCannotUseAreRefusedAtOnce)
{
    // Where another user can reach it: the test's own folders are private.
    QTemporaryDir dir(QStringLiteral("/tmp/pellan-lock-test-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    const QString shared = dir.filePath("shared");   // like the system's temporary folder
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QByteArray theirs = QFile::encodeName(shared + "/their.guard");
    TestHelper::OtherUser other([path = theirs.constData()] {
        const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL, 0600);
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;   // held until the end
    });
    struct Case { const char* label; QString path; bool needsOtherUser; };
    const Case cases[] = {
        {"another user's, held", shared + "/their.guard", true},
        {"name too long", dir.filePath(QString(300, 'g') + ".guard"), false},
        {"folder missing", dir.filePath("none/x.guard"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsOtherUser && other.Result() != 0) {
            ASSERT_EQ(other.Result(), TestHelper::OtherUser::kNoUser) << "the other user's lock was not made";
            std::printf("skipped: %s\n", other.Why().c_str());
            continue;
        }
        ZFileLock lock(c.path);
        EXPECT_FALSE(lock.Lock(60000));
        EXPECT_FALSE(lock.Error().isEmpty());
        EXPECT_FALSE(lock.IsHeld());
    }
}

namespace {

using TestHelper::EnvScope;

unsigned ModeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(KeyFolder, PrivateToTheUserAndChosenInOrder)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    const QString runtime = base + "/run";
    const QString openRuntime = base + "/open-run";
    const QString wide = base + "/wide";
    const QString mine = base + "/mine";
    const QString home = base + "/home";
    const QString openHome = base + "/open-home";
    for (const QString& folder : {runtime, openRuntime, wide, mine, home, openHome})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(openRuntime).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(wide).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(openHome).constData(), 0775), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(runtime).constData(), QFile::encodeName(base + "/link").constData()), 0);
    struct Case {
        const char* label;
        QByteArray given;
        QByteArray xdgRuntime;
        QString home;
        QString folder;
        const char* why = "";   // of a refusal
    };
    const Case cases[] = {
        {"given, made", QFile::encodeName(base + "/given"), QByteArray(), home, base + "/given"},
        {"given, private", QFile::encodeName(runtime), QByteArray(), home, runtime},
        // A folder of the user's is left as it is, never narrowed.
        {"given, open to all", QFile::encodeName(wide), QByteArray(), home, QString(), "others may enter it (mode 0777)"},
        {"given, the user's own 0755", QFile::encodeName(mine), QByteArray(), home, QString(),
         "others may enter it (mode 0755)"},
        {"given, a link", QFile::encodeName(base + "/link"), QByteArray(), home, QString(), "a link has its name"},
        // Programs started in other working folders would not meet.
        {"given, relative", "given", QFile::encodeName(runtime), home, QString()},
        {"runtime folder", QByteArray(), QFile::encodeName(runtime), home, runtime + "/pellan"},
        {"runtime folder open to others", QByteArray(), QFile::encodeName(openRuntime), home,
         home + "/.pellan-run"},
        {"relative runtime folder", QByteArray(), "run", home, home + "/.pellan-run"},
        {"no runtime folder", QByteArray(), QByteArray(), home, home + "/.pellan-run"},
        // Nothing in a folder where another user could take the name first.
        {"no runtime folder, a home others may write to", QByteArray(), QByteArray(), openHome, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EnvScope env;
        env.Set("PELLAN_IPC_DIR", c.given);
        env.Set("XDG_RUNTIME_DIR", c.xdgRuntime);
        env.Set("HOME", QFile::encodeName(c.home));
        EXPECT_EQ(ZShmSegment::KeyFolder(), c.folder);
        QString why;
        EXPECT_EQ(Platform::PrivateFolder(&why), c.folder);
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        if (c.folder.isEmpty()) {
            EXPECT_TRUE(ZShmSegment::NativeKeyOf("x").isEmpty());
            continue;
        }
        EXPECT_EQ(ModeOf(c.folder), 0700u);
        EXPECT_EQ(QFileInfo(ZShmSegment::NativeKeyOf("x")).path(), c.folder);
    }
    EXPECT_EQ(ModeOf(wide), 0777u);
    EXPECT_EQ(ModeOf(mine), 0755u);
    EXPECT_EQ(ModeOf(openRuntime), 0755u);
}

// The folders of another user in shared places: the one of the temporary
// folder that an earlier rule chose is of no concern.
TEST(KeyFolder, AFolderAnotherUserMadeFirstIsNeverInTheWay)
{
    QTemporaryDir shared(QStringLiteral("/tmp/pellan-shared-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QByteArray taken = QFile::encodeName(shared.path() + "/pellan-" + QString::number(::geteuid()));
    const QByteArray takenSim = QFile::encodeName(shared.path() + "/pellan-sim-" + QString::number(::geteuid()));
    TestHelper::OtherUser other(
        [a = taken.constData(), b = takenSim.constData()] {
            return ::mkdir(a, 0777) == 0 && ::mkdir(b, 0777) == 0 ? 0 : 1;
        },
        [a = taken.constData(), b = takenSim.constData()] {
            ::rmdir(a);
            ::rmdir(b);
        });
    if (other.Result() == TestHelper::OtherUser::kNoUser)
        GTEST_SKIP() << other.Why();
    ASSERT_EQ(other.Result(), 0);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EnvScope env;
    env.Set("PELLAN_IPC_DIR", QByteArray());
    env.Set("XDG_RUNTIME_DIR", QByteArray());
    env.Set("TMPDIR", QFile::encodeName(shared.path()));
    env.Set("HOME", QFile::encodeName(home.path()));
    ASSERT_EQ(QDir::tempPath(), shared.path());
    EXPECT_EQ(ZShmSegment::KeyFolder(), home.path() + "/.pellan-run");
    EXPECT_EQ(Platform::PrivateFolder(QStringLiteral("sim")), home.path() + "/.pellan-run/sim");
    ZShmSegment segment(ZShmSegment::NativeKeyOf(TestHelper::UniqueName("Mine")));
    ASSERT_TRUE(segment.Create(8)) << segment.ErrorString().toStdString();
}

TEST(KeyFolder, NoneWhenItIsAnotherUsersAndNoneForAnotherUser)
{
    TestHelper::OtherUser probe([] { return 0; });
    if (probe.Result() != 0)
        GTEST_SKIP() << probe.Why();
    // Another user's folder is never used.
    QTemporaryDir dir;
    const QString theirs = dir.filePath("theirs");
    ASSERT_TRUE(QDir().mkpath(theirs));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), probe.Uid(), gid_t(-1)), 0);
    {
        EnvScope env;
        env.Set("PELLAN_IPC_DIR", QFile::encodeName(theirs));
        EXPECT_TRUE(ZShmSegment::KeyFolder().isEmpty());
        ZShmSegment segment(ZShmSegment::NativeKeyOf("x"));
        EXPECT_FALSE(segment.Create(8));
    }
    // Another user can neither make nor open a file in ours.
    const QByteArray guard = QFile::encodeName(ZShmSegment::KeyFolder() + "/theirs.guard");
    QFile(QFile::decodeName(guard)).open(QIODevice::WriteOnly);
    const QByteArray fresh = QFile::encodeName(ZShmSegment::KeyFolder() + "/fresh.guard");
    TestHelper::OtherUser other([g = guard.constData(), f = fresh.constData()] {
        const bool opened = ::open(g, O_RDWR) >= 0;
        const bool made = ::open(f, O_RDWR | O_CREAT, 0600) >= 0;
        return opened || made ? 1 : 0;
    });
    EXPECT_EQ(other.Result(), 0) << "the other user got into the folder";
    QFile::remove(QFile::decodeName(guard));
}

// A segment made by another user under the key of one of ours (a guessed key:
// ftok keeps only part of the key file's inode) is never attached; ours is
// made beside it under a key of its own, and peers find ours.
TEST(ShmSegment, ASegmentOfAnotherUserUnderOurKeyIsNeverUsed)
{
    const QString nativeKey = ZShmSegment::NativeKeyOf(TestHelper::UniqueName("Theirs"));
    TestHelper::ForeignSegment theirs(nativeKey, 64, "theirs");
    if (theirs.Result() != 0) {
        ASSERT_EQ(theirs.Result(), TestHelper::OtherUser::kNoUser);
        GTEST_SKIP() << theirs.Why();
    }
    ZShmSegment probe(nativeKey);
    EXPECT_FALSE(probe.Attach());
    EXPECT_FALSE(probe.Exists());

    ZShmSegment ours(nativeKey);
    ASSERT_TRUE(ours.Create(64)) << ours.ErrorString().toStdString();
    EXPECT_FALSE(ours.AlreadyExists());
    ours.Data()[0] = 7;
    ZShmSegment peer(nativeKey);
    ASSERT_TRUE(peer.Attach());
    EXPECT_EQ(peer.Data()[0], 7);
    EXPECT_EQ(peer.AttachCount(), 2u);
    EXPECT_EQ(theirs.Bytes(6), QByteArray("theirs"));
    peer.Detach();
    ours.Detach();
    EXPECT_FALSE(QFile::exists(nativeKey));
}

TEST(ShmSegment, NamesOfLongKeysFitAndStayApart)
{
    const QString a = QString(1000, 'a');
    const QString b = QString(999, 'a') + 'b';
    const QString nativeA = ZShmSegment::NativeKeyOf(a);
    EXPECT_NE(nativeA, ZShmSegment::NativeKeyOf(b));
    EXPECT_LE(QFileInfo(nativeA + ".guard").fileName().size(), 128);
    ZShmSegment segment(nativeA);
    ASSERT_TRUE(segment.Create(8)) << segment.ErrorString().toStdString();
    segment.Detach();
}

TEST(ShmSegment, MeetsQSharedMemoryUnderTheSameKey)
{
    const QString key = TestHelper::UniqueName("Segment");
    QSharedMemory qt(key);
    const QString nativeKey = ZShmSegment::NativeKeyOf(key);
    // Qt's file name, in the user's private folder.
    EXPECT_EQ(QFileInfo(nativeKey).fileName(), QFileInfo(qt.nativeKey()).fileName());
    EXPECT_EQ(QFileInfo(nativeKey).path(), ZShmSegment::KeyFolder());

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

// A watch compares the start time once, when it is made: it answers for the
// process it was made for while that runs, not once it has ended (a zombie
// nobody waited for yet included), and never for another start time.
TEST(ProcessIdentity, AWatchAnswersForTheProcessItWasMadeFor)
{
    const qint64 self = QCoreApplication::applicationPid();
    const quint64 start = Platform::ProcessStartTime(self);
    EXPECT_TRUE(Platform::ProcessWatch(self, start).IsRunning());
    EXPECT_FALSE(Platform::ProcessWatch(self, start + 1).IsRunning());
    EXPECT_FALSE(Platform::ProcessWatch(0, start).IsRunning());
    EXPECT_FALSE(Platform::ProcessWatch(self, 0).IsRunning());
    EXPECT_FALSE(Platform::ProcessWatch().IsRunning());

    // A child that ends when the pipe closes, and is waited for only later.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        ::close(go[1]);
        while (::read(go[0], &c, 1) < 0) {
        }
        ::_exit(0);
    }
    ::close(go[0]);
    Platform::ProcessWatch watch(child, Platform::ProcessStartTime(child));
    EXPECT_TRUE(watch.IsRunning());
    Platform::ProcessWatch moved(std::move(watch));
    EXPECT_TRUE(moved.IsRunning());
    ::close(go[1]);
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return Platform::ProcessStartTime(child) == 0; }));
    EXPECT_FALSE(moved.IsRunning()) << "a zombie";
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(moved.IsRunning()) << "waited for";
}
