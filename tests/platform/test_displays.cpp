/*
 * Drives a simulated display set through its text form, the in-process setter, an environment
 * variable read by a child process, and a second thread. Expected displays are built with Disp and
 * compared whole. The set and the list of callbacks are global, so the fixture clears the set
 * after each of its tests, and a test takes its callbacks out before the objects they write to go
 * out of scope.
 */
#include "platform/sim/SimDisplays.h"

#include "tests/support/TestHelper.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <memory>
#include <gtest/gtest.h>

namespace D = Platform::Displays;
using Platform::DisplayDesc;

namespace {

// An id of 0 leaves the numbering to the display code: further down, the first display given
// without an id comes back as 1, while an explicit 7 stays 7.
DisplayDesc Disp(int x, int y, int w, int h, const QString& name = QString(), quint32 id = 0)
{
    DisplayDesc d;
    d.id = id;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.name = name;
    return d;
}

// The callback is a plain function with a void pointer, so the object travels as that pointer and
// must outlive its registration. Calls are kept in the order they arrive.
struct Recorder {
    std::vector<std::pair<quint32, quint32>> calls;
    static void Callback(quint32 id, quint32 flags, void* self)
    {
        static_cast<Recorder*>(self)->calls.emplace_back(id, flags);
    }
};

} // namespace

class PlatformDisplaysTest : public ::testing::Test {
protected:
    void TearDown() override { D::ClearSimulated(); }
};

