// System events the driver posts, as the platform's recorder sees them.
#include "driver/tablet/TabletReport.h"
#include "driver/translate/ITabletEvent.h"
#include "platform/events/ZDistNotify.h"
#include "platform/events/ZEventPost.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZPlatClock.h"
#include "platform/sim/ZSimInput.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Drv;

namespace {

// Calls the driver's posting functions for pen, keys, media keys and wheel, and compares the
// records the platform's recorder kept, or for framework key events what a widget received. Take
// answers the records after m_seq and moves the mark, so a check sees just what was posted since
// the previous one. The clock is fixed and moves by Advance alone. Held modifiers, the last key
// and the last press carry over between calls, so the order of calls within a test is part of what
// it checks.
class PostedEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZSimInput::Reset();
        ZPlatClock::SetFixed(1000000);
        ITabletEvent::Reset();
        TlKeyboard::Init();
        // Taken last, so that anything the resets and the keyboard's start may record is not
        // counted.
        m_seq = ZEventRecorder::LastSeq();
    }
    void TearDown() override
    {
        TlKeyboard::Release();
        ZPlatClock::UseRealTime();
        ZSimInput::Reset();
    }
    // Records since the last call.
    QVector<sPostedEvent> Take()
    {
        QVector<sPostedEvent> out = ZEventRecorder::Since(m_seq);
        m_seq = ZEventRecorder::LastSeq();
        return out;
    }
    quint64 m_seq = 0;
};

// The maximum pressure of 8192 makes the expected fractions exact: 2048 / 8192 is 0.25. The two
// other ranges come back in the Vendor1 and Vendor2 fields.
sTabletBaiseInfo Info()
{
    sTabletBaiseInfo i;
    i.nMaxX = 50800;
    i.nMaxY = 31750;
    i.nMaxP = 8192;
    return i;
}

// No test expects -999, so a field the event does not carry cannot pass for a genuine 0.
double F(const sPostedEvent& r, emEvField f) { return r.event.Field(f, -999); }

} // namespace

TEST_F(PostedEvents, TabletPointerFields)
{
    // For a move or a left drag the pressure is the share of the maximum. Right and other drags
    // report full pressure whatever the pen says: 100 of 8192 gives 1.0, not 0.012.
    const struct {
        unsigned pressure;
        int type;
        double mousePressure;
        int buttons;
        int button;
    } cases[] = {
        {0, EvMoved, 0.0, 0, 0},
        {8192, EvLeftDragged, 1.0, 1, 0},
        {2048, EvLeftDragged, 0.25, 1, 0},
        {100, EvRightDragged, 1.0, 1, 1},
        {100, EvOtherDragged, 1.0, 1, 2},
    };
    for (const auto& c : cases) {
        // Position and tilt are converted on the way: 100.7 is truncated to 100, and the tilts are
        // divided by 64, so -64 becomes -1.0 and 32 becomes 0.5.
        ITabletEvent::SendTabletPointerEx(100.7, 200.2, c.pressure, -64, 32, Info(), c.type);
        const QVector<sPostedEvent> ev = Take();
        ASSERT_EQ(ev.size(), 1);
        const sPostedEvent& e = ev[0];
        EXPECT_EQ(e.event.Type(), c.type);
        EXPECT_DOUBLE_EQ(F(e, emEvField::TabletPressure), c.mousePressure) << c.pressure;
        EXPECT_DOUBLE_EQ(F(e, emEvField::MousePressure), c.mousePressure);
        EXPECT_EQ(F(e, emEvField::TabletButtons), c.buttons);
        EXPECT_EQ(F(e, emEvField::MouseButton), c.button);
        EXPECT_DOUBLE_EQ(F(e, emEvField::TiltX), -1.0);
        EXPECT_DOUBLE_EQ(F(e, emEvField::TiltY), 0.5);
        EXPECT_EQ(F(e, emEvField::TabletPointX), 100);
        EXPECT_EQ(F(e, emEvField::DeviceId), 1095);
        EXPECT_EQ(F(e, emEvField::Vendor1), 50800);
        EXPECT_EQ(F(e, emEvField::Vendor2), 31750);
        EXPECT_EQ(F(e, emEvField::MouseSubtype), 1);
    }
    // Deltas from the previous pointer event.
    ITabletEvent::SendTabletPointerEx(110, 190, 0, 0, 0, Info(), EvMoved);
    const QVector<sPostedEvent> ev = Take();
    EXPECT_EQ(F(ev[0], emEvField::DeltaX), 10);
    EXPECT_EQ(F(ev[0], emEvField::DeltaY), -10);

    // A device without a maximum pressure posts pressure 0, not a division by zero.
    sTabletBaiseInfo none;
    ITabletEvent::SendTabletPointerEx(1, 1, 5, 0, 0, none, EvLeftDragged);
    EXPECT_DOUBLE_EQ(F(Take()[0], emEvField::TabletPressure), 0.0);
}

