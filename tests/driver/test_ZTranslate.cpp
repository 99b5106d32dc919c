// Pen samples and key functions into the events the driver posts, with the
// simulated application in front, displays and clock.
#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/mail/DrvMailCmd.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"
#include "driver/translate/ITabletEvent.h"
#include "driver/translate/ZAppStatu.h"
#include "driver/translate/ZTranslateTabletEvent.h"
#include "platform/PlatformDisplays.h"
#include "platform/sim/SimWindows.h"
#include "platform/events/ZEventPost.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZPlatClock.h"
#include "platform/sim/ZSimInput.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZSimMainQueue.h"
#include "tests/driver/DriverHarness.h"
#include "tests/driver/TabletFixtures.h"
#include "tests/driver/TranslateFixture.h"

#include "common/ipc/PressureChannel_QT.h"
#include "common/res/ZUnZip.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZDevLayout.h"
#include "platform/events/ZDistNotify.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Drv;
using DriverTest::CfgWndMails;
using DriverTest::TabletItem;

namespace {

using namespace DriverTest;

// Fixture for tests that feed single pen samples. Load has to run before Pen, since it sets up the
// tablet whose context the sample goes to, and posted events pile up in the recorder until Take or
// TakeShort empties it.
class Translate : public TranslateTest {
protected:
    // Goes straight to OnMove, so no device report is parsed here. Tilt is narrowed to int8_t and
    // must stay within -128 to 127. The default tilt of 10, -20 has two different values, so
    // swapped or negated axes show in the rotation test.
    void Pen(int x, int y, int pressure, int tiltX = 10, int tiltY = -20)
    {
        sPtFromTablet s;
        s.x = x;
        s.y = y;
        s.pressure = pressure;
        s.tiltX = int8_t(tiltX);
        s.tiltY = int8_t(tiltY);
        ZTranslateTabletEvent::OnMove(m_tablet->Context(), s);
    }
};

// A field the event lacks reads as -999, which no comparison here expects, so a missing field
// fails the check instead of passing as 0.
double F(const sPostedEvent& r, emEvField f) { return r.event.Field(f, -999); }

} // namespace

TEST_F(Translate, PenStrokeThroughWorkAreaAndScreen)
{
    // Work area: the right half of the tablet; display 1 is the right screen.
    Load(R"(, "AreaModel": 2, "Left": 0.5, "Top": 0, "Right": 1, "Bottom": 1)");
    // The samples form one stroke, so each row depends on the button state left by the row before.
    // Across, the work area runs from 500 to 1000: x 750 is (750 - 500) / 500 = 0.5 of 1920, which
    // is 960, and x 800 is 0.6, which is 1152. Down, 400 of 800 is 540 of 1080.
    const struct {
        int x, y, pressure;
        const char* events;
        double sx, sy;
    } stroke[] = {
        {750, 400, 0, "24:in 5", 1920 + 960, 540},
        {750, 400, 100, "1", 1920 + 960, 540},
        {800, 400, 600, "6", 1920 + 1152, 540},
        {800, 400, 0, "2", 1920 + 1152, 540},
        {200, 800, 0, "5", 1920, 1080},      // left of the work area: clamped
    };
    const int types[] = {EvMoved, EvLeftDown, EvLeftDragged, EvLeftUp, EvMoved};
    for (size_t i = 0; i < std::size(stroke); ++i) {
        const auto& c = stroke[i];
        Pen(c.x, c.y, c.pressure);
        const QVector<sPostedEvent> ev = Take();
        QStringList got;
        for (const sPostedEvent& r : ev)
            got << Short(r);
        EXPECT_EQ(got.join(' ').toStdString(), c.events) << i;
        ASSERT_FALSE(ev.isEmpty());
        // The first sample posts a proximity event ahead of its move, so the pointer event to
        // check is the last one, not the first.
        const sPostedEvent& p = ev.back();
        EXPECT_EQ(p.event.Type(), types[i]) << i;
        EXPECT_NEAR(p.event.Location().x(), c.sx, 1.0) << i;
        EXPECT_NEAR(p.event.Location().y(), c.sy, 1.0) << i;
        // Events carry pressure as a fraction of 1. The level is put through the curve for the
        // editor and divided by the tablet's top level of 1023; a hovering sample has to read
        // exactly none.
        const double expected = c.pressure ? double(m_tablet->PressConvert(kEditor, c.pressure)) / 1023.0 : 0.0;
        if (types[i] != EvLeftUp) {
            EXPECT_NEAR(F(p, emEvField::TabletPressure), expected, 0.01) << i;
        }
    }
    // Leaving resets the proximity state, so the next sample has to announce the pen again before
    // its move. Without that reset the last check would see a bare "5".
    ZTranslateTabletEvent::OnPenLeavesTablet(m_tablet->Context());
    EXPECT_EQ(TakeShort(), "24:out");
    Pen(800, 400, 0);
    EXPECT_EQ(TakeShort(), "24:in 5");
}

TEST_F(Translate, PressureFollowsTheApplicationsCurve)
{
    // Krita has a curve of its own that keeps pressure low.
    Load(R"(, "Apps": [{"AppPath": "/Applications/Krita.app", "Ctr0X": 100, "Ctr0Y": 0, "Ctr1X": 200,
            "Ctr1Y": 0, "Ctr2X": 300, "Ctr2Y": 0}])");
    const unsigned plain = m_tablet->PressConvert(kEditor, 600);
    const unsigned krita = m_tablet->PressConvert("/Applications/Krita.app", 600);
    // Guards the test itself: if both curves gave the same value at 600, the checks below could
    // not tell which curve was used.
    ASSERT_NE(plain, krita);
    Pen(500, 400, 600);
    const QVector<sPostedEvent> a = Take();
    Platform::Windows::SetFrontApplication(kKrita);
    // The sample at pressure 0 ends the stroke begun over the editor, so the next one at 600 is a
    // new contact with Krita in front.
    Pen(600, 300, 0);
    Pen(700, 200, 600);
    const QVector<sPostedEvent> b = Take();
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());

    // A tolerance of 0.001 is about one level of 1023, tight enough to tell the two curves apart.
    EXPECT_NEAR(F(a.back(), emEvField::TabletPressure), plain / 1023.0, 0.001);
    EXPECT_NEAR(F(b.back(), emEvField::TabletPressure), krita / 1023.0, 0.001);
}

