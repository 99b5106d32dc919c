// The per-tablet object: screen rectangles, pressure tables, calibration and
// its capture, notifications, the read loop and reloads while reports flow,
// key-pad display requests and the close command.
#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/mail/DrvMailCmd.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"
#include "driver/transport/TabletProtocol.h"
#include "driver/transport/ZBleFinder.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZSimMainQueue.h"
#include "tests/driver/DriverHarness.h"
#include "tests/driver/TabletFixtures.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <climits>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace Drv;

using DriverTest::CfgWndMails;
using DriverTest::TabletItem;

namespace {




// Runs ZTabletObj, and the static calculations of its snapshot, against simulated displays and
// simulated USB and Bluetooth tablets. Tests write a settings file through Load, and the tablet
// takes the settings over when OnConfigChanged is called or its read thread connects; the result
// is read back from the snapshot that Settings() returns. Settings, hub and pauses are shared by
// the whole process, so TearDown puts them back after each test. Work done on other threads is
// awaited by polling a condition rather than by fixed sleeps.
class TabletObjTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path() + "/EKeySetting.dt";
        DriverTest::StartTabletWorld(m_path);
        ZTabletLink::SetReconnectPause(20);
    }
    // Runs after the test body's own tablets are destroyed, so nothing of theirs still uses the
    // hub when it is reset. The pauses are static and would otherwise stay shortened, or a minute
    // long, for the next test.
    void TearDown() override
    {
        ZEKConfig::Clear();
        AppConfig::Clear();
        Platform::Displays::ClearSimulated();
        ZTabletLink::SetReconnectPause(1000);
        ZTabletLink::SetKeyPadPauses(1000, 200);
        ZSimHub::Instance().Reset();
        ZSimMainQueue::Drain();
    }
    // Replaces the whole settings file and loads it; a tablet that already exists is not told
    // here. A failed assertion leaves only this helper, and the test goes on after the call.
    void Load(const std::string& text)
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.c_str());
        f.close();
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    }
    QTemporaryDir m_dir;
    QString m_path;
};

// Settings for the one device CUS31_V633. The edges are fractions of the mapped area, not pixels,
// and screen -1 stands for all displays together.
std::string Node(int screen, double l, double t, double r, double b)
{
    return "{\"CUS31_V633\": {\"ScreenNum\": " + std::to_string(screen) + ", \"ScreenMapAreaLeft\": "
        + std::to_string(l) + ", \"ScreenMapAreaTop\": " + std::to_string(t) + ", \"ScreenMapAreaRight\": "
        + std::to_string(r) + ", \"ScreenMapAreaBottom\": " + std::to_string(b) + "}}";
}

