// The pen translation's helpers that nothing in the driver calls: the idle
// filter as a test, the screen point of a fraction point and the pointer
// placed there, a plain mouse event for a pen sample, the applications that
// want the pointer placed, a proximity event, and the list of applications
// without Windows Ink.
#include "driver/translate/ITabletEvent.h"
#include "driver/translate/ZTranslateContext.h"
#include "driver/translate/ZTranslateTabletEvent.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZPlatClock.h"
#include "tests/driver/TranslateFixture.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using namespace Drv;
using namespace DriverTest;

namespace {

// With this work area a fraction point (fx, fy) lands on the screen at 1920 + fx * 1920 across and
// fy * 1080 down. The expected points in the tests below follow from that.
class PenHelpers : public TranslateTest {
protected:
    // Work area: the right half of the tablet; display 1 (the right one, at
    // x 1920) is the screen.
    void SetUp() override
    {
        TranslateTest::SetUp();
        // The text starts with a comma because it continues a list of settings; it is not a
        // document of its own.
        Load(R"(, "AreaModel": 2, "Left": 0.5, "Top": 0, "Right": 1, "Bottom": 1)");
    }
    ZTranslateContext& C() { return m_tablet->Context(); }
};

// Reads a field with -999 as the answer for one that was not set, so that an unset field can be
// told from one set to 0.
double F(const sPostedEvent& r, emEvField f) { return r.event.Field(f, -999); }

} // namespace

