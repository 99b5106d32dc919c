/*
 * Runs edits through ZShell and DevInterface and checks them at three ends: the settings store as
 * read back from its file, the numbered mails the driver gets, and the announcements on the bus.
 * The fixture connects two devices and empties the driver's log, so a test counts what it caused
 * itself. Most tests walk a table of cases: act, let the queued work be delivered, compare the
 * mails, then reread the store. Rereading replaces the store in memory, so it belongs after the
 * edit being checked. The last two tests bring in backups and the keyboard file, with landings cut
 * short or the store's thread held busy.
 */
#include "tests/model/ImportNow.h"
#include "tests/app/ProxyFixture.h"

#include "common/files/ZUserFile.h"
#include "common/sys/ZGlobal.h"
#include "model/ScreenCalibrat.h"
#include "model/ZShell.h"
#include "platform/PlatformDisplays.h"
#include "platform/sim/SimDisplays.h"
#include "settings/ZDevContext.h"
#include "settings/catalog/sDevLayout.h"
#include "settings/store/StoreSaver.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/support/NoticeCapture.h"
#include "tests/support/StoreThreadHold.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// Two connected devices: A_1 of type CUS_A, which the tests edit as the current one, and B_1 of
// type CUS_B. The reading helpers are public because the tables' lambdas call them through a
// FacadeTest&, and a test's derived class has no access to protected members that way.
class FacadeTest : public ProxyFixture {
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        Connect({{"A_1", "CUS_A"}, {"B_1", "CUS_B"}});
        Flush();
        // Connecting sends mails of its own; without this they would stand in front of the ones a
        // test compares.
        m_driver.Clear();
    }
    void TearDown() override
    {
        // Keyboards and simulated displays are not part of ProxyFixture's own state here, so they
        // are dropped first, before the base takes its part down.
        ZVKeyboardMng::Release();
        Platform::Displays::ClearSimulated();
        ProxyFixture::TearDown();
    }

public:
    // The store as the file holds it now.
    void Reread()
    {
        // Emptied before the load, so that a value found afterwards comes from the file and not
        // from memory. A failed ASSERT leaves just this method; the caller goes on with an empty
        // store and fails at its own check.
        IEKeySetting::Root() = Json::Value();
        ASSERT_TRUE(IEKeySetting::LoadConfig(IEKeySetting::SettingsFilePath()));
    }
    sUITabletConfig StoredTablet()
    {
        Reread();
        sUITabletConfig config;
        EXPECT_TRUE(IEKeySetting::GetTabletConfig("CUS_A", QString(), config));
        return config;
    }
    sUIPenConfig StoredPen()
    {
        // Read through DevInterface, so the answer is for the current device and selection, where
        // the tablet and area readers name CUS_A themselves.
        Reread();
        sUIPenConfig config;
        EXPECT_TRUE(DevInterface::GetPenConfig(config));
        return config;
    }
    sUIAreaConfig StoredArea()
    {
        Reread();
        sUIAreaConfig area;
        EXPECT_TRUE(IEKeySetting::GetAreaConfig("CUS_A", area));
        return area;
    }
    // Makes the current device's record differ in one field.
    void SetCurrent(const std::function<void(sTabletInfo&)>& change)
    {
        // Changes a copy of the record and hands it back whole, so the other fields stay as they
        // were. The flush and the clearing keep the mails of this preparation out of the test's
        // count.
        sTabletInfo info = DevInterface::GetCurTabletInfo();
        change(info);
        DevInterface::SetCurTabletInfo(info);
        Flush();
        m_driver.Clear();
    }
};

// A list of one keyboard of that name.
Json::Value OneKeyboard(const char* name)
{
    Json::Value list(Json::arrayValue);
    Json::Value kb;
    kb["LayoutType"] = 0;
    // The identifier is made from the name, "old" giving "{old}", so lists made with different
    // names hold different keyboards.
    kb["GUID"] = std::string("{") + name + "}";
    kb["CustomName"] = name;
    kb["Keys"] = Json::Value(Json::arrayValue);
    list.append(kb);
    return list;
}

// One row of the edit table: what to do, the mails expected in exactly that order, and a check of
// the reread store.
struct EditCase {
    const char* name;
    std::function<void()> edit;
    std::vector<int> mails;   // in order, the announcement's 4 included
    // Gets the fixture as an argument because the table is built of plain lambdas that capture
    // nothing for the check.
    std::function<bool(FacadeTest&)> stored;
};

