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
    ASSERT_TRUE(snapshot.Reload(0));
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
        {"a reload", [&] { snapshot.Reload(pen); }, 6, {8}},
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
    ASSERT_TRUE(snapshot.Reload(0));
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

TEST_F(Snapshot, TheApplicationPartCarriesItsTableAndItsPressureRules)
{
    Load(R"(, "Ctr1X": 200, "Ctr1Y": 100,
        "Apps": [{"AppPath": "/Applications/Krita.app", "Ctr1X": 100, "Ctr1Y": 400},
                 {"AppPath": "/Applications/SketchBook.app"}])");
    ZTabletSnapshot snapshot(kDev, TabletItem().info);
    ASSERT_TRUE(snapshot.Reload(0));
    const std::shared_ptr<const sTabletSettings> cfg = snapshot.Settings();
    const struct {
        const char* app;
        const char* table;   // the table's application
        bool sketchbook, photoshop;
    } cases[] = {
        {kKrita, "/Applications/Krita.app", false, false},
        {kEditor, "AllApp", false, false},
        {"/Applications/SketchBook.app/Contents/MacOS/SketchBook", "/Applications/SketchBook.app", true, false},
        {"/Applications/Adobe Photoshop 2025.app/Contents/MacOS/Adobe Photoshop 2025", "AllApp", false, true},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<const sAppSettings> app = snapshot.BuildApp(*cfg, c.app, 0);
        ASSERT_TRUE(app->pressTable) << c.app;
        EXPECT_EQ(app->pressTable, cfg->mapPressTable.at(0).at(c.table)) << c.app;
        EXPECT_EQ(app->bSketchbook, c.sketchbook) << c.app;
        EXPECT_EQ(app->bPhotoshop, c.photoshop) << c.app;
    }
    // A pen without tables converts nothing.
    EXPECT_FALSE(snapshot.BuildApp(*cfg, kKrita, 3)->pressTable);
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