bool SameRect(const ZQX::RECT& a, const ZQX::RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST_F(TabletObjTest, MappedRectangles)
{
    // Two displays of 1920x1080 lie side by side. With -1 the fractions apply to the joint width,
    // so 0.5 gives 3840 * 0.5 = 1920; on display 0, 0.25 to 0.75 gives 480 to 1440. Display 5 does
    // not exist and falls back to the first one.
    const struct {
        int screen;
        double l, t, r, b;
        ZQX::RECT expected;
    } cases[] = {
        {-1, 0, 0, 0.5, 1, {0, 0, 1920, 1080}},
        {-1, 0, 0, 1, 1, {0, 0, 3840, 1080}},
        {1, 0, 0, 1, 1, {1920, 0, 3840, 1080}},
        {5, 0, 0, 1, 1, {0, 0, 1920, 1080}},
        {0, 0.25, 0.5, 0.75, 1, {480, 540, 1440, 1080}},
    };
    for (const auto& c : cases) {
        Load(Node(c.screen, c.l, c.t, c.r, c.b));
        ZQX::RECT screen, all;
        const ZQX::RECT r = ZTabletSnapshot::GetVScr_WinInk("CUS31_V633", screen, all);
        EXPECT_TRUE(SameRect(r, c.expected)) << c.screen << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_TRUE(SameRect(all, {0, 0, 3840, 1080}));
    }
    // A device without settings maps to all displays.
    ZQX::RECT screen, all;
    EXPECT_TRUE(SameRect(ZTabletSnapshot::GetVScr_WinInk("NO_DEV", screen, all), {0, 0, 3840, 1080}));

    // Precise mode names its display when the tablet maps to all of them.
    Load(Node(-1, 0, 0, 1, 1));
    sPreciseModeCfg cfg;
    cfg.fScreenMapAreaRight = 0.5f;
    cfg.fScreenMapAreaBottom = 1.0f;
    // The blanks around the number are ignored: display 1 starts at 1920, and half its width ends
    // at 1920 + 960 = 2880.
    cfg.ScreenName = " 1 ";
    EXPECT_TRUE(SameRect(ZTabletSnapshot::GetVScr_WinInk_PreciseMode("CUS31_V633", cfg), {1920, 0, 2880, 1080}));
    // A name that is no number leaves the mapping on all displays, so the same half is 3840 * 0.5
    // = 1920 wide. Display 0 would have given 960.
    cfg.ScreenName = "left";
    EXPECT_TRUE(SameRect(ZTabletSnapshot::GetVScr_WinInk_PreciseMode("CUS31_V633", cfg), {0, 0, 1920, 1080}));

    ZTabletObj tablet(TabletItem(), "V633_1");
    tablet.OnConfigChanged();
    tablet.SetScreenMapArea_PreciseMode(true, cfg);
    EXPECT_TRUE(SameRect(tablet.GetRect_VScrWinInk(), {0, 0, 1920, 1080}));
    // Leaving precise mode brings back the rectangle of the settings; the configuration passed
    // along has no effect on it.
    tablet.SetScreenMapArea_PreciseMode(false, cfg);
    EXPECT_TRUE(SameRect(tablet.GetRect_VScrWinInk(), {0, 0, 3840, 1080}));
}

TEST(TabletPointRate, TheRateOfTheResourceFolderIsReadOnceAndKept)
{
    BundleFixture bundle(BundleFixture::Driver);
    ASSERT_TRUE(bundle.IsValid());
    const QString file = bundle.DriverRes() + "/PtRate.js";
    // The file (none when null) and the rate read from it.
    const struct {
        const char* text;
        int rate;
    } cases[] = {
        {nullptr, 0},
        {R"({"PtRate": 200})", 200},
        {R"({"PtRate": -5, "Other": 1})", -5},
        {R"({"PtRate": "200"})", 0},
        {R"({"PtRate": 1.5})", 0},
        {R"({"PtRate": true})", 0},
        {R"({"Rate": 200})", 0},
        {"[200]", 0},
        {R"({"PtRate": 200)", 0},
    };
    for (const auto& c : cases) {
        // Removed before each case, so that the first one finds no file and no case can read the
        // text of the one before.
        QFile::remove(file);
        if (c.text) {
            ASSERT_TRUE(TestHelper::WriteFile(file, c.text));
        }
        EXPECT_EQ(ZTabletObj::ReadPtRate(file), c.rate) << (c.text ? c.text : "no file");
    }
    // The first call reads the file; a change counts from the next start.
    ASSERT_TRUE(TestHelper::WriteFile(file, R"({"PtRate": 120})"));
    // The rate is kept for the life of the process, so this expectation holds only if nothing read
    // it earlier in the same process.
    EXPECT_EQ(ZTabletObj::GetPtRateFromCfg(), 120);
    ASSERT_TRUE(TestHelper::WriteFile(file, R"({"PtRate": 60})"));
    EXPECT_EQ(ZTabletObj::GetPtRateFromCfg(), 120);
}

TEST_F(TabletObjTest, PressureTablesPerApplication)
{
    // The device's curve has its first point at (100, 0), while the application's climbs from (0,
    // 500) to (20, 1000). An input of 50 therefore lies before the start of the one and past the
    // last point of the other, which keeps the two results far apart.
    Load(R"({"CUS31_V633": {"ScreenNum": -1, "Ctr0X": 100, "Ctr0Y": 0, "Ctr1X": 200, "Ctr1Y": 100,
             "Ctr2X": 300, "Ctr2Y": 200,
             "Apps": [{"AppPath": "/Applications/Paint.app", "Ctr0X": 0, "Ctr0Y": 500, "Ctr1X": 10,
                       "Ctr1Y": 900, "Ctr2X": 20, "Ctr2Y": 1000}]}})");
    ZTabletObj tablet(TabletItem(), "V633_1");
    EXPECT_EQ(tablet.PressConvert("/Applications/Paint.app", 50), 50u);   // no tables yet
    tablet.OnConfigChanged();
    const unsigned all = tablet.PressConvert("", 50);
    const unsigned paint = tablet.PressConvert("/Applications/Paint.app", 50);
    EXPECT_LT(all, 50u);      // the device's curve starts at 100
    EXPECT_GT(paint, 500u);   // the application's curve lifts it
    // The application is its bundle, in any case, whatever its executable is called.
    EXPECT_EQ(tablet.PressConvert("/applications/paint.app", 50), paint);
    // A path inside the bundle is cut back to the bundle before the lookup. The same program under
    // another folder is a different application and gets the device's curve.
    EXPECT_EQ(tablet.PressConvert("/Applications/Paint.app/Contents/MacOS/paint-bin", 50), paint);
    EXPECT_EQ(tablet.PressConvert("/Other/Paint.app/Contents/MacOS/Paint", 50), all);   // another copy
    // A pressure out of range comes back unchanged; it is not cut to the maximum.
    EXPECT_EQ(tablet.PressConvert("", 5000), 5000u);   // beyond the device's range
    // The new pen counts at once, without another OnConfigChanged. The curve loaded above no
    // longer applies, so 50 stays 50.
    tablet.SetPenID(4);   // a pen without a curve of its own: the device's points alone
    EXPECT_EQ(tablet.PressConvert("", 50), 50u);
}