TEST_F(PostedEvents, Proximity)
{
    for (bool pen : {true, false}) {
        ITabletEvent::SendTabletProximity(true, pen);
        const QVector<sPostedEvent> ev = Take();
        ASSERT_EQ(ev.size(), 1);
        EXPECT_EQ(ev[0].event.Type(), EvTabletProximity);
        // Of the fields checked here, this is the one that depends on the flag: 1 for true, 3 for
        // false.
        EXPECT_EQ(F(ev[0], emEvField::PointerType), pen ? 1 : 3);
        EXPECT_EQ(F(ev[0], emEvField::EnterProximity), 1);
        EXPECT_EQ(F(ev[0], emEvField::VendorId), 14438);
        EXPECT_EQ(F(ev[0], emEvField::CapabilityMask), 1479);
        EXPECT_EQ(F(ev[0], emEvField::MouseSubtype), 2);
    }
}

TEST_F(PostedEvents, DoubleClickReplacement)
{
    // The rows form one sequence: each press is measured against the press before it, so moving or
    // adding a row changes what the following ones should expect.
    const struct {
        qint64 afterMs;
        double x;
        bool doubleClick;
    } presses[] = {
        {0, 100, false},
        {230, 103, true},     // within 230 ms and 3.0
        {0, 103, true},       // a third press close to the first
        {231, 100, false},    // too late: an ordinary press, count back to 1
        {10, 104.9, false},   // 4 away (positions are truncated): ordinary, count back to 1
        {10, 106, true},      // 2 from the previous press
    };
    int i = 0;
    for (const auto& p : presses) {
        // afterMs is the gap since the previous press, so the clock has to move before this one is
        // posted.
        ZPlatClock::Advance(p.afterMs);
        const int posted = ITabletEvent::SendTabletPointerEx(p.x, 50, 100, 0, 0, Info(), EvLeftDown);
        // The answer is the type of the event posted last. A press turned into a double click is
        // already released again, hence EvLeftUp; the caller learns from it that the button is not
        // down.
        EXPECT_EQ(posted, p.doubleClick ? EvLeftUp : EvLeftDown) << i;
        const QVector<sPostedEvent> ev = Take();
        if (p.doubleClick) {
            // A double click is posted whole: down, up, a second press with click state 2, up.
            ASSERT_EQ(ev.size(), 4) << i;
            EXPECT_EQ(ev[0].event.Type(), EvLeftDown);
            EXPECT_EQ(ev[1].event.Type(), EvLeftUp);
            EXPECT_EQ(F(ev[2], emEvField::ClickState), 2);
            EXPECT_EQ(ev[3].event.Type(), EvLeftUp);
        } else {
            ASSERT_EQ(ev.size(), 1) << i;
            EXPECT_EQ(ev[0].event.Type(), EvLeftDown);
        }
        ++i;
    }
}

