// The kinds of a key function performed one at a time, as the helpers that
// nothing in the driver calls perform them.
#include "common/ipc/PressureChannel_QT.h"
#include "driver/mail/DrvMailCmd.h"
#include "driver/translate/ZTranslateContext.h"
#include "tests/driver/TranslateFixture.h"

#include <QCoreApplication>
#include <functional>

using namespace Drv;
using namespace DriverTest;

namespace {

// The settings text given to Load is empty here, so the helpers run on the fixture's plain
// settings. What a test expects comes from the key function record it passes in.
class KeyHelpers : public TranslateTest {
protected:
    void SetUp() override
    {
        TranslateTest::SetUp();
        Load("");
    }
    ZTranslateContext& C() { return m_tablet->Context(); }
};

// Builds the record from its JSON text. The parse check is EXPECT because a fatal gtest assertion
// cannot be used in a function that returns a value; on bad text the failure is noted with the
// text and the record is still returned.
sEKInfo Function(const char* json)
{
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(json, v)) << json;
    sEKInfo info;
    info.InitWithJson(v);
    return info;
}

} // namespace

TEST_F(KeyHelpers, EachKindAloneDoesWhatTheKeyFunctionDoesForIt)
{
    CfgWndMails bus;
    // The process id in the name keeps two test processes running at once from sharing one
    // pressure map.
    PressureChannel_QT channel(QStringLiteral("PellanTestPressure_%1").arg(QCoreApplication::applicationPid()));
    channel.CreateMapFile();
    m_tablet->SetPressureChannel(&channel);
    using Act = std::function<void(ZTranslateContext&, const sEKInfo&)>;
    const Act kbtn = [](ZTranslateContext&, const sEKInfo& e) { ZTranslateTabletEvent::DoKBTNFunc(e, KeyOpt_Click); };
    const Act mouse = [](ZTranslateContext& c, const sEKInfo& e) {
        ZTranslateTabletEvent::DoMOUSEFunc(c, e, KeyOpt_Click);
    };
    const Act precise = [](ZTranslateContext& c, const sEKInfo& e) { ZTranslateTabletEvent::DoPreciseMode(c, e); };
    // Captures the action by value, because the returned function is called long after this
    // parameter is gone.
    const auto scroll = [](emKeyOpt a) {
        return Act([a](ZTranslateContext& c, const sEKInfo& e) { ZTranslateTabletEvent::DoScroll(c, e, a); });
    };
    // EKFunc 3 joins keyboard kind 1 and mouse kind 2. With both in one record, the rows show that
    // a helper performs its own kind only: the keyboard helper posts key 8 and no mouse event, the
    // mouse helper posts "1 2" and no key.
    const char* const keysAndMouse = R"({"EKFunc": 3, "Keys": [8], "MouseKeyFun": 0, "ScrollV": 2})";
    // The function, the helper, whether the pen presses, and what follows:
    // the events, the mail to the configuration application (0: none) and
    // the pan mode (0 off, else its speed).
    const struct {
        const char* what;
        const char* function;
        Act act;
        bool pressing;
        const char* events;
        int mail;
        int pan;
    } rows[] = {
        {"keyboard kind", keysAndMouse, kbtn, false, "10:k8 11:k8", 0, 0},
        {"keyboard kind while the pen presses", keysAndMouse, kbtn, true, "10:k8 11:k8", 0, 0},
        {"keyboard kind pressed",  keysAndMouse,
         [](ZTranslateContext&, const sEKInfo& e) { ZTranslateTabletEvent::DoKBTNFunc(e, KeyOpt_Down); }, false,
         "10:k8", 0, 0},
        {"keyboard kind released",  keysAndMouse,
         [](ZTranslateContext&, const sEKInfo& e) { ZTranslateTabletEvent::DoKBTNFunc(e, KeyOpt_Up); }, false,
         "11:k8", 0, 0},
        {"no keyboard kind", R"({"EKFunc": 2, "Keys": [8]})", kbtn, false, "", 0, 0},
        {"mouse kind", keysAndMouse, mouse, false, "1 2", 0, 0},
        {"mouse kind while the pen presses", keysAndMouse, mouse, true, "", 0, 0},
        {"no mouse kind", R"({"EKFunc": 1, "MouseKeyFun": 0})", mouse, false, "", 0, 0},
        {"precise mode", R"({"EKFunc": 128, "PreciseV": 2})", precise, false, "", DrvMail::PreciseModeKey, 0},
        {"no precise kind", R"({"EKFunc": 1, "PreciseV": 2})", precise, false, "", 0, 0},
        {"pan pressed, whatever the kind", R"({"EKFunc": 0, "ScrollV": 4})", scroll(KeyOpt_Down), false, "", 0, 4},
        {"pan clicked", R"({"EKFunc": 256, "ScrollV": 2})", scroll(KeyOpt_Click), false, "", 0, 4},
        {"pan released", keysAndMouse, scroll(KeyOpt_Up), false, "", 0, 0},
    };
    // The tablet is not reset between rows, so the pan rows depend on their order. The press turns
    // pan on at speed 4, the click leaves it at 4 although its own ScrollV is 2, and the release
    // turns it off.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The pressure in the channel is what tells the helpers that the pen presses. At 500 the
        // mouse kind posts nothing, while the keyboard kind still posts its keys.
        channel.WitePressure(r.pressing ? 500 : 0, 16383);
        bus.mails.clear();
        const sEKInfo info = Function(r.function);
        r.act(C(), info);
        EXPECT_EQ(TakeShort(), r.events);
        ZSimMainQueue::Drain();
        if (r.mail) {
            // The mail may arrive after the helper has returned, hence the wait. It is an ASSERT
            // because front() on an empty list is undefined.
            ASSERT_TRUE(TestHelper::WaitUntil([&] { return !bus.mails.empty(); }));
            EXPECT_EQ(bus.mails.front()["cmd"].asInt(), r.mail);
            EXPECT_EQ(bus.mails.front()["param"]["PreciseV"].asInt(), info.PreciseV);
        } else {
            EXPECT_TRUE(bus.mails.empty());
        }
        // Checked on the rows without pan too, so a helper of another kind that switched pan on
        // would show up here.
        EXPECT_EQ(m_tablet->IsScroll(), r.pan != 0);
        if (r.pan) {
            EXPECT_EQ(m_tablet->ScrollSpeed(), r.pan);
        }
    }
    m_tablet->SetPressureChannel(nullptr);
}