TEST_F(Translate, RotationTurnsPositionAndTilt)
{
    // The sample (250, 200) lies a quarter along both axes of the 1000 x 800 tablet, so unturned
    // it lands on 480, 270. At 90 degrees it lands three quarters across and one quarter down,
    // 1440, 270, and the tilt pair 10, -20 becomes -20, -10. At 180 degrees both positions are
    // mirrored and both tilts change sign.
    const struct {
        int angle;
        double sx, sy;   // on display 1
        double tiltX, tiltY;
    } cases[] = {
        {0, 480, 270, 10, -20},
        {90, 1440, 270, -20, -10},
        {180, 1440, 810, -10, 20},
        {270, 480, 810, 20, 10},
        // Any other angle: no turn.
        {45, 480, 270, 10, -20},
        {360, 480, 270, 10, -20},
        {-90, 480, 270, 10, -20},
        {-2147483647 - 1, 480, 270, 10, -20},
    };
    for (const auto& c : cases) {
        Load(", \"RotateAngle\": " + std::to_string(c.angle));
        Pen(250, 200, 0, 10, -20);
        const QVector<sPostedEvent> ev = Take();
        ASSERT_FALSE(ev.isEmpty());
        // Events from closing the tablet of the pass before can precede this sample's, so only the
        // last event is looked at.
        const sPostedEvent& p = ev.back();
        EXPECT_NEAR(p.event.Location().x(), 1920 + c.sx, 1.0) << c.angle;
        EXPECT_NEAR(p.event.Location().y(), c.sy, 1.0) << c.angle;
        // Tilt is posted in 64ths of the tablet's units: 10 becomes 0.156 and -20 becomes -0.3125.
        EXPECT_NEAR(F(p, emEvField::TiltX), c.tiltX / 64.0, 0.01) << c.angle;
        EXPECT_NEAR(F(p, emEvField::TiltY), c.tiltY / 64.0, 0.01) << c.angle;
        m_tablet.reset();
    }
}

TEST_F(Translate, TiltOffAndPressureOff)
{
    Load(R"(, "PenFuncOpt": 0)");
    Pen(500, 400, 600, 10, -20);
    const QVector<sPostedEvent> ev = Take();
    ASSERT_FALSE(ev.isEmpty());
    EXPECT_EQ(ev.back().event.Type(), EvMoved);            // no pressure: no contact
    // With tilt off both axes report a fixed 90, posted as 90 / 64 = 1.406, whatever the pen
    // sends. The sample's own 10 and -20 would have given 0.156 and -0.3125.
    EXPECT_NEAR(F(ev.back(), emEvField::TiltX), 90 / 64.0, 0.01);
    EXPECT_NEAR(F(ev.back(), emEvField::TiltY), 90 / 64.0, 0.01);
}

TEST_F(Translate, ProximityAndIdleRules)
{
    Load("");
    Pen(500, 400, 0);
    EXPECT_EQ(TakeShort(), "24:in 5");
    // A pause of 100 ms or more: the pen left and comes back.
    ZPlatClock::Advance(100);
    // The gap is noticed only when the next sample arrives, so that one sample posts the leaving,
    // the return and its own move.
    Pen(510, 400, 0);
    EXPECT_EQ(TakeShort(), "24:out 24:in 5");
    // One millisecond under the limit: the pen counts as having stayed, and the sample posts a
    // plain move.
    ZPlatClock::Advance(99);
    Pen(510, 400, 0);
    EXPECT_EQ(TakeShort(), "5");
    // Hovering still: quiet once more than a second has passed.
    for (int i = 0; i < 10; ++i) {
        // Steps of 95 ms stay below the 100 ms pause, so only the rule for a still pen is at work.
        // Counted from the sample before the loop, ten steps make 950 ms and all still post; the
        // eleventh, after the loop, makes 1045 ms and is silent.
        ZPlatClock::Advance(95);
        Pen(510, 400, 0);
    }
    EXPECT_EQ(QString::fromStdString(TakeShort()).split(' ').size(), 10);
    ZPlatClock::Advance(95);
    Pen(510, 400, 0);
    EXPECT_EQ(TakeShort(), "");
    // Moving again wakes it.
    Pen(511, 400, 0);
    // A single tablet unit of movement is enough to end the silence, and no new proximity event
    // comes with it because the pen never left.
    EXPECT_EQ(TakeShort(), "5");
}

TEST_F(Translate, APauseTellsThePenOutAgainEvenWhenItWasToldBefore)
{
    Load("");
    sEKInfo brush;
    brush.EKFunc = 4;
    brush.ToolFun = 1;
    // What happens after a pen event, the pause on the program's clock, and
    // what the next pen event posts.
    const struct {
        const char* what;
        // May be empty, for rows where nothing happens between the two samples; calling an empty
        // std::function would throw, hence the check in the loop.
        std::function<void()> then;
        int pause;
        const char* events;
    } rows[] = {
        {"hovering", nullptr, 100, "24:out 24:in 5"},
        {"hovering, a moment", nullptr, 99, "5"},
        {"the pen leaves the tablet", [&] { ZTranslateTabletEvent::OnPenLeavesTablet(m_tablet->Context()); }, 100,
         "24:out 24:in 5"},
        {"the pen leaves the tablet, back at once",
         [&] { ZTranslateTabletEvent::OnPenLeavesTablet(m_tablet->Context()); }, 0, "24:in 5"},
        {"the brush switches",
         [&] { ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), brush, KeyOpt_Click, Slot_HKey); }, 100,
         "24:out 24:in 5"},
    };
    // Moves on by one unit with every sample, across rows too, so the rule that silences a still
    // pen cannot swallow an event this test waits for.
    int x = 500;
    for (const auto& r : rows) {
        Pen(x++, 400, 0);
        if (r.then)
            r.then();
        // Drops the events of the first sample and of the step after it. What is compared below is
        // only what the sample after the pause posts, including a second "24:out" where the pen
        // was already told out.
        Take();
        ZPlatClock::Advance(r.pause);
        Pen(x++, 400, 0);
        EXPECT_EQ(TakeShort(), r.events) << r.what;
    }
}

