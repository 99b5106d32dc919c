// The mails one tablet sends to the configuration application: what each
// carries, and the dial indicator they switch.
#include "driver/mail/DrvMailCmd.h"
#include "driver/tablet/ZTabletMails.h"
#include "tests/driver/DriverHarness.h"
#include "tests/driver/TabletFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Drv;
using DriverTest::CfgWndMails;

namespace {

// Drives a ZTabletMails built for the tablet "U7" and checks the JSON of the mails that reach the
// configuration application's side. A test hands a lambda to Sent, which collects what arrives
// while the lambda runs and waits for the expected number. The sender is a member of the fixture,
// so its dial indicator carries over from one call to the next within a test, while each test
// starts with a new one.
class TabletMails : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        DriverTest::StartTabletWorld(m_dir.path() + "/EKeySetting.dt");
    }
    // The mails posted by `send`, once they have arrived.
    std::vector<Json::Value> Sent(size_t count, const std::function<void(ZTabletMails&)>& send)
    {
        // The collector is made before the sending and anew for each call, so a mail counted by an
        // earlier call is not in this list.
        CfgWndMails bus;
        send(m_mails);
        // A wait that runs out fails the test but still returns the short list, so callers assert
        // the size before they index it.
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return bus.mails.size() >= count; }));
        return bus.mails;
    }
    QTemporaryDir m_dir;
    ZTabletMails m_mails{"U7"};
};

TEST_F(TabletMails, EachNotificationNamesTheTabletAndWhatItIsAbout)
{
    const struct {
        const char* what;
        std::function<void(ZTabletMails&)> send;
        int cmd;
        const char* member;   // the member that carries the value, with the value
        int value;
        // Checked both ways: the precise mode and pen mails must have no appPath member at all,
        // not merely an empty one.
        bool appPath;
    } cases[] = {
        {"key pressed", [](ZTabletMails& m) { m.PostMsgToUIWnd_HKeyDown("/A.app", 3); }, DrvMail::HKeyDown,
         "HKeyNum", 3, true},
        {"key group", [](ZTabletMails& m) { m.OnSelectKeyGroup("/A.app", 2); }, DrvMail::SelectKeyGroup,
         "KeyGroupNum", 2, true},
        {"virtual keyboard", [](ZTabletMails& m) { m.OnShowVKeyBoard("/A.app", 1); }, DrvMail::ShowVKeyboard,
         "VKeyBoardNum", 1, true},
        {"touch key value", [](ZTabletMails& m) { m.OnShowHKeyValue("/A.app", 4); }, DrvMail::HKeyValue,
         "HKeyIndex", 4, true},
        {"precise mode", [](ZTabletMails& m) { m.OnPreciseMode(5); }, DrvMail::PreciseModeKey, "PreciseV", 5, false},
        {"pen", [](ZTabletMails& m) { m.OnPenChanged(6); }, DrvMail::PenChanged, "PenID", 6, false},
        {"dial stepped", [](ZTabletMails& m) { m.OnDialGroupStepped("/A.app", 1); }, DrvMail::ShowSwitchMekMuxFunc,
         "mkeyNum", 1, true},
    };
    for (const auto& c : cases) {
        const std::vector<Json::Value> mails = Sent(1, c.send);
        ASSERT_EQ(mails.size(), 1u) << c.what;
        const Json::Value& m = mails[0];
        EXPECT_EQ(m["cmd"].asInt(), c.cmd) << c.what;
        EXPECT_EQ(m["param"]["UUID"].asString(), "U7") << c.what;
        EXPECT_EQ(m["param"][c.member].asInt(), c.value) << c.what;
        EXPECT_EQ(m["param"].isMember("appPath"), c.appPath) << c.what;
        if (c.appPath) {
            EXPECT_EQ(m["param"]["appPath"].asString(), "/A.app") << c.what;
        }
    }
    // A dial stepped while nothing is in front still names an application.
    const std::vector<Json::Value> mails = Sent(1, [](ZTabletMails& m) { m.OnDialGroupStepped(QString(), 0); });
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["param"]["appPath"].asString(), "");
    EXPECT_EQ(mails[0]["param"]["show"].asInt(), 1);
}

TEST_F(TabletMails, TheDialIndicatorShowsSwitchesAndHides)
{
    // The state runs on from row to row. Dial 1 pressed while dial 1 is shown hides the indicator
    // and sets the shown dial to -1, whereas dial 1 pressed while dial 0 is shown only switches
    // it.
    const struct {
        int dial;      // the dial whose key was pressed; -1: the setting finished
        int show;      // the mail's "show"
        bool shown;    // afterwards
        int shownDial;
    } steps[] = {
        {0, 1, true, 0}, {1, 1, true, 1}, {1, 0, false, -1}, {2, 1, true, 2}, {-1, -1, false, -1}, {2, 1, true, 2},
    };
    for (const auto& s : steps) {
        // Finishing the setting forgets dial 2, so the last row's press of dial 2 shows the
        // indicator again instead of hiding it. The -1 in this row's show is never compared.
        if (s.dial < 0) {
            m_mails.DialSettingFinish();
        } else {
            const std::vector<Json::Value> mails =
                Sent(1, [&](ZTabletMails& m) { m.OnSwitchMultipleFunctions("/A.app", s.dial); });
            ASSERT_EQ(mails.size(), 1u);
            EXPECT_EQ(mails[0]["param"]["show"].asInt(), s.show) << s.dial;
            EXPECT_EQ(mails[0]["param"]["mkeyNum"].asInt(), s.dial);
        }
        EXPECT_EQ(m_mails.IsShowMuxFunc(), s.shown) << s.dial;
        EXPECT_EQ(m_mails.ShowMuxFuncKey(), s.shownDial) << s.dial;
    }
}

} // namespace
