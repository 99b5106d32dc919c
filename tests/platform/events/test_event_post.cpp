/*
 * Checks that posted input events leave exact records in ZEventRecorder and that posting updates
 * the cursor position and modifier state. Events go through the event tap or the HID system, and
 * the tests read back the records or the state kept by ZEventPost. Distributed notifications land
 * in the same recorder, while their observers are called later, when the main loop is pumped.
 * Sequence numbers and the cursor carry over from one post to the next, so the tables read them
 * before posting and compare against that.
 */
#include "platform/events/ZDistNotify.h"
#include "platform/events/ZEventPost.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZSimInput.h"
#include "tests/platform/sim/SimTestUtil.h"

#include <QThread>
#include <atomic>

using SimTest::PumpUntil;

namespace {

class EventPostTest : public SimTest::World {};

ZPlatEvent TabletPointer()
{
    ZPlatEvent e = ZPlatEvent::Mouse(EvLeftDragged, QPointF(640.5, 360.25), 0);
    e.SetField(emEvField::MouseSubtype, 1);
    e.SetField(emEvField::TabletPointX, 640);
    e.SetField(emEvField::TabletPressure, 0.5);
    // The .0 forces a floating-point division; 10 / 64 in integers would be 0. The result 0.15625
    // is exact in binary, so it survives a round trip without rounding.
    e.SetField(emEvField::TiltX, 10 / 64.0);
    e.SetField(emEvField::TiltY, -20 / 64.0);
    e.SetField(emEvField::DeviceId, 1095);
    return e;
}

ZPlatEvent Proximity(bool pen)
{
    ZPlatEvent e = ZPlatEvent::Empty();
    e.SetType(EvTabletProximity);
    // 14438 is 0x3866, the vendor id that the HID tests match on.
    e.SetField(emEvField::VendorId, 14438);
    // 1 stands for the pen tip side and 3 for the eraser.
    e.SetField(emEvField::PointerType, pen ? 1 : 3);
    e.SetField(emEvField::EnterProximity, 1);
    return e;
}

ZPlatEvent KeyWithFlags(quint16 key, bool down, quint64 flags)
{
    ZPlatEvent e = ZPlatEvent::Keyboard(key, down);
    e.SetFlags(flags);
    return e;
}

} // namespace