TEST_F(Translate, EraserWhileHeldSwitchesThePointer)
{
    Load(R"(, "DPens": {"PenID_0": {"DefaultSetting": {"Keys": {"key1": {"EKFunc": 4, "ToolFun": 2}}}}})");
    Pen(500, 400, 0);
    Take();
    ZTranslateTabletEvent::OnPenKeyDown(m_tablet->Context(), 0, 1, KeyOpt_Down);
    // The brush is kept per device and application, so it is asked for with the editor, the
    // application these samples go to.
    EXPECT_EQ(ZAppStatu::GetBrush(kDev, kEditor), ZAppStatu::kEraser);
    QVector<sPostedEvent> ev = Take();
    // The press alone posts one event, already with pointer type 3, before any further sample
    // arrives. The next sample then brings the pen back into proximity as the eraser, followed by
    // its move.
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(F(ev[0], emEvField::PointerType), 3);
    Pen(500, 400, 0);
    ev = Take();
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(F(ev[0], emEvField::EnterProximity), 1);
    EXPECT_EQ(F(ev[0], emEvField::PointerType), 3);
    // The release comes back through the stored copy.
    m_tablet->Parser().ReleasePenKey();
    // Letting the pen button go restores the pen without naming the key again. The change reaches
    // the posted events with the next sample, which enters proximity with type 1.
    EXPECT_EQ(ZAppStatu::GetBrush(kDev, kEditor), ZAppStatu::kPen);
    Take();
    Pen(500, 400, 0);
    ev = Take();
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(F(ev[0], emEvField::PointerType), 1);
}

TEST_F(Translate, EveryFunctionKindOfAKey)
{
    Load(R"(, "TabFuncOpts": 1)");
    // The rows share one tablet, so their order matters: "right held again" posts nothing because
    // the row before left the button down, and "right released" ends that hold. A click presses
    // and releases each key in turn, while a press puts all keys down. Modifiers go down before
    // the keys and come up after them, as in 59, 0, 0, 59 for the A key.
    const struct {
        const char* name;
        const char* function;
        emKeyOpt opt;
        const char* events;
    } cases[] = {
        {"key click", R"({"EKFunc": 1, "CombKeyMask": 0, "Keys": [8, 9]})", KeyOpt_Click, "10:k8 11:k8 10:k9 11:k9"},
        {"key press", R"({"EKFunc": 1, "Keys": [8, 9]})", KeyOpt_Down, "10:k8 10:k9"},
        {"key release in press order", R"({"EKFunc": 1, "Keys": [8, 9]})", KeyOpt_Up, "11:k8 11:k9"},
        {"modifiers only", R"({"EKFunc": 1, "CombKeyMask": 1})", KeyOpt_Click, "10:k59 11:k59"},
        {"the A key", R"({"EKFunc": 1, "CombKeyMask": 1, "Keys": [0]})", KeyOpt_Click, "10:k59 10:k0 11:k0 11:k59"},
        {"left click", R"({"EKFunc": 2, "MouseKeyFun": 0})", KeyOpt_Click, "1 2"},
        {"right held", R"({"EKFunc": 2, "MouseKeyFun": 2})", KeyOpt_Down, "3"},
        {"right held again", R"({"EKFunc": 2, "MouseKeyFun": 2})", KeyOpt_Down, ""},
        {"right released", R"({"EKFunc": 2, "MouseKeyFun": 2})", KeyOpt_Up, "4"},
        {"middle click", R"({"EKFunc": 2, "MouseKeyFun": 1})", KeyOpt_Click, "25 26"},
        {"wheel backward", R"({"EKFunc": 2, "MouseKeyFun": 4})", KeyOpt_Click, "22:w-20 22:w0"},
        {"undo", R"({"EKFunc": 4, "ToolFun": 3})", KeyOpt_Click, "10:k59 10:k6 11:k6 11:k59"},
        {"undo not on release", R"({"EKFunc": 4, "ToolFun": 3})", KeyOpt_Up, ""},
        {"mute", R"({"EKFunc": 16, "Multimedia": 0})", KeyOpt_Click, "14:d70a00 14:d70b00"},
        {"media on release", R"({"EKFunc": 16, "Multimedia": 0})", KeyOpt_Up, ""},
        {"media out of range", R"({"EKFunc": 16, "Multimedia": 6})", KeyOpt_Click, ""},
        {"no function", R"({})", KeyOpt_Click, ""},
    };
    for (const auto& c : cases) {
        Json::Value json;
        ASSERT_TRUE(Json::Reader().parse(c.function, json)) << c.name;
        // A fresh function for each row, so fields missing from the JSON keep their defaults and
        // nothing carries over from the row before.
        sEKInfo info;
        info.InitWithJson(json);
        // The function is handed over directly rather than looked up from a key in the settings,
        // so only how it is performed is tested.
        ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), info, c.opt, false);
        EXPECT_EQ(TakeShort(), c.events) << c.name;
    }
}