TEST(PlatformDisplaySpec, ParsesEntriesAndRejectsMalformedOnes)
{
    struct Case {
        const char* text;
        bool ok;
        std::vector<DisplayDesc> expected;
    };
    // The name is all that follows the fourth comma, so "Left, wide" keeps its own comma. Ids
    // count from 1 in text order, and one bad entry refuses the whole text.
    const Case cases[] = {
        {"0,0,1920,1080", true, {Disp(0, 0, 1920, 1080, "", 1)}},
        {" -1920, 0 ,1920,1080,Left, wide ; 0,0,2560,1440,Main;", true,
         {Disp(-1920, 0, 1920, 1080, "Left, wide", 1), Disp(0, 0, 2560, 1440, "Main", 2)}},
        {"", false, {}},
        {";", false, {}},
        {"0,0,1920", false, {}},
        {"0,0,0,1080", false, {}},
        {"0,0,1920,-5", false, {}},
        {"0,x,1920,1080", false, {}},
        {"0,0,1920,1080;junk", false, {}},
    };
    for (const Case& c : cases) {
        // Starts with a dummy entry, so the comparison also shows that a success replaces the list
        // and a failure empties it.
        std::vector<DisplayDesc> out{Disp(1, 1, 1, 1)};
        EXPECT_EQ(D::ParseSpec(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST_F(PlatformDisplaysTest, QtScreensUnlessASetIsSimulated)
{
    ASSERT_FALSE(D::IsSimulated());
    const std::vector<DisplayDesc> qt = D::Active();
    ASSERT_EQ(qt.size(), static_cast<size_t>(QGuiApplication::screens().size()));
    // The primary screen has to come first in the list.
    EXPECT_EQ(qt[0].width, QGuiApplication::primaryScreen()->geometry().width());

    D::SetSimulated({Disp(0, 0, 1920, 1080, "A"), Disp(1920, 0, 1280, 1024, "B", 7)});
    EXPECT_TRUE(D::IsSimulated());
    const std::vector<DisplayDesc> sim = D::Active();
    ASSERT_EQ(sim.size(), 2u);
    EXPECT_EQ(sim[0].id, 1u);
    EXPECT_EQ(sim[1].id, 7u);
    EXPECT_EQ(D::NameOf(7), "B");
    EXPECT_TRUE(D::NameOf(99).isEmpty());

    D::ClearSimulated();
    EXPECT_EQ(D::Active(), qt);
}

TEST_F(PlatformDisplaysTest, ChangesReachRegisteredCallbacksOnly)
{
    Recorder rec, gone;
    // Set before any callback is registered, so these two displays are not reported as added.
    D::SetSimulated({Disp(0, 0, 100, 100, "A", 1), Disp(100, 0, 100, 100, "B", 2)});
    ASSERT_TRUE(D::RegisterChangeCallback(&Recorder::Callback, &rec));
    // Function and pointer together identify a registration: the same pair is refused, the same
    // function with another pointer is not.
    EXPECT_FALSE(D::RegisterChangeCallback(&Recorder::Callback, &rec));
    ASSERT_TRUE(D::RegisterChangeCallback(&Recorder::Callback, &gone));
    EXPECT_TRUE(D::RemoveChangeCallback(&Recorder::Callback, &gone));
    EXPECT_FALSE(D::RemoveChangeCallback(&Recorder::Callback, &gone));

    // Display 2 goes from 100,0 at 100x100 to 0,100 at 100x50, which gives one call with both
    // flags, not two calls.
    D::SetSimulated({Disp(0, 0, 100, 100, "A", 1), Disp(0, 100, 100, 50, "B", 2),
                     Disp(0, 0, 10, 10, "C", 3)});
    D::SetSimulated({Disp(0, 0, 100, 100, "A2", 1), Disp(0, 0, 10, 10, "C", 3)});
    // The same set again must add no call.
    D::SetSimulated({Disp(0, 0, 100, 100, "A2", 1), Disp(0, 0, 10, 10, "C", 3)});
    const std::vector<std::pair<quint32, quint32>> expected{
        {2, D::kDisplayMoved | D::kDisplayResized},
        {3, D::kDisplayAdded},
        {1, D::kDisplayRenamed},
        {2, D::kDisplayRemoved},
    };
    EXPECT_EQ(rec.calls, expected);
    EXPECT_TRUE(gone.calls.empty());
    EXPECT_TRUE(D::RemoveChangeCallback(&Recorder::Callback, &rec));
}

TEST(PlatformDisplayEnv, AnotherProcessSeesTheConfiguredSet)
{
    // The child gets its environment when it starts; the variable is then removed so that later
    // tests in this process do not see it.
    qputenv(D::kEnvVar, "-1920,0,1920,1080,Side;0,0,2560,1440");
    TestHelper::Process helper("print_displays", {});
    qunsetenv(D::kEnvVar);
    ASSERT_EQ(helper.WaitExit(), 0);
    EXPECT_EQ(helper.Lines(), (QStringList{"1 -1920 0 1920 1080 Side", "2 0 0 2560 1440 "}));
}

TEST_F(PlatformDisplaysTest, ChangesFromAnotherThreadArriveOnTheMainThread)
{
    struct Seen {
        int calls = 0;
        bool onMain = true;
        static void Callback(quint32, quint32, void* self)
        {
            auto* s = static_cast<Seen*>(self);
            ++s->calls;
            s->onMain = s->onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        }
    } seen;
    D::SetSimulated({Disp(0, 0, 100, 100)});
    ASSERT_TRUE(D::RegisterChangeCallback(&Seen::Callback, &seen));
    std::unique_ptr<QThread> worker(QThread::create([] {
        // The widths run from 101 to 150, so each set differs from the one before in exactly one
        // display and gives exactly one call.
        for (int i = 1; i <= 50; ++i)
            D::SetSimulated({Disp(0, 0, 100, 100), Disp(100, 0, 100 + i, 100)});
    }));
    worker->start();
    for (int i = 0; i < 200; ++i)
        (void)D::Active();
    ASSERT_TRUE(worker->wait(10000));
    // Waiting for the worker does not run this thread's event loop, so calls still queued for it
    // are delivered here, before they are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.calls, 50);   // one added, then 49 resized
    EXPECT_TRUE(seen.onMain);
    D::RemoveChangeCallback(&Seen::Callback, &seen);
}