TEST_F(KeyHelpers, OneKeyCodeAndOneMediaKey)
{
    // One key code with a modifier mask (Control 1), each action.
    const struct {
        emKeyOpt opt;
        const char* events;
    } keys[] = {
        {KeyOpt_Click, "10:k59 10:k6 11:k6 11:k59"},
        {KeyOpt_Down, "10:k59 10:k6"},
        {KeyOpt_Up, "11:k6 11:k59"},
    };
    // The modifier encloses the key: 59 goes down before 6 and comes up after it. A click is the
    // events of Down followed by those of Up.
    for (const auto& k : keys) {
        ZTranslateTabletEvent::DoKeyCode(1, uint8_t(6), k.opt);
        EXPECT_EQ(TakeShort(), k.events) << k.opt;
    }
    // A media key by its number: its press and release.
    const char* const media[] = {
        "14:d70a00 14:d70b00",     // mute
        "14:da00 14:db00",         // volume up
        "14:d10a00 14:d10b00",     // volume down
        "14:d120a00 14:d120b00",   // previous track
        "14:d100a00 14:d100b00",   // play or pause
        "14:d110a00 14:d110b00",   // next track
        "",
    };
    // Runs from -1 to 6, so both a number below the first media key and the one after the last
    // (the empty entry) are tried and post nothing. Without the cast to int, -1 would be compared
    // as a huge unsigned number and the loop would not run at all.
    for (int n = -1; n < int(std::size(media)); ++n) {
        ZTranslateTabletEvent::DoMultimediaFunc(n);
        EXPECT_EQ(TakeShort(), n < 0 ? "" : media[n]) << n;
    }
}