TEST_F(PostedEvents, ModifierEventsAndKeys)
{
    const quint64 cmdShift = EvFlagCommand | EvFlagShift;
    // In the driver's mask 8 stands for Command and 2 for Shift; 1, used further down, is Control.
    EXPECT_EQ(ITabletEvent::ModifyKeyToCGEventFlags(8 | 2), cmdShift);
    // A combination is posted as a single modifier key, so one code must stand for it: Shift (56)
    // comes before Command, and Control (59) before Command and Option.
    EXPECT_EQ(ITabletEvent::ModifierKeyCode(cmdShift), 56);
    EXPECT_EQ(ITabletEvent::ModifierKeyCode(EvFlagCommand | EvFlagOption | EvFlagControl), 59);

    ITabletEvent::PostModifyKeyEvent(cmdShift, true);
    // The same state again posts nothing, which is why two calls leave one record. After the
    // release below, the press counts as a change once more.
    ITabletEvent::PostModifyKeyEvent(cmdShift, true);
    EXPECT_EQ(Take().size(), 1);
    ITabletEvent::PostModifyKeyEvent(cmdShift, false);
    ITabletEvent::PostModifyKeyEvent(cmdShift, true);
    EXPECT_EQ(Take().size(), 2);

    // Shift+Command+S: modifier change, key; a second press repeats.
    TlKeyboard::keyboardDown(8 | 2, 1);
    TlKeyboard::keyboardDown(8 | 2, 1);
    TlKeyboard::keyboardUp(8 | 2, 1);
    QVector<sPostedEvent> ev = Take();
    // Two records for each press and two for the release. The key itself is at 1, 3 and 4, and the
    // release lets go of the key before the modifier.
    ASSERT_EQ(ev.size(), 6);
    EXPECT_EQ(F(ev[0], emEvField::KeyCode), 56);
    EXPECT_EQ(F(ev[1], emEvField::KeyCode), 1);
    EXPECT_EQ(ev[1].event.Flags(), cmdShift);
    EXPECT_EQ(F(ev[1], emEvField::Autorepeat), 0);
    EXPECT_EQ(F(ev[3], emEvField::Autorepeat), 1);
    EXPECT_EQ(ev[4].event.Type(), EvKeyUp);
    EXPECT_EQ(F(ev[5], emEvField::KeyCode), 56);
    EXPECT_EQ(ev[5].event.Type(), EvKeyUp);

    // Modifiers alone: the key and the "mflags" notification; mask 0 posts nothing.
    TlKeyboard::keyboardDown(0, TlKeyboard::kNoKey);
    EXPECT_TRUE(Take().isEmpty());
    TlKeyboard::keyboardDown(1, TlKeyboard::kNoKey);
    ev = Take();
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(F(ev[0], emEvField::KeyCode), 59);
    EXPECT_EQ(ev[1].route, sPostedEvent::Notification);
    EXPECT_EQ(ev[1].name, "mflags");
    // The notification carries the flags now in force: Control after the press, 0 after the
    // release.
    EXPECT_EQ(ev[1].info["eventFlags"].asInt64(), qint64(EvFlagControl));
    TlKeyboard::keyboardUp(1, TlKeyboard::kNoKey);
    ev = Take();
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(F(ev[0], emEvField::KeyCode), 59);
    EXPECT_EQ(ev[0].event.Type(), EvKeyUp);
    EXPECT_EQ(ev[1].info["eventFlags"].asInt64(), 0);
    // Press and release differ for mask 0: the press above posted nothing at all, the release
    // still announces its flags.
    TlKeyboard::keyboardUp(0, TlKeyboard::kNoKey);
    ev = Take();
    ASSERT_EQ(ev.size(), 1) << "no key to release, the notification only";
    EXPECT_EQ(ev[0].route, sPostedEvent::Notification);

    // Code 0 is the A key: Control+A posts the A key between its modifier.
    TlKeyboard::keyboardDown(1, 0);
    TlKeyboard::keyboardUp(1, 0);
    ev = Take();
    // The count alone proves little: Control without a key also gives two records down and two up.
    // The codes and types below show that the A key was posted and not taken for "no key".
    ASSERT_EQ(ev.size(), 4);
    EXPECT_EQ(F(ev[0], emEvField::KeyCode), 59);
    EXPECT_EQ(F(ev[1], emEvField::KeyCode), 0);
    EXPECT_EQ(ev[1].event.Flags(), quint64(EvFlagControl));
    EXPECT_EQ(ev[2].event.Type(), EvKeyUp);
    EXPECT_EQ(F(ev[2], emEvField::KeyCode), 0);
    EXPECT_EQ(F(ev[3], emEvField::KeyCode), 59);
}