TEST_F(TabletObjTest, ThousandsOfApplicationsEachConvertByTheirCurve)
{
    // 20000 entries with three curves between them; two copies of one
    // program each take their own entry's curve.
    const char* const curves[] = {
        R"("Ctr0X": 0, "Ctr0Y": 500, "Ctr1X": 10, "Ctr1Y": 900, "Ctr2X": 20, "Ctr2Y": 1000)",
        R"("Ctr0X": 100, "Ctr0Y": 0, "Ctr1X": 200, "Ctr1Y": 0, "Ctr2X": 300, "Ctr2Y": 0)",
        R"("Ctr0X": 0, "Ctr0Y": 0, "Ctr1X": 341, "Ctr1Y": 341, "Ctr2X": 682, "Ctr2Y": 682)",
    };
    // Entry i takes curve i % 3, which the checks below rely on: 19998 % 3 = 0 gives the lifted
    // curve like P0, and 19999 % 3 = 1 the flat one like P1.
    constexpr int kApps = 20000;
    std::string apps;
    for (int i = 0; i < kApps; ++i)
        apps += std::string(i ? "," : "") + R"({"AppPath": "/Applications/P)" + std::to_string(i) + R"(.app", )"
            + curves[i % 3] + "}";
    // Shares its bundle name with /Applications/P1.app but has curve 0 instead of 1, so a lookup
    // by name alone would give one of the two the wrong result.
    apps += R"(, {"AppPath": "/Other/P1.app", )" + std::string(curves[0]) + "}";
    Load(R"({"CUS31_V633": {"ScreenNum": -1, "Apps": [)" + apps + "]}}");
    ZTabletObj tablet(TabletItem(), "V633_1");
    tablet.OnConfigChanged();
    ASSERT_TRUE(tablet.Settings()->bValid);
    // Every application converts by its own curve.
    const unsigned lifted = tablet.PressConvert("/Applications/P0.app", 50);
    const unsigned flat = tablet.PressConvert("/Applications/P1.app", 500);
    EXPECT_GT(lifted, 500u);
    EXPECT_LT(flat, 500u);
    EXPECT_EQ(tablet.PressConvert("/Applications/P19998.app", 50), lifted);
    EXPECT_EQ(tablet.PressConvert("/Applications/P19999.app", 500), flat);
    // The points of the third curve lie on the diagonal, at 341 and 682, so the pressure should
    // come out as it went in, give or take one for rounding.
    EXPECT_NEAR(double(tablet.PressConvert("/Applications/P2.app", 500)), 500.0, 1.0);
    EXPECT_EQ(tablet.PressConvert("/Other/P1.app", 500), tablet.PressConvert("/Applications/P0.app", 500));
}

