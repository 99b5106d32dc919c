// The settings snapshots a tablet's reports read: the application in front
// is asked again only after something changed, the parts follow the
// settings document, and the chosen application stands in for the
// configuration application in front.
#include "common/sys/ZSys.h"
#include "driver/tablet/ZTabletSnapshot.h"
#include "tests/driver/TranslateFixture.h"

#include <QFile>

using namespace Drv;
using namespace DriverTest;

namespace {

using Snapshot = TranslateTest;

const char* const kKeys = R"(, "TabFuncOpts": 1, "KeyCfgGroupNum": 0,
    "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [9]}}}},
    "Apps": [{"AppPath": "/Applications/Krita.app",
              "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [8]}}}}}])";

std::vector<int> KeysOf(const sAppSettings& app, int key)
{
    const sEKInfo* e = app.HKey(key);
    return e ? e->Keys : std::vector<int>{-1};
}

TEST_F(Snapshot, TheApplicationInFrontIsAskedOnlyAfterAChange)
{
    Load(kKeys);
    ZTabletSnapshot snapshot(kDev, TabletItem().info);
    ASSERT_TRUE(snapshot.Reload());
    int asked = 0;
    ZSnapshotView view(snapshot, [&] {
        ++asked;
        return ZSys::GetAppPathOfForegroundWindow();
    });
    uint64_t selection = 0;
    int pen = 0;
    const struct {
        const char* step;
        std::function<void()> change;
        int asked;
        std::vector<int> keys;
    } steps[] = {
        {"first report", [] {}, 1, {9}},
        {"nothing changed", [] {}, 1, {9}},
        {"another application in front", [] { Platform::Windows::SetFrontApplication(kKrita); }, 2, {8}},
        {"the same again", [] { Platform::Windows::SetFrontApplication(kKrita); }, 3, {8}},
        {"nothing changed", [] {}, 3, {8}},
        {"another application chosen", [&] { ++selection; }, 4, {8}},
        {"another pen", [&] { pen = 2; }, 5, {8}},
        {"a reload", [&] { snapshot.Reload(); }, 6, {8}},
        {"the editor in front", [] { Platform::Windows::SetFrontApplication(kEditor); }, 7, {9}},
        {"nothing changed", [] {}, 7, {9}},
    };
    for (const auto& s : steps) {
        s.change();
        view.Refresh();
        for (int report = 0; report < 3; ++report) {
            const sAppSettings& app = view.App(pen, selection);
            EXPECT_EQ(KeysOf(app, 0), s.keys) << s.step;
            EXPECT_EQ(app.pen, pen) << s.step;
        }
        EXPECT_EQ(asked, s.asked) << s.step;
    }
}

TEST_F(Snapshot, AReportKeepsItsPartsWhileTheDocumentIsReplaced)
{
    Load(kKeys);
    ZTabletSnapshot snapshot(kDev, TabletItem().info);
    ASSERT_TRUE(snapshot.Reload());
    ZSnapshotView view(snapshot, [] { return ZSys::GetAppPathOfForegroundWindow(); });
    EXPECT_EQ(KeysOf(view.App(0, 0), 0), std::vector<int>{9});
    EXPECT_TRUE(view.Doc().bEnableHKeys);

    // Another document: express keys off, key 0 on key code 7.
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"({"CUS31_V633": {"ScreenNum": 1, "TabFuncOpts": 0, "KeyCfgGroupNum": 0, "RotateAngle": 90,
        "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [7]}}}}}})");
    f.close();
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    // Until the next report the parts stay as they were, whole.
    EXPECT_EQ(KeysOf(view.App(0, 0), 0), std::vector<int>{9});
    EXPECT_TRUE(view.Doc().bEnableHKeys);
    EXPECT_EQ(view.Doc().rotateAngle, 0);
    view.Refresh();
    EXPECT_EQ(KeysOf(view.App(0, 0), 0), std::vector<int>{7});
    EXPECT_FALSE(view.Doc().bEnableHKeys);
    EXPECT_EQ(view.Doc().rotateAngle, 90);
}

TEST_F(Snapshot, TheApplicationPartStaysForTheWholeReport)
{
    Load(kKeys);
    ZTabletSnapshot snapshot(kDev, TabletItem().info);
    ASSERT_TRUE(snapshot.Reload());
    ZSnapshotView view(snapshot, [] { return ZSys::GetAppPathOfForegroundWindow(); });
    uint64_t selection = 0;
    // What other threads change while a report runs, and what the report
    // then reads: the part it took first, or the pen's own part.
    const struct {
        const char* change;
        std::function<void()> act;
        int pen;             // of the report's second look
        bool same;           // the part taken first again
        std::vector<int> next;   // key 0 in the next report
    } cases[] = {
        {"another application comes to the front", [] { Platform::Windows::SetFrontApplication(kKrita); }, 0, true,
         {8}},
        {"another application is chosen", [&] { ++selection; }, 0, true, {9}},
        {"the report switches the pen", [] {}, 2, false, {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Platform::Windows::SetFrontApplication(kEditor);
        view.Refresh();
        const sAppSettings& first = view.App(0, selection);
        c.act();
        const sAppSettings& again = view.App(c.pen, selection);
        EXPECT_EQ(&first == &again, c.same);
        // The part taken first is whole until the report ends.
        EXPECT_EQ(first.path, QString(kEditor));
        EXPECT_EQ(first.pen, 0);
        EXPECT_EQ(KeysOf(first, 0), std::vector<int>{9});
        EXPECT_EQ(again.pen, c.pen);
        view.Refresh();
        EXPECT_EQ(KeysOf(view.App(0, selection), 0), c.next);
    }
}

TEST_F(Snapshot, AReportTakesEveryPartFromTheLatestDocument)
{
    Load(kKeys);
    ZTabletSnapshot snapshot(kDev, TabletItem().info);
    ASSERT_TRUE(snapshot.Reload());
    ZSnapshotView view(snapshot, [] { return ZSys::GetAppPathOfForegroundWindow(); });
    EXPECT_EQ(view.Cfg().rcMapArea.left, 1920);   // display 1
    // Another document, the tablet not reloaded: display 0, key 0 on code 7,
    // rotated, pressure off.
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"({"CUS31_V633": {"ScreenNum": 0, "PenFuncOpt": 1, "TabFuncOpts": 1, "KeyCfgGroupNum": 0,
        "RotateAngle": 90, "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [7]}}}}}})");
    f.close();
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    view.Refresh();
    const sAppSettings& app = view.App(0, 0);
    EXPECT_EQ(view.Cfg().rcMapArea.left, 0);
    EXPECT_FALSE(view.Cfg().bEnablePressure);
    EXPECT_EQ(view.Doc().rotateAngle, 90);
    EXPECT_EQ(KeysOf(app, 0), std::vector<int>{7});
    EXPECT_EQ(view.Cfg().generation, ZEKConfig::Generation());
    EXPECT_EQ(view.Doc().generation, view.Cfg().generation);
    EXPECT_EQ(app.generation, view.Cfg().generation);
    // The tablet's own part follows as well.
    EXPECT_EQ(snapshot.Settings()->rcMapArea.left, 0);
}

// A plugged tablet that sends nothing, before its first report or after
// some, keeps nothing of the settings read before a reload.
TEST_F(Snapshot, ATabletThatSendsNothingHoldsNoOldDocument)
{
    Load(kKeys);
    int screen = 0;
    const auto reload = [&] {
        // Another document, as mail 4 reads it and tells the tablet.
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(("{\"CUS31_V633\": {\"ScreenNum\": " + std::to_string(screen++ % 2) + kKeys + "}}").c_str());
        f.close();
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        m_tablet->OnConfigChanged();
    };
    std::weak_ptr<void> before = ZEKConfig::Hold();
    reload();
    EXPECT_TRUE(before.expired()) << "plugged, no report yet";

    const quint8 hover[12] = {8, 0x80, 100, 0, 100, 0, 0, 0, 0, 0, 0, 0};
    const quint8 key[12] = {8, 0xE0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    m_tablet->OnReport(hover, 12);
    m_tablet->OnReport(key, 12);
    EXPECT_EQ(TakeShort(), "24:in 5 10:k9");
    before = ZEKConfig::Hold();
    reload();
    EXPECT_TRUE(before.expired()) << "after reports";
}

TEST_F(Snapshot, AnOlderBuildNeverReplacesALaterOne)
{
    const char* const first = R"({"CUS31_V633": {"ScreenNum": 0}})";
    const char* const second = R"({"CUS31_V633": {"ScreenNum": 1}})";
    auto load = [&](const char* text) {
        QFile f(m_path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        f.close();
        return ZEKConfig::LoadConfig(m_path);
    };
    // Two reloads on two threads: one builds, the other builds and stores,
    // then the first stores.
    const struct {
        const char* what;
        const char* before;   // the document the slower reload builds from
        const char* after;    // the one the faster reload builds from
        int left;             // the mapping in force at the end
    } cases[] = {
        {"the document replaced between them", first, second, 1920},
        {"the same document, the displays changed between them", second, second, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}, {0, 1920, 0, 1920, 1080, "B"}});
        ASSERT_TRUE(load(c.before));
        ZTabletSnapshot snapshot(kDev, TabletItem().info);
        std::shared_ptr<const sTabletSettings> slow = snapshot.Build();
        ASSERT_TRUE(slow);
        if (c.after != c.before)
            ASSERT_TRUE(load(c.after));
        else
            Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "B"}});
        ASSERT_TRUE(snapshot.Reload());
        EXPECT_FALSE(snapshot.Store(slow));
        EXPECT_EQ(snapshot.Settings()->rcMapArea.left, c.left);
        EXPECT_EQ(snapshot.Settings()->generation, ZEKConfig::Generation());
    }
}