// The conversion is checked twice: against fixed points, and against the place where a real pen
// sample ends up, so the helper and the pen's own path cannot drift apart unnoticed.
TEST_F(PenHelpers, AFractionPointLiesWhereThePensPointerEventsGoAndPostsNothing)
{
    // For example (0.5, 0.25) gives 1920 + 960 = 2880 and 0.25 * 1080 = 270.
    const struct {
        QPointF fractions;
        QPointF screen;
    } cases[] = {
        {{0, 0}, {1920, 0}},
        {{1, 1}, {3840, 1080}},
        {{0.5, 0.25}, {2880, 270}},
        {{0.5, 0.5}, {2880, 540}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZTranslateTabletEvent::PtFromTabletToPrimaryScreen(C(), c.fractions), c.screen) << c.fractions.x();
    EXPECT_TRUE(Take().isEmpty());

    // The middle of the work area: the pen's pointer event goes to the same point.
    sPtFromTablet s;
    // 750 is halfway between 500 and 1000, the right half of the tablet's width, and 400 is half
    // of its height, which gives the fractions (0.5, 0.5).
    s.x = 750;
    s.y = 400;
    ZTranslateTabletEvent::OnMove(C(), s);
    const QVector<sPostedEvent> ev = Take();
    ASSERT_FALSE(ev.isEmpty());
    EXPECT_EQ(ev.back().event.Type(), EvMoved);
    EXPECT_EQ(ev.back().event.Location(),
              ZTranslateTabletEvent::PtFromTabletToPrimaryScreen(C(), QPointF(0.5, 0.5)));
}

// The second counts from the first sample that repeats the point, not from the move. In the second
// group the repeat comes 2000 ms after the move and is still valid; only the next one, another
// 2000 ms later, is refused. A pressing pen is not held to the limit, even after 5000 ms.
TEST_F(PenHelpers, APenHoveringStillIsValidForASecondAndBecomesTheLastSampleEachTime)
{
    // Each sample after `ms` on the program's clock, and whether it is valid.
    const struct {
        int ms;
        int x, y, pressure;
        bool valid;
    } samples[] = {
        {0, 500, 400, 0, true},      // moved
        {0, 500, 400, 0, true},      // still: the second starts
        {1000, 500, 400, 0, true},   // a second exactly
        {1, 500, 400, 0, false},     // more than a second
        {500, 500, 400, 0, false},
        {0, 501, 400, 0, true},      // moved again
        {2000, 501, 400, 0, true},
        {2000, 501, 400, 0, false},
        {0, 501, 400, 300, true},    // pressing
        {5000, 501, 400, 300, true},
    };
    for (size_t i = 0; i < std::size(samples); ++i) {
        const auto& r = samples[i];
        // Time passes by moving the clock, not by sleeping, so exactly 1000 ms (valid) and 1001 ms
        // (not valid) can be told apart.
        ZPlatClock::Advance(r.ms);
        sPtFromTablet s;
        s.x = r.x;
        s.y = r.y;
        s.pressure = r.pressure;
        EXPECT_EQ(ZTranslateTabletEvent::IsValidPoint(C(), s), r.valid) << i;
        // Holds for the refused samples as well: the filter stores the sample whatever it answers.
        EXPECT_EQ(C().pen.last.x, r.x) << i;
        EXPECT_EQ(C().pen.last.pressure, r.pressure) << i;
    }
    EXPECT_TRUE(Take().isEmpty());
}

// The helper's result is the position kept in the pen's state, which is why the test reads cursorX
// and cursorY and expects no posted event.
TEST_F(PenHelpers, ThePointerIsPlacedAtAFractionPointWithoutAnEvent)
{
    const struct {
        QPointF fractions;
        double x, y;
    } cases[] = {
        {{0, 0}, 1920, 0},
        {{1, 1}, 3840, 1080},
        {{0.5, 0.25}, 2880, 270},
    };
    for (const auto& c : cases) {
        ZTranslateTabletEvent::SetCursorPos(C(), c.fractions);
        // Exact comparison works because the fractions used are sums of powers of two and the
        // products are whole numbers.
        EXPECT_EQ(C().pen.cursorX, c.x) << c.fractions.x();
        EXPECT_EQ(C().pen.cursorY, c.y) << c.fractions.y();
    }
    EXPECT_TRUE(Take().isEmpty());
}

// What counts is the last part of the path, split at either kind of slash, with outer spaces and
// letter case ignored. It must match a whole name with its extension: "chrome" and "notchrome.exe"
// fail, and so does the macOS browser, whose last part is "Google Chrome".
TEST_F(PenHelpers, TheBrowsersAndReadersThatWantThePointerPlaced)
{
    const struct {
        const char* app;
        bool want;
    } cases[] = {
        {"chrome.exe", true},
        {"C:\\Program Files\\Google\\Chrome\\Application\\Chrome.EXE", true},
        {"/apps/iexplore.exe", true},
        {" msedge.exe ", true},
        {"Drawboard PDF.exe", true},
        {"/Applications/Drawboard PDF.app", true},
        {"chrome", false},
        {"notchrome.exe", false},
        {"/Applications/Google Chrome.app/Contents/MacOS/Google Chrome", false},
        {kKrita, false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZTranslateTabletEvent::IsNeedSetCursorPos(QString::fromUtf8(c.app)), c.want) << c.app;
}

// Whether the pen enters or leaves, the pointer type depends only on which end it is, so all four
// combinations are tried.
TEST_F(PenHelpers, AProximityEventOfThePenOrTheEraser)
{
    const struct {
        bool enter, pen;
        int pointer;   // 1 pen, 3 eraser
    } cases[] = {{true, true, 1}, {false, true, 1}, {true, false, 3}, {false, false, 3}};
    for (const auto& c : cases) {
        ZTranslateTabletEvent::SendTabletProximity(c.enter, c.pen);
        // Taking the events also empties the record, so the size of 1 below counts this call's
        // event alone.
        const QVector<sPostedEvent> ev = Take();
        ASSERT_EQ(ev.size(), 1);
        EXPECT_EQ(Short(ev[0]).toStdString(), c.enter ? "24:in" : "24:out");
        EXPECT_EQ(F(ev[0], emEvField::PointerType), c.pointer);
        EXPECT_EQ(F(ev[0], emEvField::VendorId), ITabletEvent::kVendorId);
    }
}

// The event type comes from the last pressure and the sample's pressure together: 0 to 0 moves, 0
// to 512 presses, 512 to 700 drags, 700 to 0 releases. The point is compared with that of the call
// before, so the rows must run in this order.
TEST_F(PenHelpers, APlainMouseEventGoesToEachNewPointWithThePointerEventsType)
{
    // The sample's pressure and the last converted one, the fractions, and
    // the event expected (none when the point is the last one's).
    struct sPosted {
        int type;
        QPointF at;
        double pressure;
    };
    // Row 1 repeats the point of row 0, and row 5 that of row 4. Row 5 posts nothing even though
    // its pressure goes from 0 to 300: an unchanged point outweighs a changed pressure. Pressures
    // are posted as a share of 1023.
    const struct {
        int pressure, last;
        QPointF fractions;
        std::optional<sPosted> posted;
    } rows[] = {
        {0, 0, {0.5, 0.5}, sPosted{EvMoved, {2880, 540}, 0.0}},
        {0, 0, {0.5, 0.5}, std::nullopt},
        {512, 0, {0.25, 0.5}, sPosted{EvLeftDown, {2400, 540}, 512 / 1023.0}},
        {700, 512, {0.25, 0.75}, sPosted{EvLeftDragged, {2400, 810}, 700 / 1023.0}},
        {0, 700, {0.75, 0.75}, sPosted{EvLeftUp, {3360, 810}, 0.0}},
        {300, 0, {0.75, 0.75}, std::nullopt},
        {0, 0, {0, 1}, sPosted{EvMoved, {1920, 1080}, 0.0}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        sPtFromTablet s;
        s.pressure = r.pressure;
        // Set by hand for each row, because the helper only reads the last pressure; the check
        // after the call shows that it leaves the value alone.
        C().pen.lastPressure = r.last;
        ZTranslateTabletEvent::OutPut_MouseEvent(C(), s, r.fractions);
        EXPECT_EQ(C().pen.lastPressure, r.last) << i;
        const QVector<sPostedEvent> ev = Take();
        if (!r.posted) {
            EXPECT_TRUE(ev.isEmpty()) << i;
            continue;
        }
        ASSERT_EQ(ev.size(), 1) << i;
        const sPostedEvent& e = ev[0];
        EXPECT_EQ(e.route, sPostedEvent::EventTap) << i;
        EXPECT_EQ(e.event.Type(), r.posted->type) << i;
        EXPECT_EQ(e.event.Location(), r.posted->at) << i;
        EXPECT_EQ(F(e, emEvField::MouseButton), 0) << i;
        EXPECT_EQ(F(e, emEvField::ClickState), 1) << i;
        EXPECT_DOUBLE_EQ(F(e, emEvField::MousePressure), r.posted->pressure) << i;
        EXPECT_EQ(e.event.Flags(), 0u) << i;
        // Only a press and a release carry an event number. On a move or a drag the field must be
        // unset, which F reports as -999.
        const bool button = r.posted->type == EvLeftDown || r.posted->type == EvLeftUp;
        EXPECT_EQ(F(e, emEvField::MouseEventNumber), button ? 1 : -999) << i;
        EXPECT_EQ(F(e, emEvField::TabletPressure), -999) << i << ": a mouse event, not the pen's";
    }
}

// An entry matches by file name, with or without ".exe", ignoring letter case and outer spaces: "
// Krita " covers "KRITA " and "SAI.exe" covers a full path to it. Entries that are not text are
// skipped without spoiling the rest. The list counts only when Using is a true boolean, Apps is an
// array and nothing follows the document.
TEST_F(PenHelpers, TheApplicationsWithoutWindowsInkAreThoseTheResourceFolderLists)
{
    BundleFixture bundle(BundleFixture::Driver);
    ASSERT_TRUE(bundle.IsValid());
    const QString file = bundle.DriverRes() + "/DisableWinInk.cfg";
    const QString krita = QString::fromLatin1(kKrita);
    // The file (none when null) and the applications asked about.
    const struct {
        const char* text;
        std::vector<std::pair<QString, bool>> asked;
    } cases[] = {
        {nullptr, {{"krita", false}, {krita, false}}},
        {R"({"Using": true, "Apps": [" Krita ", "SAI.exe", 5, ["sketchbook"]]})",
         {{"krita", true}, {"KRITA ", true}, {krita, true}, {"sai.exe", true}, {"C:\\Tools\\SAI.exe", true},
          {"sketchbook", false}, {"Photoshop", false}, {"", false}}},
        {R"({"Using": false, "Apps": ["Krita"]})", {{"krita", false}}},
        {R"({"Using": "yes", "Apps": ["Krita"]})", {{"krita", false}}},
        {R"({"Using": true, "Apps": "Krita"})", {{"krita", false}}},
        {R"({"Using": true, "Apps": ["Krita"]} trailing)", {{"krita", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        // Removed first so that a row without a file does not find one left behind.
        QFile::remove(file);
        if (c.text) {
            ASSERT_TRUE(TestHelper::WriteFile(file, c.text));
        }
        // The list is kept after its first reading, so without this the rows would be answered
        // from an earlier row's file.
        ZTranslateTabletEvent::Reset();
        for (const auto& a : c.asked)
            EXPECT_EQ(ZTranslateTabletEvent::IsDisableWinInk(a.first), a.second) << a.first.toStdString();
    }

    // Read once: a changed file counts from the next start.
    ASSERT_TRUE(TestHelper::WriteFile(file, R"({"Using": true, "Apps": ["Krita"]})"));
    // Reset stands for the next start here. The file is then rewritten without another Reset, and
    // the answer must stay true although the new text switches the list off.
    ZTranslateTabletEvent::Reset();
    EXPECT_TRUE(ZTranslateTabletEvent::IsDisableWinInk("krita"));
    ASSERT_TRUE(TestHelper::WriteFile(file, R"({"Using": false, "Apps": []})"));
    EXPECT_TRUE(ZTranslateTabletEvent::IsDisableWinInk("krita"));
    EXPECT_TRUE(Take().isEmpty());
}