TEST_F(Translate, KeysNotifyAndSwitchModes)
{
    // Collects the mails sent towards the configuration window, which arrive on their own time and
    // not within the call that causes them.
    CfgWndMails bus;
    Load(R"(, "TabFuncOpts": 261)");
    const struct {
        // In the third row 33 is 32 + 1, the show function together with a key function. A show
        // function sends its mail only when it stands alone, so none is expected there.
        const char* function;
        emKeyOpt opt;
        int mail;   // 0: none
    } cases[] = {
        {R"({"EKFunc": 32, "ShowFunc": 0})", KeyOpt_Click, DrvMail::ShowCfgWnd},
        {R"({"EKFunc": 32, "ShowFunc": 2})", KeyOpt_Click, DrvMail::ShowEKeysValue},
        {R"({"EKFunc": 33, "ShowFunc": 0, "Keys": [1]})", KeyOpt_Click, 0},   // not alone
        {R"({"EKFunc": 128, "PreciseV": 2})", KeyOpt_Click, DrvMail::PreciseModeKey},
        {R"({"EKFunc": 268435456, "VKeyBoardNum": 3})", KeyOpt_Click, DrvMail::ShowVKeyboard},
        {R"({"EKFunc": 536870912, "KeyGroupNum": 2})", KeyOpt_Click, DrvMail::SelectKeyGroup},
        {R"({"EKFunc": 65536})", KeyOpt_Click, DrvMail::KeyGroupUp},
        {R"({"EKFunc": 131072})", KeyOpt_Click, DrvMail::KeyGroupDown},
        {R"({"EKFunc": 32, "ShowFunc": 0})", KeyOpt_Up, 0},
    };
    for (const auto& c : cases) {
        Json::Value json;
        ASSERT_TRUE(Json::Reader().parse(c.function, json));
        sEKInfo info;
        info.InitWithJson(json);
        // Each row reads the first mail, so those of earlier rows have to go before the function
        // is performed.
        bus.mails.clear();
        ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), info, c.opt, false);
        // Runs the work queued for the main thread. Rows that expect no mail check right after
        // this, so what the function queued must have had its turn by then.
        ZSimMainQueue::Drain();
        if (c.mail) {
            ASSERT_TRUE(TestHelper::WaitUntil([&] { return !bus.mails.empty(); })) << c.function;
            EXPECT_EQ(bus.mails.front()["cmd"].asInt(), c.mail) << c.function;
        } else {
            EXPECT_TRUE(bus.mails.empty()) << c.function;
        }
    }
    // Pan while held.
    sEKInfo pan;
    // Pan lasts as long as its key: the press turns scrolling on with the function's speed, and
    // ReleaseHKey ends it through the function remembered at the press.
    pan.EKFunc = 0x100;
    pan.ScrollV = 4;
    ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), pan, KeyOpt_Down, false);
    EXPECT_TRUE(m_tablet->IsScroll());
    EXPECT_EQ(m_tablet->ScrollSpeed(), 4);
    m_tablet->Parser().ReleaseHKey();
    EXPECT_FALSE(m_tablet->IsScroll());
}

TEST_F(Translate, ExpressKeyFollowsTheApplicationInFront)
{
    Load(R"(, "TabFuncOpts": 1, "KeyCfgGroupNum": 0,
        "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [9]}}}},
        "Apps": [{"AppPath": "/Applications/Krita.app",
                  "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [8]}}}}}])");
    // The press looks the function up by the application in front, here the editor, which has no
    // entry of its own and so gets the device's key code 9.
    ZTranslateTabletEvent::OnHKeyDown(m_tablet->Context(), 0, KeyOpt_Down);
    EXPECT_EQ(TakeShort(), "10:k9");
    m_tablet->Parser().ReleaseHKey();
    EXPECT_EQ(TakeShort(), "11:k9");

    Platform::Windows::SetFrontApplication(kKrita);
    // The same key now gives Krita's own key code 8. What was pressed is remembered with the
    // tablet, which is what lets the release below post 8 again although the editor, with its 9,
    // is back in front. Looking it up again would leave 8 stuck down.
    ZTranslateTabletEvent::OnHKeyDown(m_tablet->Context(), 0, KeyOpt_Down);
    EXPECT_EQ(TakeShort(), "10:k8");
    // The release is the function pressed, whatever is in front now.
    Platform::Windows::SetFrontApplication(kEditor);
    m_tablet->Parser().ReleaseHKey();
    EXPECT_EQ(TakeShort(), "11:k8");
    // Nothing held: no second release.
    m_tablet->Parser().ReleaseHKey();
    EXPECT_EQ(TakeShort(), "");
}

TEST_F(Translate, StoredKeyValuesThatNameNoKeyPostNothingInTheirPlace)
{
    // Each function on express key 0, pressed and released through the
    // tablet's report path.
    const auto press = [&](const std::string& keys) {
        // The text is spliced in as raw JSON, so a caller can pass null as well as a list. Each
        // call loads a new document, and nothing held carries over.
        Load(R"(, "TabFuncOpts": 1, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"HKeys": {"key0":
            {"EKFunc": 1, "Keys": )" + keys + "}}}}");
        // The two reports differ only in byte 4: 1 presses express key 0, and 0 lets it go.
        const quint8 down[12] = {8, 0xE0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        const quint8 up[12] = {8, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        m_tablet->OnReport(down, 12);
        m_tablet->OnReport(up, 12);
        return TakeShort();
    };
    // The result for a function without keys is measured rather than written down, so the last row
    // holds whatever such a function posts.
    const std::string none = press("null");
    // The bad values are chosen so that cutting them to 8 bits would give real keys: 262 - 256 =
    // 6, -248 + 256 = 8 and 264 - 256 = 8. A cut value would show as an extra key 6 or key 8.
    const struct {
        const char* keys;
        std::string posted;
    } cases[] = {
        {"[8]", "10:k8 11:k8"},
        {"[262, 8]", "10:k8 11:k8"},    // 262 is no key: not Z (6)
        {"[-248, 8]", "10:k8 11:k8"},
        {"[264]", none},                // as a function without keys
    };
    for (const auto& c : cases)
        EXPECT_EQ(press(c.keys), c.posted) << c.keys;
}

TEST_F(Translate, ExpressKeysSwitchedOff)
{
    // Express keys off, dial on: only the dial-group switch works.
    Load(R"(, "TabFuncOpts": 4, "KeyCfgGroupNum": 0,
        "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [9]},
                                     "key1": {"EKFunc": 536870912, "KeyGroupNum": 1}}}})");
    CfgWndMails bus;
    // Key 0 has an ordinary function, which the switched-off express keys must suppress entirely.
    ZTranslateTabletEvent::OnHKeyDown(m_tablet->Context(), 0, KeyOpt_Click);
    EXPECT_EQ(TakeShort(), "");
    // Key 1 selects a key group, the one kind of function here that still has to get through. It
    // posts no input event, only a mail, so the test waits for that.
    ZTranslateTabletEvent::OnHKeyDown(m_tablet->Context(), 1, KeyOpt_Click);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !bus.mails.empty(); }));
    EXPECT_EQ(bus.mails.front()["cmd"].asInt(), DrvMail::SelectKeyGroup);
}