TEST_F(TabletObjTest, Calibration)
{
    // With the parameters numbered from 0, x becomes (p0 * x + p1 * y + p2) / p6 and y becomes (p3
    // * x + p4 * y + p5) / p6. In the second row that is (100 + 10) / 1 = 110 and (50 + 10) / 1 =
    // 60. A coordinate of 0 stays 0 just as the maxima do, and the device name matches in either
    // case. Each result is held within 2 to the power of 30 on both sides.
    const struct {
        const char* params;
        const char* rd;
        int x, y, ex, ey;
    } cases[] = {
        {"[2, 0, 0, 0, 2, 0, 2]", "M160", 100, 50, 100, 50},
        {"[1, 0, 10, 0, 1, 10, 1]", "M160", 100, 50, 110, 60},
        {"[1, 0, 10, 0, 1, 10, 1]", "m160", 0, 50, 0, 60},
        {"[1, 0, 10, 0, 1, 10, 1]", "M160", 1000, 800, 1000, 800},   // the maxima stay
        {"[1, 0, 10, 0, 1, 10, 1]", "V633", 100, 50, 100, 50},       // not a pen display
        {"[1, 0, 10, 0, 1, 10]", "M160", 100, 50, 100, 50},          // six numbers
        {"[1, 0, 10, 0, 1, 10, 0]", "M160", 100, 50, 100, 50},       // zero divisor
        // Numbers of the 64-bit range, as the application may store them.
        {"[100000000000000000, 0, 0, 0, 100000000000000000, 0, 100000000000000000]", "M160", 100, 50, 100, 50},
        {"[9223372036854775807, 0, 0, 0, -9223372036854775807, 0, 1]", "M160", 100, 50, 1 << 30, -(1 << 30)},
        {"[-9223372036854775807, 9223372036854775807, 0, 0, 0, 0, -1]", "M160", 100, 50, 1 << 30, 0},
        {"[1, 0, 0, 0, 1, 0, 1e30]", "M160", 100, 50, 100, 50},       // refused
    };
    for (const auto& c : cases) {
        const std::string dev = std::string("CUS31_") + c.rd;
        // The large numbers show why plain 64-bit products are not enough: 100000000000000000 *
        // 100 is already beyond that range, yet after the division the point must come out as 100
        // again.
        Load("{\"" + dev + "\": {\"ScreenNum\": -1, \"CalibrateParam\": " + c.params + "}}");
        ZTabletObj tablet(TabletItem(c.rd), "X");
        tablet.OnConfigChanged();
        ZQX::POINT pt{c.x, c.y};
        ZTabletSnapshot::CalibratePoint(*tablet.Settings(), tablet.Item().info, pt);
        EXPECT_EQ(pt.x, c.ex) << c.params << " " << c.rd;
        EXPECT_EQ(pt.y, c.ey) << c.params << " " << c.rd;
    }
}

