/*
 * Exercises a simulated world of processes and their windows, listed from front to back. Tests add
 * or raise entries, keep the returned ids and compare them with the lists read back. The world is
 * shared by the whole process and with other processes using the same temporary folder, so the
 * fixture resets it both before and after each test; leftovers would change the order and the
 * counts.
 */
#include "platform/sim/SimWindows.h"
#include "tests/support/TestHelper.h"

#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace W = Platform::Windows;

class PlatformWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { W::Reset(); }
    void TearDown() override { W::Reset(); }
    // Keeps the order of the list, so a comparison checks stacking as well as content. With true,
    // windows that are off screen are left out.
    static std::vector<quint32> Ids(bool onScreenOnly)
    {
        std::vector<quint32> ids;
        for (const Platform::SimWindow& w : W::List(onScreenOnly))
            ids.push_back(w.windowId);
        return ids;
    }
};

TEST_F(PlatformWindowsTest, NewWindowsComeInFrontAndRaiseReorders)
{
    const qint32 a = W::AddProcess("/Applications/A.app/Contents/MacOS/A");
    const qint32 b = W::AddProcess("/Applications/B.app/Contents/MacOS/B");
    EXPECT_GE(a, W::kFirstSimulatedPid);
    const quint32 w1 = W::AddWindow(a);
    // Created off screen: it takes its place in the full order but is missing from the on-screen
    // list.
    const quint32 w2 = W::AddWindow(b, 3, false);
    const quint32 w3 = W::AddWindow(a);
    EXPECT_EQ(Ids(false), (std::vector<quint32>{w3, w2, w1}));
    EXPECT_EQ(Ids(true), (std::vector<quint32>{w3, w1}));
    EXPECT_TRUE(W::RaiseWindow(w1));
    EXPECT_EQ(Ids(false), (std::vector<quint32>{w1, w3, w2}));
    // A window needs a known process; 0 is the answer for none, so it is not a valid window id.
    EXPECT_EQ(W::AddWindow(999), 0u);
    EXPECT_FALSE(W::RaiseWindow(12345));
}

TEST_F(PlatformWindowsTest, RemovingAProcessRemovesItsWindowsAndPath)
{
    const qint32 a = W::AddProcess("/x/A");
    const qint32 b = W::AddProcess("/x/B");
    W::AddWindow(a);
    const quint32 wb = W::AddWindow(b);
    EXPECT_TRUE(W::RemoveProcess(a));
    EXPECT_FALSE(W::RemoveProcess(a));
    EXPECT_EQ(Ids(false), (std::vector<quint32>{wb}));
    // Starts as the opposite of what is expected, which shows that the call writes it.
    bool known = true;
    EXPECT_TRUE(W::SimulatedProcessPath(a, &known).isEmpty());
    EXPECT_FALSE(known);
    EXPECT_EQ(W::SimulatedProcessPath(b, &known), "/x/B");
    EXPECT_TRUE(known);
}

TEST_F(PlatformWindowsTest, FrontApplicationReusesItsProcessAndWindow)
{
    const QString path = "/Applications/Paint Pro.app/Contents/MacOS/Paint Pro";
    const qint32 pid = W::SetFrontApplication(path);
    const qint32 other = W::SetFrontApplication("/Applications/B.app/Contents/MacOS/B");
    EXPECT_NE(pid, other);
    EXPECT_EQ(W::SetFrontApplication(path), pid);
    const std::vector<Platform::SimWindow> list = W::List(true);
    // Three calls but two windows: the repeated path raised its old window and did not add
    // another.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ownerPid, pid);
    EXPECT_EQ(list[0].layer, 0);

    // A process whose only window is off screen gets a new normal one in front.
    W::SetWindowOnScreen(list[0].windowId, false);
    EXPECT_EQ(W::SetFrontApplication(path), pid);
    // The two earlier windows, one of them now hidden, plus the new one.
    EXPECT_EQ(W::List(false).size(), 3u);
    EXPECT_EQ(W::List(true).front().ownerPid, pid);
}

TEST_F(PlatformWindowsTest, RemoveByPathAndNameMatchExactly)
{
    W::AddProcess("/a/Tool");
    W::AddProcess("/a/Tool");
    W::AddProcess("/b/Tool");
    W::AddProcess("/b/Toolbox");
    // Two processes may run from one path, and one call removes both. The process at /b/Tool has
    // the same file name but stays, as the last check shows.
    EXPECT_EQ(W::RemoveProcessesByPath("/a/Tool"), 2);
    EXPECT_EQ(W::RemoveProcessesByPath("/a/Tool"), 0);
    EXPECT_EQ(W::RemoveProcessesMatching([](const QString& p) { return p.endsWith("box"); }), 1);
    EXPECT_EQ(W::RemoveProcessesByPath("/b/Tool"), 1);
}

TEST_F(PlatformWindowsTest, SettersAndReadersOnDifferentThreads)
{
    std::unique_ptr<QThread> worker(QThread::create([] {
        for (int i = 0; i < 500; ++i) {
            // Only seven different paths occur and each reuses its process and window, hence the
            // bound of seven windows at the end.
            const qint32 pid = W::SetFrontApplication(QString("/x/App%1").arg(i % 7));
            if (i % 3 == 0)
                W::RemoveProcess(pid);
        }
    }));
    worker->start();
    size_t seen = 0;
    QDeadlineTimer limit(10000);
    while (!worker->isFinished() && !limit.hasExpired()) {
        // The worker may remove a process between the two calls, so an empty path is normal here
        // and the sum is not checked.
        for (const Platform::SimWindow& w : W::List(true))
            seen += W::SimulatedProcessPath(w.ownerPid).size() > 0 ? 1 : 0;
    }
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_LE(W::List(false).size(), 7u);
}

// Processes that share a temporary folder share one world, as the two
// programs and tabletsim (through the driver) do: what one brings to the
// front the other sees there, either way round.
TEST_F(PlatformWindowsTest, WorldIsSharedWithTheProcessesOfTheTemporaryFolder)
{
    const QString paint = "/Applications/Paint.app/Contents/MacOS/Paint";
    TestHelper::Process setter("windows_front", {paint});
    ASSERT_TRUE(setter.Started());
    ASSERT_EQ(setter.WaitExit(), 0);
    const QStringList seenThere = setter.Lines().value(0).split(' ');
    // This works because the path holds no blank: the line splits into exactly the pid and the
    // path.
    ASSERT_EQ(seenThere.size(), 2);
    const qint32 pid = seenThere[0].toInt();
    EXPECT_EQ(seenThere[1], paint);
    ASSERT_FALSE(W::List(true).empty());
    EXPECT_EQ(W::List(true).front().ownerPid, pid);
    EXPECT_EQ(W::SimulatedProcessPath(pid), paint);
    // The simulated process outlives the helper program that created it.
    EXPECT_EQ(W::ProcessIds(), std::vector<qint32>{pid});

    const QString sketch = "/Applications/Sketch.app/Contents/MacOS/Sketch";
    const qint32 front = W::SetFrontApplication(sketch);
    // Pids handed out by different programs must not collide within the shared world.
    EXPECT_NE(front, pid);
    TestHelper::Process reader("windows_front", {});
    ASSERT_EQ(reader.WaitExit(), 0);
    EXPECT_EQ(reader.Lines().value(0), QStringLiteral("%1 %2").arg(front).arg(sketch));
}