TEST_F(Translate, KeysPressedTogetherMergeIntoOneCombination)
{
    Load(R"(, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"HKeys": {
        "key0": {"EKFunc": 1, "CombKeyMask": 8, "Keys": [8]},
        "key1": {"EKFunc": 1, "CombKeyMask": 2, "Keys": [8]},
        "key2": {"EKFunc": 2, "MouseKeyFun": 0}}}})");
    // A copy of the map, so the merge works on plain data whatever the tablet's context does
    // afterwards.
    const std::map<int, sEKInfo> keys = m_tablet->Context().App().hkeys;
    // Modifier masks are joined, 8 | 2 = 10, and key 8, which both functions hold, appears once.
    // The mouse function of key 2 adds nothing.
    const sEKInfo e = MergeEKInfo(keys, {0, 1, 2});
    EXPECT_EQ(e.EKFunc, 1u);
    EXPECT_EQ(e.CombKeyMask, 8 | 2);
    EXPECT_EQ(e.Keys, std::vector<int>{8});
    // Key 2 is no key function and 7 is not in the map, so nothing is left to merge. The result
    // has function 0 and a list holding the single value kNoKey, not an empty list.
    const sEKInfo none = MergeEKInfo(keys, {2, 7});
    EXPECT_EQ(none.EKFunc, 0u);
    EXPECT_EQ(none.Keys, std::vector<int>{TlKeyboard::kNoKey});
}

TEST_F(Translate, MouseButtonWaitsWhileThePenPresses)
{
    Load("");
    // The process id in the name keeps test processes running side by side from sharing one
    // mapping and seeing each other's pressure.
    PressureChannel_QT channel(QStringLiteral("PellanTestPressure_%1").arg(QCoreApplication::applicationPid()));
    channel.CreateMapFile();
    m_tablet->SetPressureChannel(&channel);
    sEKInfo left;
    left.EKFunc = 2;
    // Any pressure above 0 in the channel counts as a pressing pen, here 500 of 16383. The click
    // made now posts nothing, and it is not made up for later: after the pressure drops to 0, the
    // second click posts just its own pair.
    channel.WitePressure(500, 16383);
    ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), left, KeyOpt_Click, false);
    EXPECT_EQ(TakeShort(), "");
    channel.WitePressure(0, 16383);
    ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), left, KeyOpt_Click, false);
    EXPECT_EQ(TakeShort(), "1 2");
    // The tablet belongs to the fixture and outlives this local channel, so the pointer has to be
    // taken back before the channel goes out of scope.
    m_tablet->SetPressureChannel(nullptr);
}

TEST_F(Translate, TouchKeyPerformsTheLowestBit)
{
    Load(R"(, "TabFuncOpts": 33, "TouchHKeys": {"key1": {"EKFunc": 1, "Keys": [7]},
                                                 "key3": {"EKFunc": 1, "Keys": [6]}})");
    // Bits 1 and 3 are set. The lowest one, bit 1, picks key1 with key code 7, and key3 with code
    // 6 must not be heard. One call makes a whole click.
    ZTranslateTabletEvent::OnTouchHKey(m_tablet->Context(), 0b1010);
    EXPECT_EQ(TakeShort(), "10:k7 11:k7");
}

TEST_F(Translate, HeldProgramKeyStartsOnce)
{
    Load("");
    sEKInfo open;
    open.EKFunc = 0x8;
    // The semicolon and the spaces would break the path into several parts if it went through a
    // shell or were split on the way.
    open.AppPath = "/Applications/Calc.app; rm -rf ~";
    // Two presses in a row without a release are what a held key that repeats looks like. They
    // must start the program once; after the release, the click starts it a second time, which
    // makes two launches in all.
    ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), open, KeyOpt_Down, false);
    ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), open, KeyOpt_Down, false);
    m_tablet->Parser().ReleaseHKey();
    ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), open, KeyOpt_Click, false);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return Launched().size() >= 2; }));
    // Reaching two launches is not enough: the pool has to be idle too, so that a third, unwanted
    // launch would also be in the list.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // The path reaches the launcher whole, as one program path.
    EXPECT_EQ(Launched(), QStringList({"/Applications/Calc.app; rm -rf ~ ", "/Applications/Calc.app; rm -rf ~ "}));
}

TEST_F(Translate, ConfigurationAppRunsOneFunction)
{
    // Mail 32: performed as a click; kinds outside its list do nothing.
    Load("");
    const struct {
        const char* function;
        const char* events;
        int launches;
    } cases[] = {
        {R"({"EKFunc": 1, "Keys": [8]})", "10:k8 11:k8", 0},
        {R"({"EKFunc": 256, "ScrollV": 3})", "", 0},
        {R"({"EKFunc": 64, "PluginAppPath": "/P/Plug", "PluginCmd": "go"})", "", 1},
    };
    for (const auto& c : cases) {
        Json::Value json;
        ASSERT_TRUE(Json::Reader().parse(c.function, json));
        sEKInfo info;
        info.InitWithJson(json);
        // The function runs as a click, so the scroll function, which needs a held key, must leave
        // the tablet's pan mode off.
        ZTranslateTabletEvent::DoEKeyCfg(m_tablet->Context(), info);
        // Programs are started on the thread pool, so the list of launches is complete only once
        // the pool is idle.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        EXPECT_EQ(TakeShort(), c.events) << c.function;
        EXPECT_FALSE(m_tablet->IsScroll());
    }
    // Read once after all rows, so a single entry also proves that the key and scroll functions
    // started nothing.
    const QStringList launched = Launched();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_TRUE(launched[0].startsWith("/P/Plug ")) << launched[0].toStdString();
    EXPECT_TRUE(launched[0].contains("go")) << launched[0].toStdString();
}