TEST_F(TabletObjTest, RectanglesStayWithinTheIntRange)
{
    // Fractions refused where they enter map the default area.
    Load(Node(1, 0, 0, 1e12, 1));
    ZQX::RECT screen, all;
    // The right edge of 1e12 is dropped when the settings are loaded and the default takes its
    // place, so the whole of display 1 is mapped.
    EXPECT_TRUE(SameRect(ZTabletSnapshot::GetVScr_WinInk("CUS31_V633", screen, all), {1920, 0, 3840, 1080}));
    // What reaches the arithmetic all the same is held at the ends of the range.
    const struct {
        // These values go straight into the precise mode calculation, past the check made on
        // loading. The lower end is -INT_MAX, not INT_MIN, and a left edge that is not a number
        // counts as 0, which leaves the display's own edge at 1920.
        float l, t, r, b;
        ZQX::RECT expected;
    } cases[] = {
        {0, 0, 1e12f, 1, {1920, 0, INT_MAX, 1080}},
        {-1e30f, 0, 1, 1e30f, {-INT_MAX, 0, 3840, INT_MAX}},
        {std::numeric_limits<float>::infinity(), 0, 1, 1, {INT_MAX, 0, 3840, 1080}},
        {std::numeric_limits<float>::quiet_NaN(), 0, 1, 1, {1920, 0, 3840, 1080}},
    };
    for (const auto& c : cases) {
        // No display is named here, so display 1 of the settings loaded above applies; that is
        // where the 1920 in the expected rectangles comes from.
        sPreciseModeCfg cfg;
        cfg.fScreenMapAreaLeft = c.l;
        cfg.fScreenMapAreaTop = c.t;
        cfg.fScreenMapAreaRight = c.r;
        cfg.fScreenMapAreaBottom = c.b;
        const ZQX::RECT r = ZTabletSnapshot::GetVScr_WinInk_PreciseMode("CUS31_V633", cfg);
        EXPECT_TRUE(SameRect(r, c.expected)) << c.l << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(TabletObjTest, CalibrationCaptureSendsOnePointPerTouch)
{
    std::vector<std::pair<QString, Json::Value>> sent;
    // The mailer is static and holds a reference to the local list, so it must be taken out again
    // before this test returns.
    ZTabletObj::SetCalibrateMailer([&](const QString& box, const Json::Value& mail) { sent.emplace_back(box, mail); });
    ZTabletObj tablet(TabletItem(), "X");
    tablet.StartCalibrate("CfgBox");
    // A point is sent on the first pressure above 0 that follows a 0. The 300 has no 0 before it
    // and is skipped; the 10 at index 2 sends x = 102, the 20 belongs to the same touch, and the 7
    // at index 6 sends y = 206.
    const int pressures[] = {300, 0, 10, 20, 0, 0, 7, 8};   // touching at the start, then two touches
    for (int i = 0; i < 8; ++i)
        tablet.Mails().OnCalibrate(100 + i, 200 + i, pressures[i]);
    tablet.EndCalibrate();
    // A 0 and then a pressure would make a new touch, so these two calls show that nothing is sent
    // once the capture has ended.
    tablet.Mails().OnCalibrate(1, 1, 0);
    tablet.Mails().OnCalibrate(1, 1, 50);
    // Done before the assertions, since a failing one would leave the test with the mailer still
    // pointing at the list.
    ZTabletObj::SetCalibrateMailer(nullptr);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "CfgBox");
    EXPECT_EQ(sent[0].second["cmd"].asInt(), 268);
    EXPECT_EQ(sent[0].second["param"]["ptX"].asInt(), 102);
    EXPECT_EQ(sent[1].second["param"]["ptY"].asInt(), 206);
}

TEST_F(TabletObjTest, DialIndicatorAndNotifications)
{
    CfgWndMails bus;
    ZTabletObj tablet(TabletItem(), "V633_9");
    ZTabletMails& mails = tablet.Mails();
    mails.OnSwitchMultipleFunctions("/A.app", 0);   // show
    mails.OnSwitchMultipleFunctions("/A.app", 1);   // switch to dial 1
    mails.OnSwitchMultipleFunctions("/A.app", 1);   // hide
    EXPECT_FALSE(tablet.Mails().IsShowMuxFunc());
    mails.OnShowCfgWind();
    mails.OnKeyGroupIndexUpOrDown("/A.app", true);
    mails.OnKeyGroupIndexUpOrDown("/A.app", false);
    mails.OnSelectKeyGroup("/A.app", 2);
    // Three mails from the dial, one for the window, two for stepping the key group and one for
    // selecting it. The checks below go by position, so they also hold the mails to the order of
    // the calls.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return bus.mails.size() == 7; }));
    const int shows[] = {1, 1, 0};
    const int keys[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bus.mails[i]["cmd"].asInt(), 263);
        EXPECT_EQ(bus.mails[i]["param"]["show"].asInt(), shows[i]);
        EXPECT_EQ(bus.mails[i]["param"]["mkeyNum"].asInt(), keys[i]);
        EXPECT_EQ(bus.mails[i]["param"]["UUID"].asString(), "V633_9");
    }
    EXPECT_EQ(bus.mails[3]["cmd"].asInt(), 265);
    EXPECT_FALSE(bus.mails[3].isMember("param"));
    EXPECT_EQ(bus.mails[4]["cmd"].asInt(), 276);
    EXPECT_EQ(bus.mails[5]["cmd"].asInt(), 275);
    EXPECT_EQ(bus.mails[6]["param"]["KeyGroupNum"].asInt(), 2);
    EXPECT_EQ(bus.mails[6]["param"]["appPath"].asString(), "/A.app");

    // The speed is held to 1 to 5: 9 becomes 5 and 0 becomes 1.
    tablet.SetScroll(true, 9);
    EXPECT_EQ(tablet.ScrollSpeed(), 5);
    tablet.SetScroll(true, 0);
    EXPECT_EQ(tablet.ScrollSpeed(), 1);
}