TEST_F(PostedEvents, EscapeGoesThroughTheHidSystem)
{
    // 53 is Escape. Its modifier is pressed on the same route as the key, as a change of flags,
    // but released on the other one.
    TlKeyboard::keyboardDown(1, 53);
    TlKeyboard::keyboardUp(1, 53);
    const QVector<sPostedEvent> ev = Take();
    ASSERT_EQ(ev.size(), 4);
    EXPECT_EQ(ev[0].route, sPostedEvent::HidSystem);
    EXPECT_EQ(ev[0].event.Type(), EvFlagsChanged);
    EXPECT_EQ(ev[1].route, sPostedEvent::HidSystem);
    EXPECT_EQ(ev[1].event.Type(), EvKeyDown);
    EXPECT_EQ(ev[2].route, sPostedEvent::HidSystem);
    EXPECT_EQ(ev[2].event.Type(), EvKeyUp);
    EXPECT_EQ(ev[3].route, sPostedEvent::EventTap);   // the modifier release
    EXPECT_EQ(F(ev[3], emEvField::KeyCode), 59);
}

TEST_F(PostedEvents, OneKeyEventMarksARepeatedPressAndPostsNothingForEscape)
{
    // Each call and the one event it posts ("" for none): key, type,
    // flags, repeat mark.
    const struct {
        quint16 key;
        bool press;
        quint64 flags;
        const char* posted;
    } calls[] = {
        {12, true, 0, "12 down 0 no"},
        {12, true, 0, "12 down 0 repeat"},
        {12, false, EvFlagShift, "12 up shift no"},
        {12, true, EvFlagShift, "12 down shift no"},
        {7, true, 0, "7 down 0 no"},
        {53, true, 0, ""},
        {255, true, 0, ""},
        {53, false, 0, ""},
        {7, true, EvFlagControl | EvFlagCommand, "7 down control+command repeat"},
        {300, true, 0, "300 down 0 no"},
        {300, false, 0, "300 up 0 no"},
        {300, false, 0, "300 up 0 no"},
    };
    // Flags other than the three expected sets are printed as a number and an unknown type as "?",
    // so that a failure shows what really came.
    auto text = [](const sPostedEvent& e) {
        const quint64 f = e.event.Flags();
        QString flags = f == 0 ? QStringLiteral("0")
            : f == EvFlagShift ? QStringLiteral("shift")
            : f == (EvFlagControl | EvFlagCommand) ? QStringLiteral("control+command")
                                                   : QString::number(f);
        return QStringLiteral("%1 %2 %3 %4")
            .arg(F(e, emEvField::KeyCode))
            .arg(e.event.Type() == EvKeyDown ? "down" : e.event.Type() == EvKeyUp ? "up" : "?")
            .arg(flags)
            .arg(F(e, emEvField::Autorepeat) == 1 ? "repeat" : "no");
    };
    for (const auto& c : calls) {
        ITabletEvent::PostKeyboardEvent(c.key, c.press, c.flags);
        QStringList got;
        for (const sPostedEvent& e : Take()) {
            EXPECT_EQ(e.route, sPostedEvent::EventTap);
            got << text(e);
        }
        // Joining the records makes a surplus event visible in the comparison, and no event at all
        // gives the "" of the table.
        EXPECT_EQ(got.join(" | ").toStdString(), c.posted) << c.key << (c.press ? " press" : " release");
    }
}