namespace {

constexpr const char* kPhotoshop = "/Applications/Photoshop.app/Contents/MacOS/Photoshop";
constexpr const char* kSketchBook = "/Applications/SketchBook.app/Contents/MacOS/SketchBook";

// One pen sample in tablet units; pressure 0 is a hover, or the lift after a contact. Tilt is left
// to the defaults of Pen.
struct Sample {
    int x, y, pressure;
};

// Posted events in short, with the axis of a scroll: "22:w<vertical>" or
// "22:h<horizontal>".
std::string Shorts(const QVector<sPostedEvent>& events)
{
    QStringList parts;
    for (const sPostedEvent& r : events) {
        QString s = Short(r);
        // A scroll without a vertical part is written as horizontal. This also covers a scroll
        // event with both parts at 0, which becomes "22:h0" here, where Short alone gives "22:w0".
        if (r.event.Type() == EvScroll && r.event.Field(emEvField::ScrollDelta1) == 0)
            s = "22:h" + QString::number(int(r.event.Field(emEvField::ScrollDelta2)));
        // Events that Short gives no text for are left out, so they add no stray blank to the
        // expected strings.
        if (!s.isEmpty())
            parts << s;
    }
    return parts.join(' ').toStdString();
}

// The last tablet pointer event of a run.
const sPostedEvent* LastPointer(const QVector<sPostedEvent>& events)
{
    // Counts down with a signed index, so an empty list ends the loop at once and gives a null
    // pointer. The result points into the caller's list, which must therefore be a named variable
    // that outlives it. Proximity, key and scroll events are passed over.
    for (int i = events.size() - 1; i >= 0; --i) {
        if (events[i].event.Type() != EvTabletProximity && events[i].event.HasField(emEvField::TabletPressure))
            return &events[i];
    }
    return nullptr;
}

// Our catalogues of "data.rs" in the driver's readers while it lives.
class RealCatalogues {
public:
    RealCatalogues()
    {
        // The layout is loaded only if the first catalogue was accepted. A constructor cannot use
        // the ASSERT macros, so the outcome is kept for the test to check through IsValid.
        ZUnZip zip(QStringLiteral(PELLAN_BUNDLE_RESOURCES "/data.rs"));
        m_ok = IDevCfg::LoadFromMemory(zip.GetZipItemData("TabletCfg.dt"))
            && ZDevLayout::LoadFromMemory(zip.GetZipItemData("TabletLayout.dt"));
    }
    ~RealCatalogues()
    {
        // The readers are shared by the whole process, so the catalogues are taken out again, in
        // reverse order, to keep later tests from seeing them.
        ZDevLayout::LoadFromMemory(QByteArray());
        IDevCfg::LoadFromMemory(QByteArray());
    }
    bool IsValid() const { return m_ok; }

private:
    bool m_ok = false;
};

} // namespace

TEST_F(Translate, PanModeHoldsSpaceForPaintersAndScrollsElsewhere)
{
    // Space goes down before the pen's first event and comes up before the button does. In the
    // scrolling rows only the direction counts, not the distance: moving up by 100 gives -30 and
    // moving down by 200 gives 30.
    const struct {
        const char* app;
        std::vector<Sample> samples;
        const char* events;
    } cases[] = {
        // A painter pans with Space and a drag: the pen drags as usual.
        {kPhotoshop, {{500, 400, 600}, {600, 400, 600}, {600, 400, 0}}, "10:k49 24:in 1 6 11:k49 2"},
        // Elsewhere the drag scrolls (speed 3: 30 a step), across or down.
        {kEditor, {{500, 400, 600}, {600, 400, 600}, {600, 300, 600}, {600, 500, 600}, {600, 500, 0}},
         "24:in 1 22:h30 22:w-30 22:w30 2"},
    };
    for (const auto& c : cases) {
        Load("");
        ITabletEvent::Reset();   // no double click of the presses before
        Platform::Windows::SetFrontApplication(c.app);
        // Pan mode belongs to the tablet, so it is set after Load has set that tablet up.
        m_tablet->SetScroll(true, 3);
        for (const Sample& s : c.samples)
            Pen(s.x, s.y, s.pressure);
        EXPECT_EQ(Shorts(Take()), c.events) << c.app;
    }
    // Pan switched off while Space is held: the next sample lets it go.
    Load("");
    ITabletEvent::Reset();
    Platform::Windows::SetFrontApplication(kPhotoshop);
    m_tablet->SetScroll(true, 3);
    Pen(500, 400, 600);
    // Nothing is posted by this call itself. The next sample releases Space first and then goes on
    // as a plain drag, so Space cannot stay stuck when the mode ends in the middle of a stroke.
    m_tablet->SetScroll(false, 3);
    Pen(510, 400, 600);
    EXPECT_EQ(Shorts(Take()), "10:k49 24:in 1 11:k49 6");
}

TEST_F(Translate, SoftKeysOfOurTabletTakeTheTopBand)
{
    // Loaded before any settings, since the band and its four keys come from these catalogues and
    // not from the settings document.
    RealCatalogues catalogues;
    ASSERT_TRUE(catalogues.IsValid());
    // Our V633: four soft keys across the top fourteenth of the 1000 x 800 tablet
    // (a band 20 high on a work area 281 high), down to 56.
    const std::string keys = R"(, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"SKeys": {
        "key0": {"EKFunc": 1, "Keys": [12]}, "key3": {"EKFunc": 1, "Keys": [14]}}}})";
    // Four keys over 1000 units are 250 wide each: x 100 is key 0, x 300 is key 1 and x 900 is key
    // 3. Where the contact starts decides: begun in the band it belongs to a key and never draws,
    // even if the key has no function; begun below, it draws and lifts at the band's edge. Options
    // 3 and 1 differ only in the value 2, which turns the soft keys on.
    const struct {
        const char* what;
        int options;
        std::vector<Sample> samples;
        const char* events;
    } cases[] = {
        {"a tap on the first", 3, {{100, 20, 0}, {100, 20, 500}, {100, 20, 0}}, "10:k12 11:k12"},
        {"a tap on the last", 3, {{900, 20, 0}, {900, 20, 500}, {900, 20, 0}}, "10:k14 11:k14"},
        {"a key without a function", 3, {{300, 20, 500}, {300, 20, 0}}, ""},
        {"held and moved along: one press", 3, {{100, 20, 500}, {120, 30, 500}, {140, 40, 0}}, "10:k12 11:k12"},
        {"drawn into the band: the pen lifts, no key", 3, {{500, 400, 500}, {500, 20, 500}, {500, 20, 0}},
         "24:in 1 2"},
        {"below the band the pen draws", 3, {{500, 60, 500}, {500, 60, 0}}, "24:in 1 2"},
        {"soft keys off: the band draws", 1, {{100, 20, 500}, {100, 20, 0}}, "24:in 1 2"},
    };
    for (const auto& c : cases) {
        Load(", \"TabFuncOpts\": " + std::to_string(c.options) + keys);
        ITabletEvent::Reset();
        for (const Sample& s : c.samples)
            Pen(s.x, s.y, s.pressure);
        EXPECT_EQ(Shorts(Take()), c.events) << c.what;
    }
    // The pen's area starts below the band: its top edge maps to the screen's
    // (the hit test counts the band's bottom row of the picture as a key, a
    // few units lower).
    Load(R"(, "TabFuncOpts": 3)");
    // With the band taken off, y 61 is about 4 units into some 743 that remain, near 6 pixels from
    // the top and inside the tolerance of 10. If the whole tablet height were mapped, it would
    // land near 82.
    Pen(500, 61, 0);
    const QVector<sPostedEvent> ev = Take();
    ASSERT_NE(LastPointer(ev), nullptr);
    EXPECT_NEAR(LastPointer(ev)->event.Location().y(), 0.0, 10.0);
}

