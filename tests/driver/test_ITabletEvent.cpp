// System events the driver posts, as the platform's recorder sees them.
#include "driver/translate/ITabletEvent.h"
#include "platform/events/ZDistNotify.h"
#include "platform/events/ZEventPost.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZPlatClock.h"
#include "platform/sim/ZSimInput.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

using namespace Drv;

namespace {

class PostedEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZSimInput::Reset();
        ZPlatClock::SetFixed(1000000);
        ITabletEvent::Reset();
        TlKeyboard::Init();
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

sTabletBaiseInfo Info()
{
    sTabletBaiseInfo i;
    i.nMaxX = 50800;
    i.nMaxY = 31750;
    i.nMaxP = 8192;
    return i;
}

double F(const sPostedEvent& r, emEvField f) { return r.event.Field(f, -999); }

} // namespace

TEST_F(PostedEvents, TabletPointerFields)
{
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
        EXPECT_EQ(F(ev[0], emEvField::PointerType), pen ? 1 : 3);
        EXPECT_EQ(F(ev[0], emEvField::EnterProximity), 1);
        EXPECT_EQ(F(ev[0], emEvField::VendorId), 14438);
        EXPECT_EQ(F(ev[0], emEvField::CapabilityMask), 1479);
        EXPECT_EQ(F(ev[0], emEvField::MouseSubtype), 2);
    }
}

TEST_F(PostedEvents, DoubleClickReplacement)
{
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
        ZPlatClock::Advance(p.afterMs);
        ITabletEvent::SendTabletPointerEx(p.x, 50, 100, 0, 0, Info(), EvLeftDown);
        const QVector<sPostedEvent> ev = Take();
        if (p.doubleClick) {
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
    EXPECT_EQ(ITabletEvent::ModifyKeyToCGEventFlags(8 | 2), cmdShift);
    EXPECT_EQ(ITabletEvent::ModifierKeyCode(cmdShift), 56);
    EXPECT_EQ(ITabletEvent::ModifierKeyCode(EvFlagCommand | EvFlagOption | EvFlagControl), 59);

    ITabletEvent::PostModifyKeyEvent(cmdShift, true);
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
    EXPECT_EQ(ev[1].info["eventFlags"].asInt64(), qint64(EvFlagControl));
    TlKeyboard::keyboardUp(1, TlKeyboard::kNoKey);
    ev = Take();
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(F(ev[0], emEvField::KeyCode), 59);
    EXPECT_EQ(ev[0].event.Type(), EvKeyUp);
    EXPECT_EQ(ev[1].info["eventFlags"].asInt64(), 0);
    TlKeyboard::keyboardUp(0, TlKeyboard::kNoKey);
    ev = Take();
    ASSERT_EQ(ev.size(), 1) << "no key to release, the notification only";
    EXPECT_EQ(ev[0].route, sPostedEvent::Notification);

    // Code 0 is the A key: Control+A posts the A key between its modifier.
    TlKeyboard::keyboardDown(1, 0);
    TlKeyboard::keyboardUp(1, 0);
    ev = Take();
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

TEST_F(PostedEvents, MediaKeys)
{
    Mac_PostMultimediaEvent(7, true);
    Mac_PostMultimediaEvent(7, false);
    const QVector<sPostedEvent> ev = Take();
    ASSERT_EQ(ev.size(), 2);
    EXPECT_EQ(ev[0].event.Type(), EvSystemDefined);
    EXPECT_EQ(qint64(F(ev[0], emEvField::Data1)), 0x70A00);
    EXPECT_EQ(qint64(F(ev[1], emEvField::Data1)), 0x70B00);
    EXPECT_EQ(F(ev[0], emEvField::Subtype), 8);
    EXPECT_EQ(qint64(F(ev[0], emEvField::Data2)), -1);
}

TEST_F(PostedEvents, FlagChangedTakesOnlyAWholeNumberThatFitsSixtyFourBits)
{
    constexpr qint64 kBefore = 7;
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
    struct Observer {
        int token;
        ~Observer() { ZDistNotify::RemoveObserver(token); }
    } counter{ZDistNotify::AddObserver(QStringLiteral("FlagChanged"),
                                       [&seen](const QString&, const Json::Value&) { ++seen; })};
    const auto post = [&seen](const Json::Value& info) {
        const int before = seen;
        ZDistNotify::Post(QStringLiteral("FlagChanged"), info);
        return TestHelper::WaitUntil([&] { return seen > before; });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        Json::Value start(Json::objectValue), info;
        start["eventFlags"] = Json::Int64(kBefore);
        ASSERT_TRUE(post(start));
        ASSERT_EQ(TlKeyboard::ModifierFlags(), kBefore);
        ASSERT_TRUE(Json::Reader().parse(c.info, info));
        ASSERT_TRUE(post(info));
        EXPECT_EQ(TlKeyboard::ModifierFlags(), c.flags);
    }
}
