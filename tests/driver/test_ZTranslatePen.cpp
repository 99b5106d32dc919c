// The pen translation's helpers that nothing in the driver calls: the screen
// point of a fraction point, a plain mouse event for a pen sample, and the
// list of applications without Windows Ink.
#include "driver/translate/ITabletEvent.h"
#include "driver/translate/ZTranslateContext.h"
#include "driver/translate/ZTranslateTabletEvent.h"
#include "platform/sim/ZEventRecorder.h"
#include "tests/driver/TranslateFixture.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using namespace Drv;
using namespace DriverTest;

namespace {

class PenHelpers : public TranslateTest {
protected:
    // Work area: the right half of the tablet; display 1 (the right one, at
    // x 1920) is the screen.
    void SetUp() override
    {
        TranslateTest::SetUp();
        Load(R"(, "Left": 0.5, "Top": 0, "Right": 1, "Bottom": 1)");
    }
    ZTranslateContext& C() { return m_tablet->Context(); }
};

double F(const sPostedEvent& r, emEvField f) { return r.event.Field(f, -999); }

} // namespace

TEST_F(PenHelpers, AFractionPointLiesWhereThePensPointerEventsGoAndPostsNothing)
{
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
    s.x = 750;
    s.y = 400;
    ZTranslateTabletEvent::OnMove(C(), s);
    const QVector<sPostedEvent> ev = Take();
    ASSERT_FALSE(ev.isEmpty());
    EXPECT_EQ(ev.back().event.Type(), EvMoved);
    EXPECT_EQ(ev.back().event.Location(),
              ZTranslateTabletEvent::PtFromTabletToPrimaryScreen(C(), QPointF(0.5, 0.5)));
}

TEST_F(PenHelpers, APlainMouseEventGoesToEachNewPointWithThePointerEventsType)
{
    // The sample's pressure and the last converted one, the fractions, and
    // the event expected (none when the point is the last one's).
    struct sPosted {
        int type;
        QPointF at;
        double pressure;
    };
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
        const bool button = r.posted->type == EvLeftDown || r.posted->type == EvLeftUp;
        EXPECT_EQ(F(e, emEvField::MouseEventNumber), button ? 1 : -999) << i;
        EXPECT_EQ(F(e, emEvField::TabletPressure), -999) << i << ": a mouse event, not the pen's";
    }
}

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
        QFile::remove(file);
        if (c.text) {
            ASSERT_TRUE(TestHelper::WriteFile(file, c.text));
        }
        ZTranslateTabletEvent::Reset();
        for (const auto& a : c.asked)
            EXPECT_EQ(ZTranslateTabletEvent::IsDisableWinInk(a.first), a.second) << a.first.toStdString();
    }

    // Read once: a changed file counts from the next start.
    ASSERT_TRUE(TestHelper::WriteFile(file, R"({"Using": true, "Apps": ["Krita"]})"));
    ZTranslateTabletEvent::Reset();
    EXPECT_TRUE(ZTranslateTabletEvent::IsDisableWinInk("krita"));
    ASSERT_TRUE(TestHelper::WriteFile(file, R"({"Using": false, "Apps": []})"));
    EXPECT_TRUE(ZTranslateTabletEvent::IsDisableWinInk("krita"));
    EXPECT_TRUE(Take().isEmpty());
}
