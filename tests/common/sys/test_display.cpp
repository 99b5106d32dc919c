/*
 * Checks how displays are ordered, measured, named and watched. Most tests hand descriptions built
 * by Sim to the simulated platform and read the outcome back through ZDisplay and ZSysMac. The
 * simulated set is shared by the whole process: SetSimulated replaces it, and the fixture clears
 * it after each test. ZDisplay::Screens gives a sorted order, while ZSysMac::GetDisplayInfo keeps
 * the system's own, so an index into one must not be used for the other.
 */
#include "common/sys/ZDisplay.h"
#include "common/sys/ZSysMac.h"
#include "platform/sim/SimDisplays.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace D = Platform::Displays;

namespace {

// Only the position is required; size and name have defaults for tests that do not look at them.
Platform::DisplayDesc Sim(int x, int y, int w = 1920, int h = 1080, const QString& name = QString())
{
    Platform::DisplayDesc d;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.name = name;
    return d;
}

// Reduces the list to its names, so that a whole order can be compared at once.
std::vector<std::wstring> Names(const std::vector<DSPDEV>& list)
{
    std::vector<std::wstring> names;
    for (const DSPDEV& d : list)
        names.push_back(d.name);
    return names;
}

} // namespace

// TearDown also runs when an ASSERT has ended a test early, so a layout cannot leak into the next
// one.
class DisplayTest : public ::testing::Test {
protected:
    void TearDown() override { D::ClearSimulated(); }
};

// The orders can be worked out by picking repeatedly: walk the remaining displays in system order
// and change to one whose x or y is smaller than that of the current pick. In "either coordinate"
// the pick goes from A to B for its x and on to C for its y, so C comes first, then B, then A.
// With equal corners nothing is smaller and the earlier display stays.
TEST_F(DisplayTest, ScreenOrderOfLayouts)
{
    struct Case {
        const char* what;
        std::vector<Platform::DisplayDesc> system;   // in the system's order
        std::vector<std::wstring> order;
    };
    const Case cases[] = {
        {"one", {Sim(0, 0, 1920, 1080, "A")}, {L"A"}},
        {"right of main", {Sim(0, 0, 1920, 1080, "A"), Sim(1920, 0, 1920, 1080, "B")}, {L"A", L"B"}},
        {"left of main", {Sim(0, 0, 1920, 1080, "A"), Sim(-1920, 0, 1920, 1080, "B")}, {L"B", L"A"}},
        {"above main", {Sim(0, 0, 1920, 1080, "A"), Sim(0, -1080, 1920, 1080, "B")}, {L"B", L"A"}},
        // C is taken first because its y is smaller than B's, though it lies right.
        {"either coordinate",
         {Sim(0, 0, 1920, 1080, "A"), Sim(-1920, 0, 1920, 1080, "B"), Sim(1920, -1080, 1920, 1080, "C")},
         {L"C", L"B", L"A"}},
        {"equal corners keep system order", {Sim(0, 0, 800, 600, "A"), Sim(0, 0, 1024, 768, "B")},
         {L"A", L"B"}},
        {"row below",
         {Sim(0, 0, 1920, 1080, "A"), Sim(1920, 0, 1920, 1080, "B"), Sim(-1920, 500, 1920, 1080, "C")},
         {L"C", L"A", L"B"}},
    };
    for (const Case& c : cases) {
        D::SetSimulated(c.system);
        EXPECT_EQ(Names(ZDisplay::Screens()), c.order) << c.what;
        EXPECT_EQ(ZDisplay::GetCount(), static_cast<int>(c.order.size())) << c.what;
    }
}