TEST_F(TabletObjTest, ReloadWaitsForAMappedDisplay)
{
    // Left and right are both 0.5, so the area has no width and the snapshot stays invalid.
    Load(Node(-1, 0.5, 0, 0.5, 1));   // an empty rectangle
    ZTabletObj tablet(TabletItem(), "X");
    tablet.OnConfigChanged();
    EXPECT_FALSE(tablet.Settings()->bValid);
    Load(Node(-1, 0, 0, 1, 1));
    // The test does not call OnConfigChanged again: the tablet has to take up the usable rectangle
    // by itself.
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return tablet.Settings()->bValid; }));
}

TEST_F(TabletObjTest, ReadLoopReloadWhileReportsFlowAndCloseCommand)
{
    Load(Node(-1, 0, 0, 1, 1));
    sSimTabletSpec spec;
    const QString key = ZSimHub::Instance().PlugUsb(spec);
    sSimDevice dev;
    ASSERT_TRUE(ZSimHub::Instance().Find(key, dev));
    ZHidManager::sMatching m;
    m.vendorId = 0x3866;
    // The item below refers to a device of this manager, so the manager is declared outside the
    // block in which the tablet lives and outlasts it.
    ZHidManager manager(m);
    ASSERT_TRUE(manager.Open());
    sDevItem item = TabletItem();
    item.nLocationID = dev.location;
    item.hDevice = manager.Devices().value(0);
    item.bUSB = true;

    std::atomic<int> reports{0};
    std::atomic<int> torn{0};
    {
        ZTabletObj tablet(item, "V633_1");
        // Takes the snapshot once and checks only that copy; two calls of Settings() could return
        // two different snapshots while the other thread reloads.
        tablet.SetReportHandler([&](ZTabletObj& t, const quint8*, int) {
            const auto s = t.Settings();
            // Each snapshot is whole: a valid one has its document and rectangle.
            if (s->bValid && (s->generation == 0 || s->rcMapArea.right <= 0))
                ++torn;
            ++reports;
        });
        tablet.StartReadData();
        // Nothing has called OnConfigChanged yet, so the first valid snapshot comes from the
        // reload that follows the connection.
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return tablet.Settings()->bValid; }));
        std::atomic<bool> stop{false};
        // Replaces the snapshot without a break and switches between pens 0 and 1 while the
        // reports are being handled, to provoke a mix of old and new settings.
        std::thread reloader([&] {
            int i = 0;
            while (!stop) {
                tablet.OnConfigChanged();
                tablet.SetPenID(i++ % 2);
            }
        });
        // An assertion that fails below returns from the test at once, and destroying a thread
        // that is still joinable would end the program. On the normal path the thread is joined
        // already, hence the check.
        TestHelper::Finally join([&] {
            stop = true;
            if (reloader.joinable())
                reloader.join();
        });
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(ZSimHub::Instance().SendReport(key, ZSimTablet::PenReport(0x81, i, i, 100)));
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return reports.load() >= 200; }));
        stop = true;
        reloader.join();
        // Cleared while the tablet still exists, so that the requests looked at after the block
        // include those its destruction sends, the last of them being the close command.
        ZSimHub::Instance().Tablet(key)->ClearRequests();
    }
    EXPECT_EQ(torn.load(), 0);
    const QVector<sSimRequest> reqs = ZSimHub::Instance().Tablet(key)->Requests();
    ASSERT_FALSE(reqs.isEmpty());
    EXPECT_EQ(reqs.last().index, 185);
}