TEST_F(EventPostTest, RecorderKeepsTheFieldsOfEveryKind)
{
    // A fixed clock lets the recorded time be compared exactly. Each case moves it on by 7, so the
    // first record carries 1700000000007 and a stale time would be noticed.
    ZPlatClock::SetFixed(1700000000000);
    struct Case {
        const char* what;
        std::function<void()> post;
        const char* route;
        int type;
        // Only the fields listed here are compared; others in the record are ignored. The flags,
        // in contrast, must match exactly.
        std::map<std::string, double> fields;
        quint64 flags;
    } cases[] = {
        {"tablet pointer", [] { ZEventPost::Post(TabletPointer()); }, "event_tap", EvLeftDragged,
         {{"mouse_subtype", 1}, {"tablet_x", 640}, {"tablet_pressure", 0.5}, {"tilt_x", 10 / 64.0},
          {"tilt_y", -20 / 64.0}, {"device_id", 1095}}, 0},
        {"proximity, eraser", [] { ZEventPost::Post(Proximity(false)); }, "event_tap", EvTabletProximity,
         {{"vendor_id", 14438}, {"pointer_type", 3}, {"enter_proximity", 1}}, 0},
        {"right click down", [] {
             ZPlatEvent e = ZPlatEvent::Mouse(EvRightDown, QPointF(1, 2), 1);
             e.SetField(emEvField::ClickState, 1);
             e.SetFlags(EvFlagCommand);
             ZEventPost::Post(e);
         }, "event_tap", EvRightDown, {{"mouse_button", 1}, {"click_state", 1}}, EvFlagCommand},
        {"scroll", [] { ZEventPost::Post(ZPlatEvent::Scroll(0, 2, 0, -20)); }, "event_tap", EvScroll,
         {{"scroll_units", 0}, {"scroll_wheel_count", 2}, {"scroll_delta1", 0}, {"scroll_delta2", -20}}, 0},
        {"key with modifiers", [] { ZEventPost::Post(KeyWithFlags(8, true, EvFlagCommand | EvFlagShift)); },
         "event_tap", EvKeyDown, {{"key_code", 8}}, EvFlagCommand | EvFlagShift},
        {"media key mute", [] {
             // (7 << 16) + 0xA00 is 0x70A00, the data1 value expected below.
             ZEventPost::Post(ZPlatEvent::SystemDefined(QPointF(), 0xA00, 8, (7 << 16) + 0xA00, -1));
         }, "event_tap", EvSystemDefined, {{"subtype", 8}, {"data1", 0x70A00}, {"data2", -1}}, 0xA00},
        {"escape through the HID system", [] {
             // The connection has to be open while the event is posted. The final 0 leaves out the
             // set-flags option, yet the record still carries the flags value 8.
             const quint32 c = ZEventPost::OpenHidSystem();
             ZEventPost::HidPostEvent(c, EvKeyDown, QPointF(), 53, false, 2, 8, 0);
             ZEventPost::CloseHidSystem(c);
         }, "hid_system", EvKeyDown, {{"key_code", 53}, {"autorepeat", 0}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading only what follows this number keeps the records of earlier cases out, so the
        // recorder needs no clearing.
        const quint64 before = ZEventRecorder::LastSeq();
        ZPlatClock::Advance(7);
        c.post();
        const QVector<sPostedEvent> recs = ZEventRecorder::Since(before);
        ASSERT_EQ(recs.size(), 1);
        const Json::Value v = recs[0].ToJson();
        EXPECT_EQ(v["route"].asString(), c.route);
        EXPECT_EQ(v["type"].asInt(), c.type);
        EXPECT_EQ(v["flags"].asUInt64(), c.flags);
        // One post uses up exactly one sequence number.
        EXPECT_EQ(v["seq"].asUInt64(), before + 1);
        EXPECT_EQ(v["time"].asInt64(), ZPlatClock::NowMs());
        for (const auto& f : c.fields)
            EXPECT_DOUBLE_EQ(v["fields"][f.first].asDouble(), f.second) << f.first;
    }
}

TEST_F(EventPostTest, MouseAndTabletEventsMoveTheCursor)
{
    struct Case {
        int type;
        bool moves;
    } cases[] = {
        {EvMoved, true}, {EvLeftDown, true}, {EvLeftDragged, true}, {EvOtherUp, true},
        {EvTabletProximity, false}, {EvKeyDown, false}, {EvScroll, false},
    };
    // Each case gets a fresh position, so a move cannot be confused with the place left by the
    // case before. The fourth case ends at (40, 20); the proximity event carries (50, 25) and must
    // leave the cursor at (40, 20).
    double x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QPointF before = ZEventPost::CursorPos();
        // Types that are not mouse events are built this way too: they carry a position, so only
        // their type can keep the cursor still.
        ZPlatEvent e = ZPlatEvent::Mouse(c.type, QPointF(x, x / 2), 0);
        ZEventPost::Post(e);
        EXPECT_EQ(ZEventPost::CursorPos(), c.moves ? QPointF(x, x / 2) : before);
        // An empty event takes its location from the current cursor.
        EXPECT_EQ(ZPlatEvent::Empty().Location(), ZEventPost::CursorPos());
        x += 10;
    }
}

TEST_F(EventPostTest, ModifierStateFollowsKeyboardAndHidFlags)
{
    ZEventPost::Post(KeyWithFlags(56, true, EvFlagShift | 0x2));   // device bits are not modifiers
    EXPECT_EQ(ZEventPost::ModifierFlags(), quint64(EvFlagShift));
    ZEventPost::Post(KeyWithFlags(56, false, 0));
    EXPECT_EQ(ZEventPost::ModifierFlags(), 0u);
    ZEventPost::Post(ZPlatEvent::Scroll(0, 2, 1, 0));
    EXPECT_EQ(ZEventPost::ModifierFlags(), 0u);

    const quint32 c = ZEventPost::OpenHidSystem();
    ASSERT_NE(c, 0u);
    // This event and the next differ only in the last argument: with 0 the modifier state stays,
    // with 1 it takes over the event's flags.
    EXPECT_TRUE(ZEventPost::HidPostEvent(c, EvFlagsChanged, QPointF(), 53, false, 2, EvFlagControl, 0));
    EXPECT_EQ(ZEventPost::ModifierFlags(), 0u) << "without the set-flags option nothing changes";
    EXPECT_TRUE(ZEventPost::HidPostEvent(c, EvFlagsChanged, QPointF(), 53, false, 2, EvFlagControl, 1));
    EXPECT_EQ(ZEventPost::ModifierFlags(), quint64(EvFlagControl));
    ZEventPost::CloseHidSystem(c);
}

TEST_F(EventPostTest, ClosedOrMissingHidSystemPostsNothing)
{
    const quint64 before = ZEventRecorder::LastSeq();
    // 0 is also what OpenHidSystem() returns when the system is unavailable, so a caller that
    // ignores that failure ends up here.
    EXPECT_FALSE(ZEventPost::HidPostEvent(0, EvKeyDown, QPointF(), 53, false, 2, 8, 0));
    const quint32 c = ZEventPost::OpenHidSystem();
    ZEventPost::CloseHidSystem(c);
    EXPECT_FALSE(ZEventPost::HidPostEvent(c, EvKeyDown, QPointF(), 53, false, 2, 8, 0));
    ZSimInput::SetHidSystemAvailable(false);
    EXPECT_EQ(ZEventPost::OpenHidSystem(), 0u);
    // None of the refused posts may leave a record.
    EXPECT_EQ(ZEventRecorder::LastSeq(), before);
}

TEST_F(EventPostTest, NotificationsReachObserversOnTheMainThread)
{
    QVector<qint64> seen;
    bool offMain = false;
    const int token = ZDistNotify::AddObserver("FlagChanged", [&](const QString&, const Json::Value& info) {
        offMain |= QThread::currentThread() != qApp->thread();
        // -1 marks a notification whose info has no integer under this key.
        seen.append(info["eventFlags"].isInt64() ? info["eventFlags"].asInt64() : -1);
    });
    Json::Value info(Json::objectValue);
    info["eventFlags"] = Json::Int64(EvFlagShift);
    // Posting from another thread gives the main-thread check something to prove. The main thread
    // sits in join() meanwhile, so Post() must return without waiting for the observers.
    std::thread poster([&] {
        ZDistNotify::Post("FlagChanged", info);
        ZDistNotify::Post("mflags", info);             // another name
        ZDistNotify::Post("FlagChanged", Json::Value(Json::objectValue));
    });
    poster.join();
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0], qint64(EvFlagShift));
    EXPECT_EQ(seen[1], -1);
    EXPECT_FALSE(offMain);

    const QVector<sPostedEvent> recs = ZEventRecorder::All();
    // The name without an observer is recorded as well, and the records keep the order of posting.
    ASSERT_EQ(recs.size(), 3);
    EXPECT_EQ(recs[1].ToJson()["name"].asString(), "mflags");
    EXPECT_EQ(recs[1].ToJson()["info"]["eventFlags"].asInt64(), qint64(EvFlagShift));

    // Still queued when the observer is removed, since the loop has not run in between.
    ZDistNotify::Post("FlagChanged", info);
    ZDistNotify::RemoveObserver(token);
    ASSERT_TRUE(TestHelper::WaitPosted());
    EXPECT_EQ(seen.size(), 2) << "a removed observer is not called, not even for queued posts";
}