TEST_F(DisplayTest, AtMostTheFirstEightDisplaysCount)
{
    std::vector<Platform::DisplayDesc> system;
    for (int i = 0; i < 8; ++i)
        system.push_back(Sim(i * 100, 0, 100, 100, QString::number(i)));
    // By its position this display would come first. It must be cut off by its place in the
    // system's list, before any sorting.
    system.push_back(Sim(-5000, -5000, 100, 100, "ninth"));
    D::SetSimulated(system);
    const std::vector<DSPDEV> order = ZDisplay::Screens();
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(order.front().name, L"0");
    EXPECT_EQ(order.back().name, L"7");
    // The right and bottom edges are inclusive: the last display starts at 700 and is 100 wide,
    // which gives 799. The ninth does not stretch the rectangle either.
    EXPECT_EQ(ZDisplay::GetAllScreenExternalRect(), ZQX::RECT(0, 0, 799, 99));
}

TEST_F(DisplayTest, GetDspDevChecksTheIndex)
{
    D::SetSimulated({Sim(10, 20, 300, 400, "Only")});
    DSPDEV dev;
    ASSERT_TRUE(ZDisplay::GetDspDev(0, dev));
    EXPECT_EQ(dev.x, 10);
    EXPECT_EQ(dev.y, 20);
    EXPECT_EQ(dev.width, 300);
    EXPECT_EQ(dev.height, 400);
    EXPECT_EQ(dev.name, L"Only");
    EXPECT_EQ(dev.reserved1, 0);
    // One past the end and a negative index are both refused, and the caller's structure must keep
    // what it held.
    for (int index : {1, -1}) {
        DSPDEV untouched;
        untouched.x = 77;
        untouched.name = L"keep";
        EXPECT_FALSE(ZDisplay::GetDspDev(index, untouched));
        EXPECT_EQ(untouched.x, 77);
        EXPECT_EQ(untouched.name, L"keep");
    }
}