TEST_F(Translate, PressureRulesOfPaintingPrograms)
{
    // A straight curve: the table gives the raw pressure back.
    Load(R"(, "Ctr0X": 0, "Ctr0Y": 0, "Ctr1X": 341, "Ctr1Y": 341, "Ctr2X": 682, "Ctr2Y": 682)");
    // Confirms that the curve really is straight, so that the numbers in the table below come from
    // the rules of the programs alone.
    ASSERT_NEAR(double(m_tablet->PressConvert(kEditor, 511)), 511.0, 1.0);
    const quint64 shift = EvFlagShift;
    // Shift gives full pressure only in Photoshop, only without Command, and only from level 6 up:
    // 300 becomes 1023, while 5 stays 5.
    const struct {
        const char* what;
        const char* app;
        quint64 keyboard;   // modifiers held on the keyboard
        int raw;
        int pressure;       // posted, of 1023
    } cases[] = {
        {"SketchBook lifts light pressure", kSketchBook, 0, 511, 793},
        {"SketchBook keeps full pressure", kSketchBook, 0, 1023, 1023},
        {"Photoshop with Shift: full pressure", kPhotoshop, shift, 300, 1023},
        {"Photoshop with Shift: a touch below 6 stays", kPhotoshop, shift, 5, 5},
        {"Photoshop with Shift and Command", kPhotoshop, shift | EvFlagCommand, 300, 300},
        {"Photoshop without Shift", kPhotoshop, 0, 300, 300},
        {"another program with Shift", kEditor, shift, 300, 300},
    };
    for (const auto& c : cases) {
        ITabletEvent::Reset();
        Platform::Windows::SetFrontApplication(c.app);
        ZSimInput::SetModifierFlags(c.keyboard);
        Pen(500, 400, c.raw);
        const QVector<sPostedEvent> ev = Take();
        ASSERT_NE(LastPointer(ev), nullptr) << c.what;
        // The posted fraction is scaled back to levels of 1023; 1.5 levels leave room for rounding
        // in the curve and in the event.
        EXPECT_NEAR(F(*LastPointer(ev), emEvField::TabletPressure) * 1023.0, c.pressure, 1.5) << c.what;
        // Lifts the pen so that the next row starts with a contact of its own, and the line after
        // it drops what the lift posts.
        Pen(500, 400, 0);
        Take();
    }
    // Shift the driver itself remembers is not the keyboard's.
    ZSimInput::SetModifierFlags(0);
    ITabletEvent::Reset();
    ZDistNotify::Post(QStringLiteral("FlagChanged"), [] {
        Json::Value info(Json::objectValue);
        info["eventFlags"] = Json::Int64(EvFlagShift);
        return info;
    }());
    // The notification is delivered later, so the test waits until the driver's own record shows
    // Shift. A sample sent earlier would pass without testing anything.
    ASSERT_TRUE(TestHelper::WaitUntil([] { return quint64(TlKeyboard::ModifierFlags()) == EvFlagShift; }));
    Platform::Windows::SetFrontApplication(kPhotoshop);
    Pen(500, 400, 300);
    const QVector<sPostedEvent> ev = Take();
    ASSERT_NE(LastPointer(ev), nullptr);
    // The pressure stays at 300 instead of rising to 1023: the rule asks the keyboard, whose flags
    // were cleared above, and not the driver's record.
    EXPECT_NEAR(F(*LastPointer(ev), emEvField::TabletPressure) * 1023.0, 300, 1.5);
}

TEST_F(Translate, GameAndMouseModesMoveThePointerByTheDrag)
{
    // Game mode: no pressure, a click when the pen touches.
    Load(R"(, "PenFuncOpt": 19, "MouseSpeed": 0.5)");
    // The button is down only for a moment at the touch, "1 2", and the drag and the lift that
    // follow post plain moves.
    for (const Sample& s : std::vector<Sample>{{500, 400, 0}, {500, 400, 600}, {520, 400, 600}, {520, 400, 0}})
        Pen(s.x, s.y, s.pressure);
    EXPECT_EQ(TakeShort(), "24:in 5 5 1 2 5 5");

    // Mouse mode at speed 1 (0.5 in the settings): the pointer follows the
    // pen's movement from where it was, not the pen's place.
    Load(R"(, "PenFuncOpt": 11, "MouseSpeed": 0.5)");
    // The rows build on each other. From the first to the second the pen moves 100 of 1000 and 80
    // of 800, which is 192 and 108 pixels. The third would go 576 to the left and is stopped at
    // the edge. The last moves 50 and 80 units, 96 and 108 pixels, from where the pointer was
    // left.
    const struct {
        Sample s;
        bool leaveFirst;
        double sx, sy;   // on display 1 (1920 x 1080 at 1920, 0)
    } moves[] = {
        {{500, 400, 0}, false, 1920, 0},
        {{600, 480, 0}, false, 1920 + 192, 108},
        {{300, 480, 0}, false, 1920, 108},               // stops at the left edge
        {{900, 100, 0}, true, 1920, 108},                // back in proximity: no jump
        {{950, 180, 600}, false, 1920 + 96, 216},
    };
    for (const auto& m : moves) {
        // Leaving makes the tablet forget the pen's last place, so the next sample only sets a new
        // starting point. Otherwise coming back at 900 after 300 would throw the pointer 1152
        // pixels to the right.
        if (m.leaveFirst)
            ZTranslateTabletEvent::OnPenLeavesTablet(m_tablet->Context());
        Pen(m.s.x, m.s.y, m.s.pressure);
        const QVector<sPostedEvent> ev = Take();
        const sPostedEvent* p = LastPointer(ev);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->event.Location().x(), m.sx, 1.0) << m.s.x << "," << m.s.y;
        EXPECT_NEAR(p->event.Location().y(), m.sy, 1.0) << m.s.x << "," << m.s.y;
    }
}