std::string PointsOf(const PressCurve& curve)
{
    std::string s;
    for (const ZQX::POINT& p : curve.Points())
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

TEST_F(Snapshot, TheApplicationPartCarriesItsCurveAndItsPressureRules)
{
    Load(R"(, "Ctr1X": 200, "Ctr1Y": 100,
        "Apps": [{"AppPath": "/Applications/Krita.app", "Ctr1X": 100, "Ctr1Y": 400},
                 {"AppPath": "/Applications/SketchBook.app"}],
        "DPens": {"PenID_3": {"DefaultSetting": {"PCurve": {"Ctr0X": 5, "Ctr1X": 6, "Ctr2X": 7}}}})");
    ZTabletSnapshot snapshot(kDev, TabletItem().info);
    ASSERT_TRUE(snapshot.Reload());
    const struct {
        const char* app;
        int pen;
        const char* curve;   // the points of the application's entry (or the device's)
        bool sketchbook, photoshop;
    } cases[] = {
        {kKrita, 0, "(0,0)(100,400)(0,0)(1023,1023)", false, false},
        {kEditor, 0, "(0,0)(200,100)(0,0)(1023,1023)", false, false},
        {"/Applications/SketchBook.app/Contents/MacOS/SketchBook", 0, "(0,0)(0,0)(0,0)(1023,1023)", true, false},
        {"/Applications/Adobe Photoshop 2025.app/Contents/MacOS/Adobe Photoshop 2025", 0,
         "(0,0)(200,100)(0,0)(1023,1023)", false, true},
        // A pen of its own: its curve, whatever the application; without one
        // the application's points alone, which convert nothing.
        {kKrita, 3, "(5,0)(6,0)(7,0)(1023,1023)", false, false},
        {kKrita, 4, "(0,0)(100,400)(0,0)", false, false},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<const sAppSettings> app = snapshot.BuildApp(c.app, c.pen);
        EXPECT_EQ(PointsOf(app->pressCurve), c.curve) << c.app << " " << c.pen;
        EXPECT_EQ(app->bSketchbook, c.sketchbook) << c.app;
        EXPECT_EQ(app->bPhotoshop, c.photoshop) << c.app;
    }
    EXPECT_EQ(snapshot.BuildApp(kKrita, 4)->pressCurve.Convert(500), 500u);
}

// The curve keeps each level once converted: first and later conversions,
// and those of a copy, give the curve's own value at every level of any
// pressure range a device reports (and beyond a 16-bit one), the rules
// below 0 and above the range included.
TEST_F(Snapshot, TheKeptCurveGivesTheCurvesValueAtEveryLevel)
{
    Load(R"(, "Ctr1X": 200, "Ctr1Y": 100,
        "Apps": [{"AppPath": "/Applications/Krita.app", "Ctr1X": 100, "Ctr1Y": 400},
                 {"AppPath": "/Applications/Paint.app", "Ctr0X": 30, "Ctr0Y": 0, "Ctr1X": 900000, "Ctr1Y": 5,
                  "Ctr2X": 2, "Ctr2Y": 900000}],
        "DPens": {"PenID_3": {"DefaultSetting": {"PCurve": {"Ctr0X": 5, "Ctr1X": 6, "Ctr2X": 7}}}})");
    const struct {
        const char* dev;
        const char* app;
        int pen;
    } curves[] = {
        {kDev, kEditor, 0},
        {kDev, kKrita, 0},
        {kDev, "/Applications/Paint.app/Contents/MacOS/Paint", 0},   // points beyond the range
        {kDev, kKrita, 3},
        {"CUS31_V999", kEditor, 0},   // no settings: the default curve
    };
    for (const int maxP : {0, 1, 255, 1023, 4095, 16383, 65535, 70000}) {
        sDevItem item = TabletItem();
        item.info.nMaxP = maxP;
        for (const auto& c : curves) {
            ZTabletSnapshot snapshot(c.dev, item.info);
            ASSERT_TRUE(snapshot.Reload());
            const PressCurve curve = snapshot.BuildApp(c.app, c.pen)->pressCurve;
            const PressCurve copy = curve;
            int wrong = 0;
            for (int level = -2; level <= maxP + 2 && wrong < 3; ++level) {
                const unsigned expected = level < 0 ? 0u
                    : level > maxP                  ? unsigned(level)
                                                    : ZEKConfig::PressureOnCurve(curve.Points(), level, maxP);
                const unsigned first = curve.Convert(level);
                const unsigned again = curve.Convert(level);
                const unsigned copied = copy.Convert(level);
                if (first != expected || again != expected || copied != expected) {
                    ++wrong;
                    ADD_FAILURE() << "range " << maxP << ", " << c.dev << " " << c.app << " pen " << c.pen << ", level "
                                  << level
                                  << ": " << first << " " << again << " " << copied << ", expected " << expected;
                }
            }
        }
    }
}

TEST_F(Snapshot, TheChosenApplicationCountsWhileTheConfigurationApplicationIsInFront)
{
    Json::Value hello(Json::objectValue);
    hello["UIAppPath"] = "/Applications/PellanTablet.app/Contents/MacOS/PellanTablet";
    AppConfig::Reset(hello);
    Load(kKeys);
    Platform::Windows::SetFrontApplication("/Applications/PellanTablet.app/Contents/MacOS/PellanTablet");
    const quint8 down[12] = {8, 0xE0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    const quint8 up[12] = {8, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* chosen;
        const char* posted;
    } cases[] = {
        {"/Applications/Krita.app", "10:k8 11:k8"},
        {"", "10:k9 11:k9"},
        {"/Applications/Krita.app", "10:k8 11:k8"},
    };
    for (const auto& c : cases) {
        m_tablet->SetCurSelectedApp(c.chosen);
        m_tablet->OnReport(down, 12);
        m_tablet->OnReport(up, 12);
        EXPECT_EQ(TakeShort(), c.posted) << c.chosen;
    }
}

} // namespace