TEST_F(PostedEvents, OfAListOfKeysOnlyTheLastIsPosted)
{
    // The flags go with the one key that is posted, 9; nothing is recorded for 3 and 7.
    ITabletEvent::PostKeyboardEvents({3, 7, 9}, true, EvFlagControl);
    QVector<sPostedEvent> ev = Take();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].route, sPostedEvent::EventTap);
    EXPECT_EQ(ev[0].event.Type(), EvKeyDown);
    EXPECT_EQ(F(ev[0], emEvField::KeyCode), 9);
    EXPECT_EQ(ev[0].event.Flags(), quint64(EvFlagControl));
    ITabletEvent::PostKeyboardEvents({4}, false, 0);
    ev = Take();
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].event.Type(), EvKeyUp);
    EXPECT_EQ(F(ev[0], emEvField::KeyCode), 4);
    EXPECT_EQ(ev[0].event.Flags(), 0u);
    // Without a key the flags are not posted on their own, neither as a modifier key nor as a
    // notification.
    ITabletEvent::PostKeyboardEvents({}, true, EvFlagShift);
    EXPECT_TRUE(Take().isEmpty());
}

TEST_F(PostedEvents, AFrameworkKeyEventGoesToThisProgramsFocusWithTheMasksModifiers)
{
    // Notes key events on their way to the field and answers false, so the field still gets them.
    // It is declared before the field and thus outlives it.
    struct Seen : QObject {
        QStringList keys;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
                const auto* k = static_cast<QKeyEvent*>(e);
                keys << QStringLiteral("%1 %2 %3")
                            .arg(e->type() == QEvent::KeyPress ? "press" : "release")
                            .arg(k->key())
                            .arg(int(k->modifiers()));
            }
            return false;
        }
    } seen;
    QLineEdit field;
    field.installEventFilter(&seen);
    field.show();
    QApplication::setActiveWindow(&field);
    field.setFocus(Qt::OtherFocusReason);
    // Focus may come some time after the window is shown, through events that have to be run.
    // Posting before it has arrived would leave the keys without a receiver.
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        QCoreApplication::processEvents();
        return QGuiApplication::focusObject() == &field;
    }));

    // The mask is translated to the framework's modifiers: 1 and 2 become Control and Shift, 4 and
    // 8 become Alt and Meta. The mask 0 of the third call must arrive as no modifier.
    ITabletEvent::PostKeyboardEvent2(Qt::Key_B, true, 1 | 2);
    ITabletEvent::PostKeyboardEvent2(Qt::Key_B, false, 4 | 8);
    ITabletEvent::PostKeyboardEvent2(Qt::Key_C, true, 0);
    EXPECT_TRUE(seen.keys.isEmpty()) << "posted, not sent";
    // Delivers what is waiting in the queue, in the order it was posted; until then the filter
    // must have seen nothing.
    QCoreApplication::sendPostedEvents();
    const QStringList expected = {
        QStringLiteral("press %1 %2").arg(int(Qt::Key_B)).arg(int(Qt::ControlModifier | Qt::ShiftModifier)),
        QStringLiteral("release %1 %2").arg(int(Qt::Key_B)).arg(int(Qt::AltModifier | Qt::MetaModifier)),
        QStringLiteral("press %1 0").arg(int(Qt::Key_C)),
    };
    EXPECT_EQ(seen.keys, expected);
    EXPECT_TRUE(Take().isEmpty()) << "nothing for the system";
}

TEST_F(PostedEvents, TheWheelsDataIsAMailSentNowhere)
{
    EXPECT_TRUE(IWheel::InitWheelInterface());
    EXPECT_FALSE(IWheel::IsEnableWheel());
    sPtFromWheel wheel;
    wheel.x = 1200;
    wheel.y = -3;
    // v8 comes out as "KeyMap", 0x5A being 90, and v9 as "Rotate", where 0xFF has to stay 255 and
    // not turn into -1. The negative Y keeps its sign.
    wheel.v8 = 0x5A;
    wheel.v9 = 0xFF;
    wheel.maxX = 50800;
    wheel.maxY = 31750;
    Json::Value expected;
    Json::Reader().parse(R"({"cmd": "WheelData", "param": {"X": 1200, "Y": -3, "KeyMap": 90, "Rotate": 255,
                             "MaxX": 50800, "MaxY": 31750}})", expected);
    EXPECT_EQ(IWheel::SendWheelData(wheel), expected);
    EXPECT_TRUE(Take().isEmpty());
}