TEST_F(TabletObjTest, KeyPadDisplayRequestsSupersedeOlderOnes)
{
    const QString key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    sSimDevice dev;
    ASSERT_TRUE(ZSimHub::Instance().Find(key, dev));
    sDevItem item = TabletItem("R79");
    item.nLocationID = dev.location;
    auto tablet = ZSimHub::Instance().Tablet(key);
    // The read loop is never started in this test: the key-pad requests find the device through
    // the item's location alone.
    ZTabletObj obj(item, "R79_1");
    auto request = [](int time, int type, const char* name) {
        Json::Value r;
        r["Time"] = time;
        r["Type"] = type;
        r["GroupNum"] = 0;
        r["GroupName"] = name;
        r["KeyText"].append("A");
        r["KeyText"].append("B");
        return r;
    };
    // Type 1 writes the group name and type 2 the key texts. While the agent pauses after "three",
    // the next two requests arrive, and "seven" takes the place of "five" before that is written.
    obj.R79_ShowEKeyV(request(3, 1, "three"));   // keeps the agent busy for a second
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !tablet->Requests().isEmpty(); }));
    obj.R79_ShowEKeyV(request(5, 0, "five"));
    obj.R79_ShowEKeyV(request(7, 2, "seven"));
    // One record from "three" and two from "seven", one for each key text; "five" adds none.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return tablet->Requests().size() == 3; }));
    // Its time of 6 is older than the 7 already handled, so it is dropped. Were it written, the
    // fourth record would be "six" and not "eight".
    obj.R79_ShowEKeyV(request(6, 1, "six"));
    obj.R79_ShowEKeyV(request(8, 1, "eight"));   // marks the end of the queue
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return tablet->Requests().size() == 4; }));
    const QVector<sSimRequest> reqs = tablet->Requests();
    EXPECT_EQ(reqs[0].data, TabletProtocol::R79_GroupNameRecord(0, "three"));
    EXPECT_EQ(reqs[1].data, TabletProtocol::R79_KeyNameRecord(0, 0, "A"));   // seven: key texts only
    EXPECT_EQ(reqs[2].data, TabletProtocol::R79_KeyNameRecord(0, 1, "B"));
    EXPECT_EQ(reqs[3].data, TabletProtocol::R79_GroupNameRecord(0, "eight"));
}

TEST_F(TabletObjTest, KeyPadGroupNumbersAreHeldToTheRecordsByte)
{
    const QString key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    sSimDevice dev;
    ASSERT_TRUE(ZSimHub::Instance().Find(key, dev));
    sDevItem item = TabletItem("V604", "PELLAN");
    item.nLocationID = dev.location;
    auto tablet = ZSimHub::Instance().Tablet(key);
    // Without pauses the cases follow one another at once; with the usual second after each group
    // name the test would take several seconds longer.
    ZTabletLink::SetKeyPadPauses(0, 0);
    ZTabletObj obj(item, "V604_1");
    const struct {
        // The group number has to fit one byte of the record: values above 254 are written as 254
        // and negative ones as 0.
        Json::Value group;
        int written;
    } cases[] = {
        {INT_MAX, 254}, {INT_MIN, 0}, {-1, 0}, {254, 254}, {3, 3},
        {"7", 0}, {1e30, 0},   // a text, or a real beyond int, reads as 0
    };
    int time = 0;
    for (const auto& c : cases) {
        tablet->ClearRequests();
        Json::Value r;
        // Has to rise from case to case, because the same object serves them all and drops a
        // request older than the last one.
        r["Time"] = ++time;
        r["Type"] = 1;
        r["GroupNum"] = c.group;
        r["GroupName"] = "G";
        r["KeyText"] = Json::Value(Json::arrayValue);
        obj.R79_ShowEKeyV(r);
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return !tablet->Requests().isEmpty(); })) << c.group;
        EXPECT_EQ(tablet->Requests().first().data, TabletProtocol::R79_GroupNameRecord(c.written, "G")) << c.group;
    }
}