TEST_F(EventPostTest, RecorderIsBoundedAndWaitable)
{
    for (int i = 0; i < ZEventRecorder::kCapacity + 5; ++i)
        ZEventPost::Post(ZPlatEvent::Scroll(0, 1, 1, 0));
    const QVector<sPostedEvent> all = ZEventRecorder::All();
    ASSERT_EQ(all.size(), ZEventRecorder::kCapacity);
    // Five more events than fit were posted. The oldest five are dropped and the rest is a run
    // without gaps, so first and last differ by the capacity minus one.
    EXPECT_EQ(all.first().seq + ZEventRecorder::kCapacity - 1, all.last().seq);

    const quint64 last = ZEventRecorder::LastSeq();
    // Nothing newer exists, so the wait runs out.
    EXPECT_FALSE(ZEventRecorder::WaitForMore(last, 10));
    QVector<quint64> heard;
    const int token = ZEventRecorder::Listen([&](const sPostedEvent& r) { heard.append(r.seq); });
    // The event is posted once this thread waits for it.
    const long waiter = TestHelper::ThreadId();
    std::atomic<bool> waiting{false};
    bool sawWait = false;
    std::thread poster([&] {
        // Holding the post back until the main thread is blocked on a condition proves that
        // WaitForMore() is woken by the event and does not merely find it already there. The flag
        // rules out an earlier, unrelated wait.
        sawWait = TestHelper::WaitUntil([&] { return waiting && TestHelper::IsBlocked(waiter, TestHelper::Wait::Condition); });
        ZEventPost::Post(ZPlatEvent::Mouse(EvMoved, QPointF(3, 4), 0));
    });
    waiting = true;
    EXPECT_TRUE(ZEventRecorder::WaitForMore(last, 20000));
    poster.join();
    EXPECT_TRUE(sawWait);
    ZEventRecorder::Unlisten(token);
    ZEventPost::Post(ZPlatEvent::Mouse(EvMoved, QPointF(5, 6), 0));
    // Read after the poster has been joined. The second move came after Unlisten() and must be
    // absent.
    EXPECT_EQ(heard, QVector<quint64>{last + 1});
}