// The rectangle grows from the origin, so it contains 0,0 even when no display does. A display at
// 100 with width 50 ends at 100 + 50 - 1 = 149, but left stays 0. One at -300 with width 100 ends
// at -201, so right stays 0.
TEST_F(DisplayTest, AllScreensRectangleEnclosesTheOrigin)
{
    struct Case {
        std::vector<Platform::DisplayDesc> system;
        ZQX::RECT rect;
    };
    const Case cases[] = {
        {{Sim(0, 0, 2560, 1440), Sim(-1920, 0, 1920, 1080)}, ZQX::RECT(-1920, 0, 2559, 1439)},
        {{Sim(100, 100, 50, 50)}, ZQX::RECT(0, 0, 149, 149)},
        {{Sim(-300, -200, 100, 100)}, ZQX::RECT(-300, -200, 0, 0)},
        {{Sim(0, 0, 1920, 1080), Sim(0, -1080, 1280, 1080), Sim(1920, 200, 1000, 2000)},
         ZQX::RECT(0, -1080, 2919, 2199)},
        {{}, ZQX::RECT(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        D::SetSimulated(c.system);
        const ZQX::RECT r = ZDisplay::GetAllScreenExternalRect();
        EXPECT_EQ(r, c.rect) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(DisplayTest, NamesAndDesktopListFollowTheSystemOrder)
{
    // The unnamed display lies to the left, so it is first in Screens() but second in the system's
    // list.
    D::SetSimulated({Sim(0, 0, 1920, 1080, "Main Ünicode"), Sim(-1920, 0, 1920, 1080)});
    const std::vector<DSPDEV> order = ZDisplay::Screens();
    EXPECT_EQ(order[0].name, L"");
    EXPECT_EQ(order[1].name, L"Main Ünicode");
    EXPECT_EQ(ZSysMac::GetDisplayName(1), "Main \xC3\x9Cnicode");

    // Starts with three entries to show that the list is cut to the two displays present.
    std::vector<sDisplayInfo> info(3);
    ZSysMac::GetDisplayInfo(info);
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].name, "Main \xC3\x9Cnicode");
    EXPECT_EQ(info[1].x, -1920);
}

TEST_F(DisplayTest, QtScreensAndPrimaryScreen)
{
    QScreen* qt = QGuiApplication::primaryScreen();
    ASSERT_NE(qt, nullptr);
    const QRect g = qt->geometry();
    sScreenInfo primary = ZDisplay::GetPrimaryScreen();
    EXPECT_TRUE(primary.primary);
    EXPECT_EQ(primary.name, qt->name().toStdWString());
    // The geometry has inclusive edges, hence the - 1, whereas size carries the plain width and
    // height as right and bottom.
    EXPECT_EQ(primary.geometry, ZQX::RECT(g.x(), g.y(), g.x() + g.width() - 1, g.y() + g.height() - 1));
    EXPECT_EQ(primary.size, ZQX::RECT(0, 0, g.width(), g.height()));
    EXPECT_EQ(primary.reserved, ZQX::RECT());
    EXPECT_EQ(ZDisplay::QScreens(), QList<QScreen*>{qt});

    // A simulated set: the display at the origin is the main one; Qt knows
    // no screen at the other corner.
    D::SetSimulated({Sim(-1920, 0, 1920, 1080, "Side"), Sim(0, 0, 2560, 1440, "Main")});
    // "Main" is second in the list, so the primary screen has to be found by its position and not
    // by its index.
    primary = ZDisplay::GetPrimaryScreen();
    EXPECT_EQ(primary.name, L"Main");
    EXPECT_EQ(primary.geometry, ZQX::RECT(0, 0, 2559, 1439));
    // The entries follow Screens(), with null where Qt has no screen at that corner, so callers
    // must expect null pointers. Size plays no part in the match, but Qt's own screen has to lie
    // at the origin.
    EXPECT_EQ(ZDisplay::QScreens(), (QList<QScreen*>{nullptr, qt}));

    D::SetSimulated({});
    EXPECT_FALSE(ZDisplay::GetPrimaryScreen().primary);
    EXPECT_DOUBLE_EQ(ZDisplay::CalcDpi(nullptr), 1.0);
}

TEST_F(DisplayTest, ReconfigurationReachesRegisteredCallback)
{
    // The callback is a plain function, so the counter object travels through the untyped pointer
    // given at registration.
    struct Seen {
        int calls = 0;
        quint32 lastFlags = 0;
        static void Callback(quint32, quint32 flags, void* self)
        {
            auto* s = static_cast<Seen*>(self);
            ++s->calls;
            s->lastFlags = flags;
        }
    } seen;
    // Set before registering, so that the next call is a change from one display to two and is
    // reported once, as an addition.
    D::SetSimulated({Sim(0, 0)});
    ZSysMac::RegisterDisplayChangedCallback(&Seen::Callback, &seen);
    D::SetSimulated({Sim(0, 0), Sim(1920, 0)});
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.lastFlags, static_cast<quint32>(D::kDisplayAdded));
    // Removal takes the same function and pointer as registration. It has to happen inside the
    // test: seen is a local, and a change reported later would write to an object that is gone.
    ZSysMac::RemoveDisplayChangedCallback(&Seen::Callback, &seen);
    D::SetSimulated({Sim(0, 0)});
    EXPECT_EQ(seen.calls, 1);
}

// CompareDSPDEV means "not greater": it is true for equal names as well, unlike the strict order
// that std::sort requires. A prefix comes before the longer name.
TEST(DisplayCompare, NameOrder)
{
    DSPDEV a, b;
    const std::pair<std::wstring, std::wstring> notGreater[] = {{L"A", L"B"}, {L"A", L"A"}, {L"Ab", L"Abc"}, {L"", L"x"}};
    for (const auto& p : notGreater) {
        a.name = p.first;
        b.name = p.second;
        EXPECT_TRUE(CompareDSPDEV(a, b));
        // With equal names the reversed call is true too, so only different names are checked both
        // ways.
        if (p.first != p.second) {
            EXPECT_FALSE(CompareDSPDEV(b, a));
        }
    }
    EXPECT_EQ(min(-3, 2), -3);
    EXPECT_EQ(max(-3, 2), 2);
}