TEST_F(FacadeTest, EachEditReachesTheFileAndTheDriver)
{
    sUITabletConfig t;
    sUIPenConfig p;
    sUIAreaConfig a;
    // The rows run in order on one store and nothing is reset between them, so a row finds what
    // the earlier ones stored. A setting the driver is told directly has its own number before the
    // 4, as in {25, 4}; sleep time and brightness expect their own mail without the 4, and the key
    // view expects the 4 alone.
    const EditCase cases[] = {
        {"multimedia on", [&] { ZShell::UsingMultimedia(true, t); }, {25, 4},
         [](FacadeTest& f) { return f.StoredTablet().IsEnable(sUITabletConfig::TabOpt_Multimedia); }},
        {"touch monitor off", [&] { ZShell::UsingTouchMonitor(false, t); }, {29, 4},
         [](FacadeTest& f) { return !f.StoredTablet().IsEnable(sUITabletConfig::TabOpt_TouchScreen); }},
        {"express keys with a wheel first", [&] { ZShell::EnableHKey(true, t); }, {27, 4},
         [](FacadeTest& f) { return f.StoredTablet().IsEnable(sUITabletConfig::TabOpt_HKey); }},
        {"key view", [&] { ZShell::EnablePressKeyView(true, t); }, {4},
         [](FacadeTest& f) { return f.StoredTablet().IsEnable(sUITabletConfig::TabOpt_KeyView); }},
        {"sleep time", [&] { ZShell::SetDormantTime(3); }, {37},
         [](FacadeTest& f) { return f.StoredTablet().GetDormantTime() == 3; }},
        {"brightness", [&] { ZShell::SetBrightness(4); }, {36},
         [](FacadeTest& f) { return f.StoredTablet().Brightness == 4; }},
        {"mouse speed", [&] { ZShell::SetMouseSpeed(0.75f, p); }, {4},
         [](FacadeTest& f) { return f.StoredPen().MouseSpeed == 0.75f; }},
        {"mouse mode", [&] { ZShell::UsingMouseModel(true, p); }, {4},
         [](FacadeTest& f) { return f.StoredPen().IsEnable(sUIPenConfig::PenOpt_MouseMode); }},
        {"screen", [&] { ZShell::SelecteScreen(1, a); }, {4},
         [](FacadeTest& f) {
             const sUIAreaConfig s = f.StoredArea();
             // Choosing a screen also maps to its full width: left 0, right 1.
             return s.ScreenNum == 1 && s.ScreenMapAreaLeft == 0 && s.ScreenMapAreaRight == 1;
         }},
        {"whole tablet", [&] { ZShell::SetAllTabletArea(a); }, {4},
         [](FacadeTest& f) { return f.StoredArea().AreaModel == sUIAreaConfig::Area_Whole; }},
        {"custom area", [&] { ZShell::SetCustomArea(a); }, {4},
         [](FacadeTest& f) { return f.StoredArea().AreaModel == sUIAreaConfig::Area_Custom; }},
        {"rotation", [&] { ZShell::RotateTablet(180, a); }, {4},
         [](FacadeTest& f) { return f.StoredArea().RotateAngle == 180; }},
        {"an express key, in its editor", [&] {
             sUIShortkeyInfo key;
             key.EKFunc = 1;
             key.Keys = {59, 6};
             ZShell::SetHSKeyInfo(DevInterface::EditTarget(), "HKey0", key);
         }, {4},
         [](FacadeTest& f) {
             sUIShortkeyInfo key;
             return f.StoredTablet().GetShortkeyInfo("HKey0", key) && key.Keys == std::vector<int>{59, 6};
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_driver.Clear();
        // The counter runs on over the rows, so each row compares the difference from here.
        const int writes = IEKeySetting::SettingsFileWrites();
        c.edit();
        Deliver();
        // One edit, one write of the file; none when it stored what the
        // file held already.
        EXPECT_LE(IEKeySetting::SettingsFileWrites() - writes, 1);
        EXPECT_EQ(Sent(), c.mails);
        // Last in the row, as it replaces the store in memory by the file's content.
        EXPECT_TRUE(c.stored(*this));
    }
}

// An editor's edit of an express key lands once: the store's change saves
// it, and nothing writes the same text again.
TEST_F(FacadeTest, AnEditorsEditLandsOnce)
{
    // Two different codes, so the second round changes the stored text as well and has a write to
    // make; repeating the same keys could pass without one.
    for (int code : {6, 7}) {
        SCOPED_TRACE(code);
        sUIShortkeyInfo key;
        key.EKFunc = 1;
        key.Keys = {59, code};
        const int writes = IEKeySetting::SettingsFileWrites();
        ZShell::SetHSKeyInfo(DevInterface::EditTarget(), "HKey0", key);
        Deliver();
        EXPECT_EQ(IEKeySetting::SettingsFileWrites() - writes, 1);
    }
}

TEST_F(FacadeTest, DeviceValuesCarryTheirIdentifier)
{
    ZShell::SetDormantTime(3);
    Flush();
    // at(0) throws when no such mail was sent, which fails the test instead of reading past the
    // end.
    const Json::Value mail = m_driver.MailsOf(37).at(0);
    EXPECT_EQ(ZJson::String(mail, "UUID"), "A_1");
    EXPECT_EQ(ZJson::Int(mail["param"], "DormantTime"), 3);
    // The identifier is expected twice, on the mail itself and inside its parameters.
    EXPECT_EQ(ZJson::String(mail["param"], "UUID"), "A_1");
}

// Both edits are asked before anything is delivered, so they share one announcement. Both must
// still be in the file: the second edit must not write back a state from before the first.
TEST_F(FacadeTest, TwoEditsInOneTurnAnnounceOnce)
{
    sUITabletConfig t;
    ZShell::EnableHoverSwitch(true, t);
    ZShell::UsingSoftShortcutKey(false, t);
    Deliver();
    EXPECT_EQ(Sent(), std::vector<int>{4});
    const sUITabletConfig stored = StoredTablet();
    EXPECT_TRUE(stored.IsEnable(sUITabletConfig::TabOpt_HoverSwitch));
    EXPECT_FALSE(stored.IsEnable(sUITabletConfig::TabOpt_SKey));
}

TEST_F(FacadeTest, ShowableDeviceTakesItsFactoryNodeOnce)
{
    // Logs from before the first call, so the count of 1 covers all three: the first finds the
    // node there, the second copies it again after its removal, the third finds it again.
    BusLog bus;
    EXPECT_TRUE(DevInterface::IsValidDev("CUS_B"));   // copied by Connect already
    IEKeySetting::Root().removeMember("CUS_B");
    EXPECT_TRUE(DevInterface::IsValidDev("CUS_B"));
    EXPECT_TRUE(DevInterface::IsValidDev("CUS_B"));
    Deliver();
    EXPECT_EQ(bus.Count(ZMsg::UIConfigChanged), 1);
    EXPECT_EQ(ZJson::Int(IEKeySetting::Root()["CUS_B"], "TabFuncOpts"), 3);

    // No layout: not shown, whatever the store holds.
    Json::Value node;
    // A node with content, so the refusal below comes from the missing layout and not from an
    // empty store entry.
    node["KeyCfgGroupNum"] = 0;
    IEKeySetting::AddNewTabletConfig("CUS_Z", node);
    EXPECT_FALSE(DevInterface::IsValidDev("CUS_Z"));
    // A layout but no settings anywhere.
    EXPECT_FALSE(DevInterface::IsValidDev("CUS_C"));
}

TEST_F(FacadeTest, PenCurvesFromTheMaximumPressure)
{
    // The inner points lie at one and two thirds of the maximum pressure, cut to whole numbers:
    // 8191 / 3 gives 2730 and twice that share 5460; 65536 gives 21845 and 43690. A maximum of 0
    // is expected to count as 8191. The first two arguments of the drawn form are the drawing's
    // width and height, so (100, 50) in 300 by 150 is a third both ways.
    struct Case {
        int maxP;
        std::function<void()> set;
        std::vector<int> points;
    } cases[] = {
        {8191, [] { DevInterface::SetDefaultPenCoefficient(); }, {0, 0, 2730, 2730, 5460, 5460}},
        {0, [] { DevInterface::SetDefaultPenCoefficient(); }, {0, 0, 2730, 2730, 5460, 5460}},
        {8191, [] { ZShell::SetPressureControlPoint(300, 300, 0, 0, 100, 100, 200, 200); }, {0, 0, 2730, 2730, 5460, 5460}},
        {65536, [] { ZShell::SetPressureControlPoint(300, 150, 0, 0, 100, 50, 200, 100); }, {0, 0, 21845, 21845, 43690, 43690}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxP);
        SetCurrent([&](sTabletInfo& i) { i.maxP = c.maxP; });
        c.set();
        const sUIPenConfig pen = StoredPen();
        EXPECT_EQ((std::vector<int>{pen.Ctr0X, pen.Ctr0Y, pen.Ctr1X, pen.Ctr1Y, pen.Ctr2X, pen.Ctr2Y}), c.points);
        EXPECT_EQ(Sent(), std::vector<int>{4});
        m_driver.Clear();
    }

    // A drawing without size stores nothing.
    const sUIPenConfig before = StoredPen();
    // With a width of 0 a point has no share of the drawing to be scaled by; the stored curve must
    // stay and no mail may go out.
    ZShell::SetPressureControlPoint(0, 300, 0, 0, 100, 100, 200, 200);
    Deliver();
    EXPECT_EQ(StoredPen().Ctr1X, before.Ctr1X);
    EXPECT_TRUE(Sent().empty());
}

// The tablet's size and turn, the part of the screen in use as shares of its width, and the area
// expected. The display's height is 1080 in all rows.
struct RatioCase {
    const char* name;
    int maxX, maxY, rotation;
    float screenLeft, screenRight;
    int displayWidth;
    std::vector<float> expected;   // Left, Right, Top, Bottom
};

TEST_F(FacadeTest, TabletAreaInTheScreensProportions)
{
    // Both the area each row starts from and the result expected when a size is missing and no
    // proportion can be worked out.
    const std::vector<float> untouched{0.1f, 0.8f, 0.2f, 0.7f};
    // Wide screen: 32000 units across need 32000 * 1080 / 1920 = 18000 of the 20000 down, 0.9,
    // leaving 0.05 at each end. Turned by 90 the 20000 side carries the screen's width, so 11250
    // of 32000 are used, 0.35156, with 0.32422 left on both sides. Half the screen is 960 by 1080:
    // 17778 of 32000, 0.55556, margins 0.22222. Turns of 45 and -90 are treated like no turn.
    const RatioCase cases[] = {
        {"wide screen", 32000, 20000, 0, 0, 1, 1920, {0, 1, 0.05f, 0.95f}},
        {"turned", 32000, 20000, 90, 0, 1, 1920, {0.32422f, 0.67578f, 0, 1}},
        {"half the screen", 32000, 20000, 0, 0, 0.5f, 1920, {0.22222f, 0.77778f, 0, 1}},
        {"turned upside down", 32000, 20000, 180, 0, 1, 1920, {0, 1, 0.05f, 0.95f}},
        {"turned by no quarter", 32000, 20000, 45, 0, 1, 1920, {0, 1, 0.05f, 0.95f}},
        {"turned by -90", 32000, 20000, -90, 0, 1, 1920, {0, 1, 0.05f, 0.95f}},
        {"device without size", 0, 20000, 0, 0, 1, 1920, untouched},
        {"empty screen part", 32000, 20000, 0, 0.5f, 0.5f, 1920, untouched},
        {"display without width", 32000, 20000, 0, 0, 1, 0, untouched},
    };
    for (const RatioCase& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::Displays::SetSimulated({{1, 0, 0, c.displayWidth, 1080, "A"}});
        SetCurrent([&](sTabletInfo& i) {
            i.maxX = c.maxX;
            i.maxY = c.maxY;
        });
        sUIAreaConfig area;
        area.ScreenNum = 0;
        area.ScreenMapAreaLeft = c.screenLeft;
        area.ScreenMapAreaRight = c.screenRight;
        area.RotateAngle = c.rotation;
        area.Left = untouched[0];
        area.Right = untouched[1];
        area.Top = untouched[2];
        area.Bottom = untouched[3];
        ZShell::AdjustTabMapAreaToScreenRatio(area);
        const std::vector<float> got{area.Left, area.Right, area.Top, area.Bottom};
        for (size_t i = 0; i < 4; ++i) {
            // A zero size used as a divisor would show up here as infinity or as no number.
            EXPECT_TRUE(std::isfinite(got[i]));
            EXPECT_NEAR(got[i], c.expected[i], 1e-4) << i;
        }
    }
}

TEST_F(FacadeTest, ScreenRatioModeFollowsTheRotation)
{
    // The second display starts where the first ends and has another shape, so a mix-up of the two
    // shows in the rectangle.
    Platform::Displays::SetSimulated({{1, 0, 0, 1920, 1080, "A"}, {2, 1920, 0, 1280, 1024, "B"}});
    sUIAreaConfig area;
    ZShell::SetScreenRatio(area);
    EXPECT_EQ(StoredArea().AreaModel, sUIAreaConfig::Area_ScreenRatio);
    EXPECT_NEAR(StoredArea().Top, 0.05f, 1e-4);
    // In this mode the turn alone works the area out anew: 270 gives the same margins as 90,
    // 0.32422 left and right, and the full height.
    ZShell::RotateTablet(270, area);
    EXPECT_NEAR(StoredArea().Left, 0.32422f, 1e-4);
    EXPECT_EQ(StoredArea().Top, 0.0f);

    ZShell::SelecteScreen(1, area);
    const ZQX::RECT second = ZShell::GetScreenCalibrateRect();
    EXPECT_EQ((std::vector<int>{second.left, second.top, second.right, second.bottom}),
              (std::vector<int>{1920, 0, 3200, 1024}));
    // Screen -1 is expected to end at 1920, the first display's edge, and not at 3200, where the
    // two together end.
    ZShell::SelecteScreen(-1, area);
    EXPECT_EQ(ZShell::GetScreenCalibrateRect().right, 1920);
}

// Every edge, the near ones too: the page shows where the driver maps from.
TEST_F(FacadeTest, AreaReadHoldsEveryEdgeWithinTheTablet)
{
    sUIAreaConfig area;
    area.AreaModel = sUIAreaConfig::Area_Custom;
    area.Left = -0.1f;
    area.Right = 1.2f;
    // A far edge below 0 rather than above 1: holding it from one side alone would let this value
    // through.
    area.Bottom = -0.1f;
    DevInterface::UsingConfig(area);
    sUIAreaConfig back;
    DevInterface::GetAreaConfig(back);
    EXPECT_EQ((std::vector<float>{back.Left, back.Right, back.Bottom}), (std::vector<float>{0, 1, 0}));
}

TEST_F(FacadeTest, CalibrationIsStoredOnlyWhenItFits)
{
    // The nine targets themselves serve as the points touched, so the fit has nothing to correct.
    std::vector<ZQX::POINT> points;
    for (int k = 0; k < 9; ++k)
        points.push_back(ScreenCalibrat::Target(32000, 20000, k));
    EXPECT_TRUE(DevInterface::SaveCalibrate(points));
    Reread();
    // Refers into the store, so it holds until the next Reread replaces the root.
    const Json::Value& stored = IEKeySetting::Root()["CUS_A"]["CalibrateParam"];
    ASSERT_EQ(stored.size(), 7u);
    EXPECT_EQ(stored[0].asInt64(), 65536);
    EXPECT_EQ(Sent(), std::vector<int>{4});

    m_driver.Clear();
    // Nine equal points cannot be matched to nine different targets, so the fit is refused and
    // nothing is announced.
    EXPECT_FALSE(DevInterface::SaveCalibrate(std::vector<ZQX::POINT>(9)));
    Deliver();
    EXPECT_TRUE(Sent().empty());

    DevInterface::ResetCalibrate();
    Deliver();
    Reread();
    EXPECT_EQ(IEKeySetting::Root()["CUS_A"]["CalibrateParam"].size(), 0u);
    // The reset ends the calibration at the driver with 7 before the changed settings are
    // announced with 4.
    EXPECT_EQ(Sent(), (std::vector<int>{7, 4}));

    // The tablet turned by no quarter, as stored: the points belong to no
    // targets, and nothing is stored.
    for (int angle : {45, -90, 360}) {
        m_driver.Clear();
        sUIAreaConfig area;
        DevInterface::GetAreaConfig(area);
        area.RotateAngle = angle;
        DevInterface::UsingConfig(area);
        EXPECT_EQ(Sent(), std::vector<int>{4}) << "the turn, announced";
        // The turn's own announcement is taken out, so the check below sees just what the refused
        // save sends. 360 is among the refused angles too: it is not folded back to 0.
        m_driver.Clear();
        EXPECT_FALSE(DevInterface::SaveCalibrate(points)) << angle;
        Deliver();
        EXPECT_TRUE(Sent().empty()) << angle;
        EXPECT_EQ(IEKeySetting::Root()["CUS_A"]["CalibrateParam"].size(), 0u) << angle;
    }
}

TEST_F(FacadeTest, PenOptionsAndQueriesMailOnlyWhenTheyApply)
{
    // The device here has no battery flag, so the power and sleep time queries expect silence; an
    // unknown option number is passed over likewise. The first row sets the pen without telling
    // the driver, the second sets the same pen and does.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<int> mails;
    } cases[] = {
        {"pen quietly", [] { DevInterface::SetCurPen(5, false); }, {}},
        {"pen", [] { DevInterface::SetCurPen(5, true); }, {34}},
        {"wheel on", [] { DevInterface::EnableOption(2, true); }, {26}},
        {"touch off", [] { DevInterface::EnableOption(3, false); }, {29}},
        {"unknown option", [] { DevInterface::EnableOption(4, true); }, {}},
        {"power without battery", [] { DevInterface::QueryCurDevPower(); }, {}},
        {"sleep time without battery", [] { DevInterface::GetDormantTime(); }, {}},
        {"key groups not offered", [] { DevInterface::QueryKeyGroupIndex(); }, {}},
        {"calibration", [] { DevInterface::StartCalibrate(); DevInterface::EndCalibrate(); }, {6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_driver.Clear();
        c.call();
        EXPECT_EQ(Sent(), c.mails);
    }
    // Both places that keep the pen must agree: DevInterface and the context shared with the
    // library.
    EXPECT_EQ(DevInterface::GetCurPenID(), 5);
    EXPECT_EQ(ZDevContext::GetCurTabletInfo().nCurPenID, 5);
    DevInterface::SetCurPen(7, true);
    Flush();
    EXPECT_EQ(ZJson::Int(m_driver.MailsOf(34).back()["param"], "PenID"), 7);
    m_driver.Clear();

    // The same two queries now go out, as the flag is the one thing that changed.
    SetCurrent([](sTabletInfo& i) { i.dwFlags |= sTabletInfo::bBattery; });
    DevInterface::QueryCurDevPower();
    DevInterface::GetDormantTime();
    EXPECT_EQ(Sent(), (std::vector<int>{17, 41}));
    EXPECT_EQ(SentFor(17), std::vector<QString>{"A_1"});
}

TEST_F(FacadeTest, ApplicationConfigurationsAndTheSelection)
{
    const QString name = DevInterface::CreateAppConfig("/Applications/Paint.app");
    ASSERT_FALSE(name.isEmpty());
    // Asking again for the same application gives the name it already has and adds no second
    // entry.
    EXPECT_EQ(DevInterface::CreateAppConfig("/Applications/Paint.app"), name);
    EXPECT_EQ(DevInterface::GetAllAppPath().size(), 1u);

    DevInterface::SetCurCfg("/Applications/Paint.app");
    EXPECT_EQ(DevInterface::GetCurCfg(), name);
    // The selection just made is sent and dropped from the log, so the one mail 39 counted below
    // belongs to the removal.
    Flush();
    m_driver.Clear();
    // Removing an application that has no configuration answers false and leaves the selection
    // alone.
    EXPECT_FALSE(DevInterface::RemoveAppConfig("/Applications/Other.app"));
    EXPECT_EQ(DevInterface::GetCurCfg(), name);
    EXPECT_TRUE(DevInterface::RemoveAppConfig("/Applications/Paint.app"));
    EXPECT_TRUE(DevInterface::GetCurCfg().isEmpty());
    // The comma makes the flush run before the log is read. Removing the selected configuration
    // clears the selection, and the driver is told once, with an empty path.
    const std::vector<Json::Value> selected = (Flush(), m_driver.MailsOf(39));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(ZJson::String(selected[0]["param"], "CurAppPath"), "");
    EXPECT_EQ(ZJson::String(selected[0], "UUID"), "A_1");
}

TEST_F(FacadeTest, CurrentDeviceIsKnownToTheSharedLibrary)
{
    EXPECT_EQ(ZDevContext::GetCurTabletInfo().UUID, "A_1");
    sTabletInfo next;
    ASSERT_TRUE(DevInterface::GetDevInfo("B_1", next));
    DevInterface::SetCurTabletInfoEx(next);
    EXPECT_EQ(ZDevContext::GetCurTabletInfo().sDevType, "CUS_B");
    sDevLayout layout;
    EXPECT_TRUE(DevInterface::GetDevMarkInfo(layout));
    // The driver now lists no device, and the shared context must let go of the current one as
    // well.
    Drive({List({})});
    EXPECT_TRUE(ZDevContext::GetCurTabletInfo().UUID.isEmpty());
}

// The same fixture under a suite name of its own.
class ResetTest : public FacadeTest {};

TEST_F(ResetTest, CurrentDeviceBackToItsFactoryNode)
{
    // The files given as factory data, the answer expected, and whether keyboards are announced.
    // Keyboards without the settings file are not enough: the reset answers false and changes
    // nothing.
    struct Case {
        const char* name;
        std::map<QString, QByteArray> dataRs;
        bool answer;
        int keyboardsAnnounced;
    } cases[] = {
        {"with keyboards", {{"EKeySetting.dt", kFactory}, {"vk.js", R"({"CUS_A":[]})"}}, true, 1},
        {"without keyboards", {{"EKeySetting.dt", kFactory}}, true, 0},
        {"no factory file", {{"vk.js", "{}"}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDataRs(c.dataRs);
        // A value the factory node does not have: it turns to 1 when the reset took place and
        // stays 99 when it was refused.
        IEKeySetting::Root()["CUS_A"]["TabFuncOpts"] = 99;
        DevInterface::SetCurCfg("/x.app");
        BusLog bus;
        EXPECT_EQ(DevInterface::ResetCurDevEKeyCfg(), c.answer);
        Deliver();
        EXPECT_EQ(ZJson::Int(IEKeySetting::Root()["CUS_A"], "TabFuncOpts"), c.answer ? 1 : 99);
        EXPECT_EQ(bus.Count(ZMsg::UIConfigChanged), c.answer ? 1 : 0);
        EXPECT_EQ(bus.Count(ZMsg::VKeyboardChanged), c.keyboardsAnnounced);
    }
}

} // namespace

// An import whose landing is cut short after the settings file: the import
// fails, and both files get back what they held, in memory too; when that
// cannot be written either, the user is told, and the next start finds the
// two files of one state.
TEST_F(FacadeTest, AnImportCutShortIsUndoneInBothFiles)
{
    const QString data = IEKeySetting::DataFolder();
    // Puts the keyboards' file in the same folder as the settings, where the import lands the two
    // together; the last line of the test takes this back.
    ZVKeyboardMng::SetDataFolder(data);
    const auto keyboard = OneKeyboard;
    ZVKeyboardMng::ResetDevVKeyboard("CUS_A", keyboard("old"));
    ASSERT_TRUE(ZVKeyboardMng::Save());
    IEKeySetting::SetKeyGroupName("CUS_A", QString(), 0, "old");
    // A backup names its device and carries that device's settings node and keyboards. Both names
    // in it say "imported", so a half-landed import shows as "imported old" or "old imported".
    Json::Value backup;
    backup["RDCode"] = "CUS_A";
    backup["EKeyCfg"] = IEKeySetting::Root()["CUS_A"];
    backup["EKeyCfg"]["KeyGroup"]["0"]["Name"] = "imported";
    backup["VKList"] = keyboard("imported");
    const QString file = data + "/backup.ek";
    ASSERT_TRUE(TestHelper::WriteFile(file, QByteArray::fromStdString(Json::FastWriter().write(backup))));
    const auto state = [] {
        return IEKeySetting::GetKeyGroupName("CUS_A", QString(), 0).toStdString() + " "
            + ZVKeyboardMng::GetDevVKListJson("CUS_A")[0]["CustomName"].asString();
    };

    const struct {
        const char* what;
        int cuts;     // landings cut short after their first file
        bool told;
    } rows[] = {
        {"the import cut short", 1, false},
        {"the import and its undoing cut short", 2, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int cuts = row.cuts;
        // Step 1 comes after the first file; false stops the landing there. Other steps leave the
        // counter alone, as the first test already decides them. With cuts at 1 the import is
        // stopped (1 <= 0 is false) and the undoing passes (0 <= 0); with 2 the undoing is stopped
        // as well, and a later landing passes.
        ZUserFile::SetLandingHook([&cuts](int step) { return step != 1 || cuts-- <= 0; });
        TestHelper::NoticeCapture notices;
        EXPECT_FALSE(TestHelper::ImportNow("CUS_A", file));
        // Taken off within the round, as the hook refers to this round's counter.
        ZUserFile::SetLandingHook(nullptr);
        EXPECT_EQ(state(), "old old");
        EXPECT_EQ(!notices.told.empty() && notices.told.back().why.contains("before the import"), row.told);
        // The next start.
        IEKeySetting::Root() = Json::Value();
        ASSERT_TRUE(IEKeySetting::LoadConfig());
        ZVKeyboardMng::Release();
        ASSERT_TRUE(ZVKeyboardMng::Load());
        EXPECT_EQ(state(), "old old");
    }
    // The same backup lands in both files once the hook is gone, so the failures above came from
    // the cuts and not from the file.
    EXPECT_TRUE(TestHelper::ImportNow("CUS_A", file));
    EXPECT_EQ(state(), "imported imported");
    ZVKeyboardMng::SetDataFolder(QString());
}

// Keyboard edits and imports of a device's backup (its keyboards with it)
// asked on the window's thread while the store's thread is busy, in several
// orders: an edit's text is taken when it is asked, an import's when it
// runs. Once the store's thread is idle "vk.js" holds what memory holds, and
// so does the next start: an edit's older text is never written after an
// import that landed.
TEST_F(FacadeTest, QueuedKeyboardWritesLeaveTheFileAsMemory)
{
    const QString data = IEKeySetting::DataFolder();
    ZVKeyboardMng::SetDataFolder(data);
    // Runs on leaving the test, also when an ASSERT returns early, so the folder and the setting
    // for this thread do not reach the next test. A default thread id stands for no thread.
    TestHelper::Finally restore([] {
        IEKeySetting::KeepFileOff(std::thread::id());
        ZVKeyboardMng::SetDataFolder(QString());
    });
    Json::Value backup;
    backup["RDCode"] = "CUS_A";
    backup["EKeyCfg"] = IEKeySetting::Root()["CUS_A"];
    backup["VKList"] = OneKeyboard("imported");
    const QString file = data + "/backup.ek";
    ASSERT_TRUE(TestHelper::WriteFile(file, QByteArray::fromStdString(Json::FastWriter().write(backup))));
    // Gives the first keyboard's name of both devices as one text, such as "CUS_A: a CUS_B: b ",
    // so memory and file compare in one step.
    const auto names = [](const Json::Value& root) {
        std::string text;
        for (const char* dev : {"CUS_A", "CUS_B"})
            text += std::string(dev) + ": " + ZJson::Member(ZJson::Member(root, dev)[0], "CustomName").asString() + " ";
        return text;
    };
    const auto memory = [&names] {
        Json::Value root;
        for (const char* dev : {"CUS_A", "CUS_B"})
            root[dev] = ZVKeyboardMng::GetDevVKListJson(dev);
        return names(root);
    };
    const auto stored = [&names] {
        Json::Value root;
        // Read straight from the file, past the keyboards in memory, which may differ from it.
        EXPECT_TRUE(ZGlobal::JsonObjectFromFile(ZVKeyboardMng::FilePath(), root, 1));
        return names(root);
    };

    enum Step { Import, EditA, EditB };
    // An edit is named after its place in the row. In the last row the steps are "edit 0" on
    // CUS_B, the import, "edit 2" on CUS_A and "edit 3" on CUS_B. The import runs after all were
    // asked, so it replaces "edit 2", while CUS_B keeps "edit 3".
    const struct {
        const char* what;
        std::vector<Step> steps;
        const char* after;
    } rows[] = {
        {"the imported device's keyboard edited while the import waits", {Import, EditA},
         "CUS_A: imported CUS_B: b "},
        {"another device's keyboard edited while the import waits", {Import, EditB},
         "CUS_A: imported CUS_B: edit 1 "},
        {"an import while an edit waits", {EditA, Import}, "CUS_A: imported CUS_B: b "},
        {"edits before and after an import that waits", {EditB, Import, EditA, EditB},
         "CUS_A: imported CUS_B: edit 3 "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ZVKeyboardMng::ResetDevVKeyboard("CUS_A", OneKeyboard("a"));
        ZVKeyboardMng::ResetDevVKeyboard("CUS_B", OneKeyboard("b"));
        ASSERT_TRUE(ZVKeyboardMng::Save());
        int imported = 0;
        // In force for this thread while the steps are queued and waited for, and lifted before
        // the file is compared.
        IEKeySetting::KeepFileOff(std::this_thread::get_id());
        {
            // Holds the store's thread until this block ends, so all the row's steps are queued
            // before the first of them runs there.
            TestHelper::StoreThreadHold hold;
            ASSERT_TRUE(hold.Asked());
            for (size_t i = 0; i < row.steps.size(); ++i) {
                if (row.steps[i] == Import) {
                    // One success gives 1; a failure takes the sum far below it, and a second
                    // answer would make it 2. 0 means not answered yet.
                    DevInterface::LoadConfig("CUS_A", file, [&imported](bool loaded) { imported += loaded ? 1 : -100; });
                    continue;
                }
                const QString dev = row.steps[i] == EditA ? "CUS_A" : "CUS_B";
                ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboardByIndex(dev, 0);
                ASSERT_TRUE(kb);
                kb->CustomName = QStringLiteral("edit %1").arg(i);
                ZVKeyboardMng::SaveChange();
            }
        }
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        // An idle store's thread does not mean the answer has arrived here, so it is waited for
        // separately. It also writes to a variable of this round, which must still exist by then.
        ASSERT_TRUE(TestHelper::WaitUntil([&imported] { return imported != 0; }));
        IEKeySetting::KeepFileOff(std::thread::id());
        EXPECT_EQ(imported, 1);
        EXPECT_EQ(memory(), row.after);
        EXPECT_EQ(stored(), memory());
        // The next start.
        ZVKeyboardMng::Release();
        // Loaded anew after the release, so the names can come from the file alone.
        ASSERT_TRUE(ZVKeyboardMng::Load());
        EXPECT_EQ(memory(), row.after);
    }
}