TEST_F(TabletObjTest, ClosingDoesNotWaitForTheKeyPadsPause)
{
    const QString key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    sSimDevice dev;
    ASSERT_TRUE(ZSimHub::Instance().Find(key, dev));
    sDevItem item = TabletItem("V604", "PELLAN");
    item.nLocationID = dev.location;
    auto tablet = ZSimHub::Instance().Tablet(key);
    // A minute each, so that a close that waited for the pause would clearly outlast the wait
    // below.
    ZTabletLink::SetKeyPadPauses(60000, 60000);
    for (int type : {1, 2}) {   // the pause after the group name, and after a key name
        tablet->ClearRequests();
        auto obj = std::make_unique<ZTabletObj>(item, "V604_1");
        Json::Value r;
        r["Time"] = 1;
        r["Type"] = type;
        r["GroupNum"] = 0;
        r["GroupName"] = "G";
        r["KeyText"].append("A");
        r["KeyText"].append("B");
        obj->R79_ShowEKeyV(r);
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return !tablet->Requests().isEmpty(); })) << type;
        // The agent now pauses: closing ends the pause instead of waiting for it.
        std::atomic<bool> closed{false};
        // Closed on a thread of its own, so the test can notice a close that hangs instead of
        // hanging along with it.
        std::thread closer([&] {
            obj.reset();
            closed = true;
        });
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return closed.load(); })) << type;
        closer.join();
        const QVector<sSimRequest> reqs = tablet->Requests();
        ASSERT_FALSE(reqs.isEmpty());
        // Type 2 has two key texts, but the close comes in the pause after "A", so "B" is never
        // written.
        EXPECT_EQ(reqs.size(), 2) << type;   // the first record and the close command
        EXPECT_EQ(reqs.last().index, 185) << type;
    }
}

namespace {
void NoOp(const QString&, void*) {}

// Counts the read thread's failed Bluetooth connections by the line each one logs.
std::atomic<int> g_bleFailures{0};
QtMessageHandler g_previousHandler = nullptr;
// Runs on whichever thread logs the line, here the read thread, hence the atomic counter. The text
// goes on to the handler that was there before, so the log stays complete.
void CountBleFailures(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("Connect BLE ERROR")))
        ++g_bleFailures;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}
} // namespace

TEST_F(TabletObjTest, BluetoothTabletConnectsWhenItAppearsAndLeavesWithoutTheCloseCommand)
{
    Load(Node(-1, 0, 0, 1, 1));
    sBleNotify notify;
    notify.m_pHandleConnected = &NoOp;
    Ble_StartDevScan(notify);
    sDevItem item = TabletItem();
    item.strBleUUID = "BB-01";
    std::atomic<int> reports{0};
    {
        ZTabletObj tablet(item, "V633_Ble:BB-01");
        tablet.SetReportHandler([&](ZTabletObj&, const quint8*, int) { ++reports; });
        g_bleFailures = 0;
        g_previousHandler = qInstallMessageHandler(&CountBleFailures);
        // Declared after the tablet and so destroyed before it: the earlier handler is back in
        // place by the time the tablet closes.
        TestHelper::Finally restore([] { qInstallMessageHandler(g_previousHandler); });
        tablet.StartReadData();
        // Not there: the read thread goes round without a connection, and without a reload.
        ASSERT_TRUE(TestHelper::WaitUntil([] { return g_bleFailures >= 2; }));
        EXPECT_FALSE(tablet.Settings()->bValid);

        // Plugged in under the identifier the item names; the new scan lets the waiting read
        // thread find it. The snapshot turning valid is the sign that it has connected and
        // reloaded.
        const QString key = ZSimHub::Instance().PlugBle(sSimTabletSpec(), "BB-01");
        Ble_ReScan();
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return tablet.Settings()->bValid; }));
        ASSERT_TRUE(ZSimHub::Instance().SendReport(key, ZSimTablet::PenReport(0x81, 5, 5, 10)));
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return reports.load() == 1; }));

        // Fetched before the tablet is unplugged, so that its list of requests can still be read
        // afterwards. The list is emptied first, so anything in it later was sent on leaving.
        auto sim = ZSimHub::Instance().Tablet(key);
        sim->ClearRequests();
        ZSimHub::Instance().Unplug(key);
        tablet.OnDisconnected();
        // With the transport dropped the battery query answers 100 without asking the device, so
        // it adds no request to the list checked next.
        EXPECT_EQ(tablet.QueryBattery(), 100);   // no transport any more
        EXPECT_TRUE(sim->Requests().isEmpty());
    }
    // The scan is stopped only after the block has ended, when the tablet that relied on it is
    // gone.
    Ble_StopDevScan();
}