TEST_F(PostedEvents, MediaKeys)
{
    Mac_PostMultimediaEvent(7, true);
    Mac_PostMultimediaEvent(7, false);
    const QVector<sPostedEvent> ev = Take();
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(ev[0].event.Type(), EvSystemDefined);
    // The key sits above the lower sixteen bits and the state below it: 7 << 16 is 0x70000, to
    // which a press adds 0xA00 and a release 0xB00.
    EXPECT_EQ(qint64(F(ev[0], emEvField::Data1)), 0x70A00);
    EXPECT_EQ(qint64(F(ev[1], emEvField::Data1)), 0x70B00);
    EXPECT_EQ(F(ev[0], emEvField::Subtype), 8);
    EXPECT_EQ(qint64(F(ev[0], emEvField::Data2)), -1);
}

TEST_F(PostedEvents, FlagChangedTakesOnlyAWholeNumberThatFitsSixtyFourBits)
{
    // None of the accepted rows results in 7, so finding it afterwards means the notification was
    // ignored.
    constexpr qint64 kBefore = 7;
    // 4.0 counts as whole, and both ends of the signed range are taken, while one above the upper
    // end is refused. The lowest value is written as a subtraction because its digits without the
    // sign do not fit a signed 64-bit literal. The last row has the right number, but in an array
    // and not under its name.
    const struct {
        const char* info;
        qint64 flags;
    } cases[] = {
        {R"({"eventFlags": 131072})", 131072},
        {R"({"eventFlags": -1})", -1},
        {R"({"eventFlags": 9223372036854775807})", 9223372036854775807LL},
        {R"({"eventFlags": -9223372036854775808})", qint64(-9223372036854775807LL - 1)},
        {R"({"eventFlags": 4.0})", 4},
        {R"({"eventFlags": 18446744073709551615})", kBefore},
        {R"({"eventFlags": 9223372036854775808})", kBefore},
        {R"({"eventFlags": 1e19})", kBefore},
        {R"({"eventFlags": -1e19})", kBefore},
        {R"({"eventFlags": 0.5})", kBefore},
        {R"({"eventFlags": "131072"})", kBefore},
        {R"({"eventFlags": true})", kBefore},
        {R"({"eventFlags": [131072]})", kBefore},
        {R"({"eventFlags": null})", kBefore},
        {R"({})", kBefore},
        {R"([131072])", kBefore},
    };
    // Observers run in the order they came: once this one has seen a
    // notification, the driver's has read it.
    int seen = 0;
    // Removes the observer however the test ends, a failed ASSERT included; its callback refers to
    // the local `seen`, which must not be used after the test.
    struct Observer {
        int token;
        ~Observer() { ZDistNotify::RemoveObserver(token); }
    } counter{ZDistNotify::AddObserver(QStringLiteral("FlagChanged"),
                                       [&seen](const QString&, const Json::Value&) { ++seen; })};
    const auto post = [&seen](const Json::Value& info) {
        // Read before posting: were the notification counted first, the wait would look for one
        // more and run out of time.
        const int before = seen;
        ZDistNotify::Post(QStringLiteral("FlagChanged"), info);
        return TestHelper::WaitUntil([&] { return seen > before; });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        Json::Value start(Json::objectValue), info;
        // Every row starts from 7, set by a notification too, so the result of the row before
        // cannot pass for this one's. It also shows that notifications are getting through at all,
        // without which the refused rows would mean nothing.
        start["eventFlags"] = Json::Int64(kBefore);
        ASSERT_TRUE(post(start));
        ASSERT_EQ(TlKeyboard::ModifierFlags(), kBefore);
        // The text has to be valid JSON, so that a refusal is due to the value and not to a failed
        // parse.
        ASSERT_TRUE(Json::Reader().parse(c.info, info));
        ASSERT_TRUE(post(info));
        EXPECT_EQ(TlKeyboard::ModifierFlags(), c.flags);
    }
}