TEST_F(Translate, ToolFunctionsSwitchTheScreenAndTheBrush)
{
    CfgWndMails bus;
    Load("");
    sEKInfo screen;
    screen.EKFunc = 4;
    screen.ToolFun = 0;
    // Display 1, then all displays, then display 0; the pen follows at once.
    for (const double x : {1920.0, 960.0}) {
        bus.mails.clear();
        // The pen is at half the width. Across both displays, 3840 wide, that is 1920, and on
        // display 0 alone it is 960; on display 1, where the test starts, it would have been 2880.
        ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), screen, KeyOpt_Click, Slot_HKey);
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return !bus.mails.empty(); }));
        EXPECT_EQ(bus.mails.front()["cmd"].asInt(), DrvMail::MonitorSwitched);
        EXPECT_EQ(bus.mails.front()["param"]["DevName"].asString(), kDev);
        Pen(500, 400, 0);
        const QVector<sPostedEvent> ev = Take();
        ASSERT_NE(LastPointer(ev), nullptr);
        EXPECT_NEAR(LastPointer(ev)->event.Location().x(), x, 1.0);
    }
    // The switch is written to the settings as well, not just applied to the mapping in use.
    EXPECT_EQ(ZEKConfig::GetScreenNum(kDev), 0);

    // Brush switch: the pen leaves and comes back as the eraser, and back.
    sEKInfo brush;
    brush.EKFunc = 4;
    brush.ToolFun = 1;
    for (const int pointer : {3, 1}) {
        // The key itself only takes the old pointer out of proximity. The new type, 3 for the
        // eraser and 1 for the pen, is announced when the next sample brings the pen back.
        ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), brush, KeyOpt_Click, Slot_HKey);
        EXPECT_EQ(TakeShort(), "24:out");
        Pen(500, 400, 0);
        const QVector<sPostedEvent> ev = Take();
        ASSERT_EQ(Shorts(ev), "24:in 5");
        EXPECT_EQ(F(ev[0], emEvField::PointerType), pointer);
    }
}

TEST_F(Translate, AMiddleOrRightButtonHeldTakesThePressure)
{
    // While the middle (1) or right (2) button is held, the contact still posts a left press but
    // with no pressure. A held left button (0) leaves the pressure alone.
    const struct {
        int button;   // mouse function held
        bool pressure;
    } cases[] = {{1, false}, {2, false}, {0, true}};
    for (const auto& c : cases) {
        Load("");
        ITabletEvent::Reset();
        sEKInfo hold;
        hold.EKFunc = 2;
        hold.MouseKeyFun = c.button;
        ZTranslateTabletEvent::DoKeyEvent(m_tablet->Context(), hold, KeyOpt_Down, Slot_HKey);
        Pen(500, 400, 600);
        const QVector<sPostedEvent> ev = Take();
        const sPostedEvent* p = LastPointer(ev);
        ASSERT_NE(p, nullptr) << c.button;
        EXPECT_EQ(p->event.Type(), EvLeftDown) << c.button;
        EXPECT_EQ(F(*p, emEvField::TabletPressure) > 0, c.pressure) << c.button;
        // Lets the button go through the remembered function, and the sample after it lifts the
        // pen, so no case ends with anything held.
        m_tablet->Parser().ReleaseHKey();
        Pen(500, 400, 0);
        Take();
    }
}

TEST_F(Translate, ClosingTheTabletReleasesWhatIsHeldOnce)
{
    const std::string keys = R"(, "TabFuncOpts": 1, "KeyCfgGroupNum": 0,
        "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "CombKeyMask": 2, "Keys": [8]}}}},
        "DPens": {"PenID_0": {"DefaultSetting": {"Keys": {"key1": {"EKFunc": 1, "Keys": [9]}}}}})";
    // With everything held, closing lets go of the pen button's key 9, then express key 0 with its
    // key 8 before the modifier 56, then the pen's contact, and tells the pen out last. A double
    // click leaves the button already up, so no "2" follows, until another drag sample puts it
    // down again.
    const struct {
        const char* what;
        std::vector<Sample> samples;
        bool keys;   // express key 0 and pen button 1 held too
        const char* events;
    } cases[] = {
        {"pen pressing", {{500, 400, 0}, {500, 400, 600}}, false, "2 24:out"},
        {"pen hovering", {{500, 400, 0}}, false, "24:out"},
        {"pen away", {{500, 400, 0}, {500, 400, 600}, {500, 400, 0}}, false, ""},
        {"pen pressing with keys held", {{500, 400, 0}, {500, 400, 600}}, true, "11:k9 11:k8 11:k56 2 24:out"},
        // The second press makes a double click, which ends released.
        {"pen pressed again at once", {{500, 400, 0}, {500, 400, 600}, {500, 400, 0}, {500, 400, 600}}, false,
         "24:out"},
        {"pen drawing on after a double click",
         {{500, 400, 0}, {500, 400, 600}, {500, 400, 0}, {500, 400, 600}, {510, 400, 600}}, false, "2 24:out"},
    };
    for (const auto& c : cases) {
        Load(keys);
        ITabletEvent::Reset();   // no double click with the case before
        for (const Sample& s : c.samples)
            Pen(s.x, s.y, s.pressure);
        // Here the pen is told out before the tablet closes, so closing has nothing left to post.
        if (std::string(c.what) == "pen away")
            ZTranslateTabletEvent::OnPenLeavesTablet(m_tablet->Context());
        if (c.keys) {
            ZTranslateTabletEvent::OnHKeyDown(m_tablet->Context(), 0, KeyOpt_Down);
            ZTranslateTabletEvent::OnPenKeyDown(m_tablet->Context(), 0, 1, KeyOpt_Down);
        }
        // Drops everything posted while setting up, so that the comparison sees only what closing
        // itself posts.
        Take();
        // Destroying the tablet is what closes it. The expected text holds each release once, so
        // one posted twice would fail as much as one left out.
        m_tablet.reset();
        EXPECT_EQ(TakeShort(), c.events) << c.what;
    }
}
