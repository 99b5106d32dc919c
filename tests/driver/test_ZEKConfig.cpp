// The driver's reader of the settings store, its two writers and reloads.
#include "driver/cfg/ZEKChange.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/records/DialRecords.h"
#include "driver/records/sEKInfo.h"
#include "driver/sys/AppConfig.h"
#include "settings/records/sMuxFunc_Pellan.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/DriverMembers.h"
#include "settings/store/IEKeySetting.h"

#include "common/base/ZJsonKeeps.h"
#include "common/base/ZJsonWrite.h"
#include "common/files/ZBadFile.h"
#include "common/files/ZUserFile.h"
#include "common/ipc/ZLockObj.h"
#include "common/sys/ZPublicFuncs.h"
#include "common/text/ZStrCoding.h"
#include "platform/FileWrite.h"
#include "tests/support/DamagedText.h"
#include "tests/support/FileTexts.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <memory>
#include <gtest/gtest.h>

using namespace Drv;

namespace {

const char* const kSettings = R"({
  "CUS31_V633": {
    "KeyCfgGroupNum": 1,
    "KeyGroup": {
      "0": {"HKeys": {"key0": {"EKFunc": 1}}},
      "1": {"HKeys": {"key0": {"EKFunc": 2, "Keys": [55, 1]}},
            "SKeys": {"key1": {"EKFunc": 3}},
            "MKeys": {"MKey0": {"Number": 0, "CurGroupIndex": 0, "MKeyType": 4, "Reverse": true,
                                "Sensibility": 2, "group1": {"key0": {"EKFunc": 9}},
                                "mapMuxFunc": {
                                  "FuncGroup_0": {"CurMuxFuncClass": 5, "AppName": "", "Default": {},
                                                  "Custom": {}, "Mouse": {"MuxFuncClass": 3},
                                                  "Multimedia": {}, "vectsAppFuncClass": [
                                      {"MuxFuncClass": 5, "AppName": " Krita ", "CurFuncIndex": 1,
                                       "QuickFuncs": ["Zoom", "Rotate"]},
                                      {"MuxFuncClass": 4, "AppName": "X", "CurFuncIndex": 0,
                                       "QuickFuncs": []}]},
                                  "FuncGroup_1": {"CurMuxFuncClass": 1}}},
                      "MKey1": {"CurGroupIndex": 3}}}
    },
    "PenKeys": {"key1": {"EKFunc": 4}},
    "TouchHKeys": {"key0": {"EKFunc": 5}},
    "CombKeys": {"5": {"EKFunc": 6}},
    "DPens": {"PenID_0": {"DefaultSetting": {"PCurve": {"Ctr0X": 100, "Ctr0Y": 50, "Ctr1X": 200,
                                                        "Ctr1Y": 150, "Ctr2X": 300, "Ctr2Y": 280},
                                             "Keys": {"key0": {"EKFunc": 7}}},
                          "Krita": {"Keys": {"key0": {"EKFunc": 8}}}}},
    "Ctr0X": 10, "Ctr0Y": 10, "Ctr1X": 20, "Ctr1Y": 20, "Ctr2X": 30, "Ctr2Y": 30,
    "TabFuncOpts": 17, "PenFuncOpt": 8,
    "ScreenNum": 1, "ScreenMapAreaLeft": 0.25, "ScreenMapAreaTop": 0, "ScreenMapAreaRight": 1,
    "ScreenMapAreaBottom": "half",
    "AreaModel": 2, "Left": 1, "Top": -0.2, "Right": 1.5, "Bottom": 0.5,
    "RotateAngle": 90, "MouseSpeed": 2.5, "CalibrateParam": [1, -2, 3000000000],
    "Apps": [
      {"AppPath": "/A/Krita.app", "KeyGroup": {"1": {"HKeys": {"key0": {"EKFunc": 20}}}}},
      {"AppPath": "/B/krita.app", "KeyGroup": {"1": {"HKeys": {"key0": {"EKFunc": 21}}}}},
      {"AppPath": "  ", "CombKeys": {"5": {"EKFunc": 22}}},
      {"AppPath": "/Applications/Sketch.app", "PenKeys": {"key1": {"EKFunc": 23}}}
    ]
  },
  "BARE_DEV": {"ScreenNum": -1},
  "CUS31_M01": {"ScreenNum": 0}
})";

class DriverSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path() + "/EKeySetting.dt";
        ASSERT_TRUE(Write(kSettings));
        AppConfig::Clear();
        AppConfig::SetEKeyCfgFilePath(m_path);
        ZEKConfig::Init();
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    }
    void TearDown() override
    {
        // Every write ended before the locks it takes are closed, however
        // busy the machine.
        EXPECT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
        ZEKConfig::Clear();
        AppConfig::Clear();
    }
    bool Write(const QByteArray& text)
    {
        QFile f(m_path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }
    Json::Value FileJson()
    {
        EXPECT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
        QFile f(m_path);
        f.open(QIODevice::ReadOnly);
        Json::Value v;
        Json::Reader().parse(f.readAll().toStdString(), v);
        return v;
    }
    static QByteArray ReadAll(const QString& path) { return TestHelper::ReadFile(path); }
    QTemporaryDir m_dir;
    QString m_path;
};

// EKFunc of a lookup, -1 when it finds nothing.
int Func(bool found, const sEKInfo& info) { return found ? int(info.EKFunc) : -1; }

} // namespace

TEST_F(DriverSettings, KeyFunctionsPerApplication)
{
    const QString dev = "CUS31_V633";
    const struct {
        ZEKConfig::emKeyType type;
        const char* app;
        int key;
        int func;
    } cases[] = {
        {ZEKConfig::HKeys, "", 0, 2},                      // selected group 1, not 0
        {ZEKConfig::HKeys, "/a/KRITA.app", 0, 20},          // its entry, in any case
        {ZEKConfig::HKeys, "\\A\\Krita.app\\Contents\\MacOS\\krita-bin", 0, 20},   // its executable
        {ZEKConfig::HKeys, "/B/Krita.app/Contents/MacOS/Krita", 0, 21},   // the other copy's own
        {ZEKConfig::HKeys, "/C/Krita.app", 0, 2},           // a third copy without an entry
        {ZEKConfig::HKeys, "/C/Krita2.app", 0, 2},          // no entry: the device's own
        {ZEKConfig::HKeys, "/C/rita.app", 0, 2},            // a part of a name names no entry
        {ZEKConfig::HKeys, "", 1, -1},
        {ZEKConfig::SKeys, "", 1, 3},
        {ZEKConfig::SKeys, "/A/Krita.app", 1, -1},          // the entry has no soft keys
        {ZEKConfig::PenKeys, "", 1, 4},
        {ZEKConfig::PenKeys, "/Applications/Sketch.app/Contents/MacOS/Sketch", 1, 23},
        {ZEKConfig::TouchHKeys, "", 0, 5},
        {ZEKConfig::MKeys, "", 0, -1},
    };
    for (const auto& c : cases) {
        sEKInfo info;
        EXPECT_EQ(Func(ZEKConfig::GetKeyInfo(c.type, dev, c.app, c.key, info), info), c.func)
            << c.type << " " << c.app << " " << c.key;
    }
    sEKInfo info;
    ASSERT_TRUE(ZEKConfig::GetKeyInfo(ZEKConfig::HKeys, dev, "", 0, info));
    EXPECT_EQ(info.Keys, (std::vector<int>{55, 1}));
    EXPECT_FALSE(ZEKConfig::GetKeyInfo(ZEKConfig::HKeys, "NO_DEV", "", 0, info));

    EXPECT_EQ(Func(ZEKConfig::GetCombKeyInfo(dev, "", 5, info), info), 6);
    EXPECT_EQ(Func(ZEKConfig::GetCombKeyInfo(dev, "", 6, info), info), -1);
    EXPECT_EQ(Func(ZEKConfig::GetDigitalPenKeyInfo(dev, 0, 0, "", info), info), 7);
    // An earlier version's pen settings of the entry, named by file name.
    EXPECT_EQ(Func(ZEKConfig::GetDigitalPenKeyInfo(dev, 3, 0, "/A/Krita.app/Contents/MacOS/Krita", info), info), 8);
    EXPECT_EQ(Func(ZEKConfig::GetDigitalPenKeyInfo(dev, 3, 0, "/x/Krita.app", info), info), 7);   // no entry
    EXPECT_EQ(Func(ZEKConfig::GetDigitalPenKeyInfo(dev, 3, 1, "", info), info), -1);
    EXPECT_EQ(Func(ZEKConfig::GetMKeyInfo(dev, "", 0, 1, 0, info), info), 9);
    EXPECT_EQ(Func(ZEKConfig::GetMKeyInfo(dev, "", 0, 0, 0, info), info), -1);

    EXPECT_TRUE(ZEKConfig::IsExistCfg(dev, "/a/krita.app"));
    EXPECT_TRUE(ZEKConfig::IsExistCfg(dev, "/B/krita.app/Contents/MacOS/krita"));
    EXPECT_FALSE(ZEKConfig::IsExistCfg(dev, "/z/krita.app"));
    EXPECT_FALSE(ZEKConfig::IsExistCfg(dev, "/z/Other.app"));
    EXPECT_FALSE(ZEKConfig::IsExistCfg(dev, "/z/rita.app"));
    EXPECT_FALSE(ZEKConfig::IsExistCfg(dev, "  "));
    EXPECT_EQ(ZEKConfig::GetAllAppPath(dev),
              QStringList({"/A/Krita.app", "/B/krita.app", "/Applications/Sketch.app"}));
    EXPECT_EQ(ZEKConfig::GetKeyCfgGroupNum_Str(dev), "1");
    EXPECT_EQ(ZEKConfig::GetKeyCfgGroupNum_Str("NO_DEV"), "0");
}

// The driver takes an entry's program as the configuration application
// does: a path that is no text is no path.
TEST_F(DriverSettings, ApplicationPathsThatAreNoTextNameNoApplication)
{
    ASSERT_TRUE(Write(R"({"DEV_A": {"Apps": [
        {"AppPath": " /Applications/Paint.app "}, {"AppPath": "  "}, {"AppPath": 5},
        {"AppPath": true}, "/x/Lone.app", {"AppPath": "/Apps/Photo Studio.app"}]}})"));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    EXPECT_EQ(ZEKConfig::GetAllAppPath("DEV_A"), QStringList({"/Applications/Paint.app", "/Apps/Photo Studio.app"}));
    for (const char* app : {"/x/5", "/x/true.app", "/x/Lone.app"})
        EXPECT_FALSE(ZEKConfig::IsExistCfg("DEV_A", app)) << app;
    EXPECT_TRUE(ZEKConfig::IsExistCfg("DEV_A", "/applications/paint.app"));
}

TEST_F(DriverSettings, TheDeviceNodeItsHoverSwitchConfigurationIndexAndApplicationsByIndex)
{
    // The device's node as the driver reads it, also after its own writers
    // switched the display and stepped a dial: what the file holds then.
    Json::Value node;
    // (As text: the two readers give large numbers other integer types.)
    ASSERT_TRUE(ZEKConfig::GetCfg("CUS31_V633", node));
    EXPECT_EQ(node.toStyledString(), FileJson()["CUS31_V633"].toStyledString());
    ASSERT_TRUE(ZEKConfig::SwitchDisplay("CUS31_V633", 3));
    int group = -1;
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("CUS31_V633", "", 0, group, true));
    ASSERT_TRUE(ZEKConfig::GetCfg("CUS31_V633", node));
    EXPECT_EQ(node["ScreenNum"], 2);
    EXPECT_EQ(node["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"], 1);
    EXPECT_EQ(node.toStyledString(), FileJson()["CUS31_V633"].toStyledString());
    node = Json::Value("untouched");
    EXPECT_FALSE(ZEKConfig::GetCfg("NO_DEV", node));
    EXPECT_EQ(node, Json::Value("untouched"));

    ASSERT_TRUE(Write(R"({"DEV_A": {"TabFuncOpts": 128, "CurConfigIndex": 2,
                                     "Apps": [{"AppPath": " /A/Paint.app "}, {"AppPath": 5}, {"AppPath": "/B/Sketch.app"}]},
                          "DEV_B": {"TabFuncOpts": 127, "CurConfigIndex": "2"},
                          "DEV_C": {}})"));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    const struct {
        const char* dev;
        bool hoverSwitch;
        int configIndex;
        std::vector<QString> apps;   // entries 0, 1, 2 and -1
    } cases[] = {
        {"DEV_A", true, 2, {"/A/Paint.app", "/B/Sketch.app", "", ""}},
        {"DEV_B", false, -1, {"", "", "", ""}},
        {"DEV_C", false, -1, {"", "", "", ""}},
        {"NO_DEV", false, -1, {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZEKConfig::IsEnableHoverSwitch(c.dev), c.hoverSwitch) << c.dev;
        EXPECT_EQ(ZEKConfig::GetCurConfigIndexOfUIApp(c.dev), c.configIndex) << c.dev;
        const int index[] = {0, 1, 2, -1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ZEKConfig::GetAppPathByIndex(c.dev, index[i]), c.apps[size_t(i)]) << c.dev << " " << index[i];
    }
}

TEST_F(DriverSettings, DialEntries)
{
    const QString dev = "CUS31_V633";
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum(dev, "", 1), 3);
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum(dev, "", 7), 0);
    Drv::sUIMKeyInfo dial;
    EXPECT_FALSE(ZEKConfig::GetMKeyInfo(dev, "", 1, dial));   // members missing
    ASSERT_TRUE(ZEKConfig::GetMKeyInfo(dev, "", 0, dial));
    EXPECT_TRUE(dial.Reverse);
    EXPECT_EQ(dial.Sensibility, 2);
    EXPECT_EQ(dial.GetMuxFunc(-1), nullptr);
    EXPECT_EQ(dial.GetMuxFunc(1), nullptr);   // refused: members missing
    const Drv::sMuxFunc_Pellan* group = dial.GetMuxFunc(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->CurMuxFuncClass, 5);
    ASSERT_EQ(group->vectsAppFuncClass.size(), 1u);   // the class-4 entry is refused
    const Drv::sMuxFuncClass_AppQuickFuncs* quick = group->FindAppQuickFuncs("krita  ");
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->QuickFuncs, QStringList({"Zoom", "Rotate"}));
    EXPECT_EQ(quick->CurFuncIndex, 1);
    EXPECT_EQ(group->FindAppQuickFuncs("Sketch"), nullptr);
}

TEST_F(DriverSettings, DialRecordReaders)
{
    auto parse = [](const char* text) {
        Json::Value v;
        Json::Reader().parse(text, v);
        return v;
    };
    Drv::sMuxFuncClass_AppQuickFuncs quick;
    quick.QuickFuncs << "old";
    EXPECT_FALSE(quick.InitWithJson(parse(R"({"MuxFuncClass": 4, "AppName": "A", "CurFuncIndex": 0, "QuickFuncs": []})")));
    EXPECT_TRUE(quick.QuickFuncs.isEmpty());
    EXPECT_FALSE(quick.InitWithJson(parse(R"({"MuxFuncClass": 5, "AppName": "A", "CurFuncIndex": 0, "QuickFuncs": "x"})")));

    Drv::sMuxFuncClass_Mouse mouse;
    EXPECT_TRUE(mouse.InitWithJson(parse(R"({"MuxFuncClass": 3})")));
    EXPECT_EQ(mouse.ModifyKeyForMouse, 0);
    // Cut to its 16 bits.
    EXPECT_TRUE(mouse.InitWithJson(parse(R"({"MuxFuncClass": 3, "ModifyKeyForMouse": 65540})")));
    EXPECT_EQ(mouse.ModifyKeyForMouse, 4);
    EXPECT_FALSE(mouse.InitWithJson(parse(R"({"MuxFuncClass": "3"})")));

    // A group of an earlier version's file, without its quick functions (or
    // with a list of another type): the sets a new group has, as the
    // application reads it.
    Drv::sMuxFunc_Pellan group;
    for (const char* list : {"", R"(, "vectsAppFuncClass": {})"}) {
        const std::string noList = std::string(R"({"CurMuxFuncClass": 2, "AppName": "A", "Default": {},
                             "Custom": {}, "Mouse": {}, "Multimedia": {})") + list + "}";
        ASSERT_TRUE(group.InitWithJson(parse(noList.c_str()))) << list;
        EXPECT_EQ(group.CurMuxFuncClass, 2);
        ASSERT_EQ(group.vectsAppFuncClass.size(), ::sMuxFunc_Pellan().vectsAppFuncClass.size()) << list;
        const Drv::sMuxFuncClass_AppQuickFuncs* quick = group.FindAppQuickFuncs("Photoshop");
        ASSERT_NE(quick, nullptr);
        EXPECT_EQ(quick->QuickFuncs, ::sMuxFuncClass_AppQuickFuncs::QuickFuncsOf("Photoshop"));
    }
    EXPECT_FALSE(group.InitWithJson(parse(R"({"CurMuxFuncClass": 2})")));
    EXPECT_FALSE(group.InitWithJson(parse("[1]")));
}

// Every function group the configuration application writes is one the
// driver reads, with or without quick-function sets.
TEST_F(DriverSettings, DialGroupsTheApplicationWritesAreRead)
{
    for (int cls = 0; cls <= 5; ++cls) {
        for (bool sets : {true, false}) {
            ::sMuxFunc_Pellan written;
            written.CurMuxFuncClass = cls;
            if (!sets)
                written.vectsAppFuncClass.clear();
            Drv::sMuxFunc_Pellan read;
            EXPECT_TRUE(read.InitWithJson(written.ToJson())) << "class " << cls << (sets ? "" : ", no sets");
            EXPECT_EQ(read.CurMuxFuncClass, cls);
            EXPECT_EQ(read.vectsAppFuncClass.size(), written.vectsAppFuncClass.size());
        }
    }
}

TEST_F(DriverSettings, OptionBits)
{
    const struct {
        const char* dev;
        bool hkeys, skeys, dials, pen, multimedia, touch, keyView, tilt, pressure, ink, mouse, game, tipOff;
    } cases[] = {
        // TabFuncOpts 0x11, PenFuncOpt 0x8
        {"CUS31_V633", true, false, false, false, true, false, false, false, false, false, true, false, false},
        // neither member: the application's defaults, keys and media keys on; tilt, pressure and ink on
        {"BARE_DEV", true, true, true, true, true, false, false, true, true, true, false, false, false},
        // unknown device: everything off
        {"NO_DEV", false, false, false, false, false, false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const QString d = c.dev;
        EXPECT_EQ(ZEKConfig::IsEnableKey(d, ZEKConfig::HKeys), c.hkeys) << c.dev;
        EXPECT_EQ(ZEKConfig::IsEnableKey(d, ZEKConfig::SKeys), c.skeys) << c.dev;
        EXPECT_EQ(ZEKConfig::IsEnableKey(d, ZEKConfig::MKeys), c.dials) << c.dev;
        EXPECT_EQ(ZEKConfig::IsEnableKey(d, ZEKConfig::PenKeys), c.pen) << c.dev;
        EXPECT_EQ(ZEKConfig::IsEnableMultimedia(d), c.multimedia) << c.dev;
        EXPECT_EQ(ZEKConfig::IsEnableHKeyTouch(d), c.touch) << c.dev;
        EXPECT_EQ(ZEKConfig::IsEnablePressKeyView(d), c.keyView) << c.dev;
        EXPECT_EQ(ZEKConfig::IsEnableDipAngle(d), c.tilt) << c.dev;
        EXPECT_EQ(ZEKConfig::IsEnablePressure(d), c.pressure) << c.dev;
        EXPECT_EQ(ZEKConfig::IsEnableWindowsInk(d), c.ink) << c.dev;
        EXPECT_EQ(ZEKConfig::IsMouseModle(d), c.mouse) << c.dev;
        EXPECT_EQ(ZEKConfig::IsGameModle(d), c.game) << c.dev;
        EXPECT_EQ(ZEKConfig::IsDisablePenKey0(d), c.tipOff) << c.dev;
    }
}

TEST_F(DriverSettings, MappingValues)
{
    sRectF r;
    ASSERT_TRUE(ZEKConfig::GetWorkArea("CUS31_V633", r));
    EXPECT_FLOAT_EQ(r.left, 0.0f);     // the integer 1 reads as absent
    EXPECT_FLOAT_EQ(r.top, 0.0f);      // -0.2 clamped
    EXPECT_FLOAT_EQ(r.right, 1.0f);    // 1.5 clamped
    EXPECT_FLOAT_EQ(r.bottom, 0.5f);
    ASSERT_TRUE(ZEKConfig::GetScreenArea("CUS31_V633", r));
    EXPECT_FLOAT_EQ(r.left, 0.25f);
    EXPECT_FLOAT_EQ(r.right, 1.0f);
    EXPECT_FLOAT_EQ(r.bottom, 1.0f);   // a text reads as absent
    EXPECT_FALSE(ZEKConfig::GetWorkArea("NO_DEV", r));
    EXPECT_FALSE(ZEKConfig::GetScreenArea("NO_DEV", r));

    EXPECT_EQ(ZEKConfig::GetScreenNum("CUS31_V633"), 1);
    EXPECT_EQ(ZEKConfig::GetScreenNum("NO_DEV"), -1);
    EXPECT_EQ(ZEKConfig::GetRotateAngle("CUS31_V633"), 90);
    EXPECT_EQ(ZEKConfig::GetRotateAngle("NO_DEV"), 0);
    EXPECT_FLOAT_EQ(ZEKConfig::GetMouseSpeed("CUS31_V633"), 1.0f);   // 2.5 held within 0 to 1
    EXPECT_FLOAT_EQ(ZEKConfig::GetMouseSpeed("NO_DEV"), 10.0f);
    std::vector<int64_t> cal;
    ASSERT_TRUE(ZEKConfig::GetCalibrateParam("CUS31_V633", cal));
    EXPECT_EQ(cal, (std::vector<int64_t>{1, -2, 3000000000LL}));
    EXPECT_FALSE(ZEKConfig::GetCalibrateParam("BARE_DEV", cal));
    EXPECT_TRUE(cal.empty());

    // Nothing was cached for the unknown device: a load that adds it answers.
    ASSERT_TRUE(Write(R"({"NO_DEV": {"MouseSpeed": 0.75, "RotateAngle": 180}})"));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    EXPECT_FLOAT_EQ(ZEKConfig::GetMouseSpeed("NO_DEV"), 0.75f);
    EXPECT_EQ(ZEKConfig::GetRotateAngle("NO_DEV"), 180);
}

TEST_F(DriverSettings, PressureCurvesAndTables)
{
    std::vector<ZQX::POINT> pts;
    ASSERT_TRUE(ZEKConfig::GetPressureControlPts("CUS31_V633", 3, "", pts));   // pen 0's curve
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[1].x, 200);
    EXPECT_EQ(pts[2].y, 280);
    ASSERT_TRUE(ZEKConfig::GetPressureControlPts("CUS31_V633", 0, "", pts));
    EXPECT_EQ(pts[0].x, 10);
    EXPECT_FALSE(ZEKConfig::GetPressureControlPts("CUS31_V633", 3, "/A/Krita.app", pts));   // no curve there
    EXPECT_FALSE(ZEKConfig::GetPressureControlPts("NO_DEV", 0, "", pts));

    const unsigned maxP = 8191;
    std::vector<uint32_t> table;
    // No curve anywhere: (0,0), (819,819), (2457,2457), (6552,6552).
    ZEKConfig::GetPressTable("NO_DEV", 1, "", maxP, table);
    ASSERT_EQ(table.size(), size_t(maxP) + 1);
    std::vector<ZQX::POINT> def = {{0, 0}, {819, 819}, {2457, 2457}, {6552, 6552}};
    for (int i : {0, 1, 500, 4000, 8191})
        EXPECT_EQ(table[size_t(i)], uint32_t(ZPublicFuncs::AdjustPressValue(def, i))) << i;

    // The pen's curve closed by (maxP, maxP).
    ZEKConfig::GetPressTable("CUS31_V633", 2, "", maxP, table);
    std::vector<ZQX::POINT> pen = {{100, 50}, {200, 150}, {300, 280}, {8191, 8191}};
    for (int i : {0, 99, 150, 4000, 8191})
        EXPECT_EQ(table[size_t(i)], uint32_t(ZPublicFuncs::AdjustPressValue(pen, i))) << i;

    // A pen without a curve of its own, in an application entry: the
    // three points of that node alone, so the table is the identity.
    ZEKConfig::GetPressTable("CUS31_V633", 2, "/A/Krita.app", maxP, table);
    for (int i : {0, 77, 8191})
        EXPECT_EQ(table[size_t(i)], uint32_t(i));

    ZEKConfig::GetPressTable("NO_DEV", 1, "", 0, table);
    EXPECT_EQ(table, std::vector<uint32_t>({0}));
}

TEST_F(DriverSettings, DialGroupStepsWrapAndAreSaved)
{
    const struct {
        int mkey;
        bool next;
        int expected;
    } steps[] = {
        {0, false, 3}, {0, false, 2}, {0, true, 3}, {0, true, 0}, {1, true, 0},
    };
    for (const auto& s : steps) {
        int group = -1;
        ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("CUS31_V633", "", s.mkey, group, s.next));
        EXPECT_EQ(group, s.expected);
        const Json::Value saved = FileJson();
        const std::string name = "MKey" + std::to_string(s.mkey);
        EXPECT_EQ(saved["CUS31_V633"]["KeyGroup"]["1"]["MKeys"][name]["CurGroupIndex"].asInt(), s.expected);
        EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("CUS31_V633", "", s.mkey), s.expected);
    }
    int group = -1;
    EXPECT_FALSE(ZEKConfig::SwitchMultipleFunctions("CUS31_V633", "", 5, group, true));
    EXPECT_FALSE(ZEKConfig::SwitchMultipleFunctions("NO_DEV", "", 0, group, true));
    // The rest of the document went out unchanged.
    EXPECT_EQ(FileJson()["CUS31_V633"]["TabFuncOpts"].asInt(), 17);
    EXPECT_EQ(FileJson()["CUS31_V633"]["Apps"].size(), 4u);
}

TEST_F(DriverSettings, DisplaySwitchSequences)
{
    const struct {
        const char* dev;
        int displays;
        std::vector<int> sequence;
    } cases[] = {
        {"BARE_DEV", 2, {0, 1, -1, 0}},
        {"CUS31_M01", 2, {1, 0, 1}},
        {"CUS31_V633", 3, {2, -1, 0}},
    };
    for (const auto& c : cases) {
        for (int expected : c.sequence) {
            ASSERT_TRUE(ZEKConfig::SwitchDisplay(c.dev, c.displays)) << c.dev;
            EXPECT_EQ(ZEKConfig::GetScreenNum(c.dev), expected) << c.dev;
            const Json::Value node = FileJson()[c.dev];
            EXPECT_EQ(node["ScreenNum"].asInt(), expected) << c.dev;
            EXPECT_EQ(node["ScreenMapAreaRight"].asInt(), 1);
            EXPECT_EQ(node["ScreenMapAreaLeft"].asInt(), 0);
        }
    }
    sRectF r;
    ASSERT_TRUE(ZEKConfig::GetScreenArea("CUS31_V633", r));
    EXPECT_FLOAT_EQ(r.left, 0.0f);
    EXPECT_FLOAT_EQ(r.bottom, 1.0f);

    const int before = ZEKConfig::GetScreenNum("BARE_DEV");
    EXPECT_FALSE(ZEKConfig::SwitchDisplay("BARE_DEV", 1));
    EXPECT_EQ(ZEKConfig::GetScreenNum("BARE_DEV"), before);
    EXPECT_FALSE(ZEKConfig::SwitchDisplay("NO_DEV", 2));
}

// Numbers at and beyond the range of their member: a display that is none
// counts as display 0 and a dial group that is none as the first, so a
// switch or a step neither overflows nor stays where it was; reals beyond a
// float are held within one.
TEST_F(DriverSettings, NumbersBeyondTheirRangeNeitherOverflowNorStick)
{
    const struct {
        const char* display;
        const char* group;
        int heldDisplay;
        int nextDisplay;
        int nextGroup;
    } rows[] = {
        {"2147483647", "-2147483648", 0, 1, 1},
        {"-2147483648", "2147483647", 0, 1, 1},
        {"2147483648", "2147483648", 0, 1, 1},
        {"7", "9", 7, 1, 1},
        {"-2", "-1", 0, 1, 1},
        {"-1", "3", -1, 0, 0},
        {"1", "2", 1, -1, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.display) + " " + row.group);
        ASSERT_TRUE(Write(QByteArray(R"({"DEV": {"ScreenNum": )") + row.display
                          + R"(, "MouseSpeed": 1e39, "AreaModel": 2, "Left": 1e39, "Top": -1e39, "KeyCfgGroupNum": 0,
                                 "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": )" + row.group + "}}}}}}"));
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        EXPECT_EQ(ZEKConfig::GetScreenNum("DEV"), row.heldDisplay);
        ASSERT_TRUE(ZEKConfig::SwitchDisplay("DEV", 2));
        EXPECT_EQ(ZEKConfig::GetScreenNum("DEV"), row.nextDisplay);
        int group = -1;
        ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", "", 0, group, true));
        EXPECT_EQ(group, row.nextGroup);
        const Json::Value node = FileJson()["DEV"];
        EXPECT_EQ(node["ScreenNum"], row.nextDisplay);
        EXPECT_EQ(node["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"], row.nextGroup);
        EXPECT_EQ(ZEKConfig::GetMouseSpeed("DEV"), 1.0f);
        sRectF r;
        ASSERT_TRUE(ZEKConfig::GetWorkArea("DEV", r));
        EXPECT_EQ(r.left, 1.0f);
        EXPECT_EQ(r.top, 0.0f);
    }
}

// Every text of a file the programs rewrite through the driver's load and
// its write: a whole one is read with the meaning the reader gives, and the
// write changes its members in the text, everything else byte for byte (the
// form the text had, comments too); a damaged one is kept aside and never
// written over.
TEST_F(DriverSettings, EveryTextReadsWithItsMeaningAndTheWriteChangesOnlyItsMembers)
{
    for (const auto& row : TestHelper::FileTexts()) {
        SCOPED_TRACE(row.what);
        for (const QString& copy : ZBadFile::CopiesOf(m_path))
            QFile::remove(copy);
        const QByteArray text = QByteArray(R"({"DEV": {"ScreenNum": 0, "Probe": )") + row.value.c_str()
            + QByteArray("\n}}\0", 4);
        ASSERT_TRUE(Write(text));
        const Json::Value meaning = TestHelper::MeaningOf(row);
        EXPECT_EQ(meaning.isNull(), !row.whole);
        EXPECT_EQ(ZEKConfig::LoadConfig(m_path), row.whole);
        if (!row.whole) {
            EXPECT_EQ(ReadAll(m_path + ".bad"), text);
            ZEKConfig::SwitchDisplay("DEV", 2);
            ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
            EXPECT_EQ(ReadAll(m_path), text);
            continue;
        }
        ASSERT_TRUE(ZEKConfig::SwitchDisplay("DEV", 2));
        ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
        QByteArray expected = text;
        expected.replace("\"ScreenNum\": 0", "\"ScreenNum\": 1");
        expected.replace("\n}}", "\n,\"ScreenMapAreaLeft\":0,\"ScreenMapAreaTop\":0,\"ScreenMapAreaRight\":1,"
                                  "\"ScreenMapAreaBottom\":1}}");
        const QByteArray written = ReadAll(m_path);
        EXPECT_EQ(written, expected);
        Json::Value back;
        std::string why;
        ASSERT_TRUE(ZStrCoding::ParseJsonFile(written.constData(), written.constData() + written.size() - 1, back,
                                              &why)) << why;
        std::string where;
        EXPECT_TRUE(ZJson::SameMeaning(back["DEV"]["Probe"], meaning, &where)) << where;
    }
}

TEST_F(DriverSettings, MappingNumbersNoArithmeticCanUseAreRefused)
{
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    ASSERT_TRUE(Write(R"({
      "WIDE": {"ScreenMapAreaLeft": -0.5, "ScreenMapAreaTop": 0.25, "ScreenMapAreaRight": 1e12,
               "ScreenMapAreaBottom": 1.5},
      "HUGE": {"CalibrateParam": [1, 0, 0, 0, 1, 0, 1e30]},
      "TEXT": {"CalibrateParam": [1, 0, 0, 0, 1, 0, "NaN"]},
      "BIG": {"CalibrateParam": [100000000000000000, 0, 0, 0, 100000000000000000, 0, 100000000000000000]}
    })"));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    sRectF r;
    ASSERT_TRUE(ZEKConfig::GetScreenArea("WIDE", r));
    EXPECT_FLOAT_EQ(r.left, 0.0f);     // refused: the defaults
    EXPECT_FLOAT_EQ(r.top, 0.25f);
    EXPECT_FLOAT_EQ(r.right, 1.0f);
    EXPECT_FLOAT_EQ(r.bottom, 1.0f);
    std::vector<int64_t> cal = {5};
    EXPECT_FALSE(ZEKConfig::GetCalibrateParam("HUGE", cal));
    EXPECT_TRUE(cal.empty());
    EXPECT_FALSE(ZEKConfig::GetCalibrateParam("TEXT", cal));
    EXPECT_TRUE(cal.empty());
    // Large whole numbers are what the application may store: they stay.
    ASSERT_TRUE(ZEKConfig::GetCalibrateParam("BIG", cal));
    EXPECT_EQ(cal.size(), 7u);
    const QStringList lines = log.Lines();
    EXPECT_EQ(lines.filter("Refused ScreenMapArea").size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("Refused the calibration of").size(), 2) << lines.join('\n').toStdString();
}

TEST_F(DriverSettings, AnUnreadableFileKeepsTheLastGoodSettings)
{
    const QByteArray bad[] = {
        QByteArray(kSettings).left(200),   // torn
        "not json",
        "[1, 2]",
        "",
    };
    for (const QByteArray& text : bad) {
        ASSERT_TRUE(Write(text));
        EXPECT_FALSE(ZEKConfig::LoadConfig(m_path)) << text.left(20).toStdString();
        EXPECT_EQ(ZEKConfig::GetRotateAngle("CUS31_V633"), 90);
        sEKInfo info;
        EXPECT_EQ(Func(ZEKConfig::GetKeyInfo(ZEKConfig::HKeys, "CUS31_V633", "", 0, info), info), 2);
    }
    EXPECT_FALSE(ZEKConfig::LoadConfig(m_dir.path() + "/missing/EKeySetting.dt"));
    EXPECT_EQ(ZEKConfig::GetScreenNum("CUS31_V633"), 1);
}

// Saves that change a few places, one after another, each read from the
// document the last one made: the settings read as the file's, a damaged
// change is kept aside and not taken, and the next whole one is.
TEST_F(DriverSettings, ReloadsOfAFewChangesReadAsTheWholeFile)
{
    const char* const devs[] = {"CUS31_V633", "BARE_DEV", "CUS31_M01"};
    const struct {
        const char* name;
        const char* from;
        const char* to;
        bool whole;
    } saves[] = {
        {"an entry's key", R"("EKFunc": 20)", R"("EKFunc": 30)", true},
        {"entries moved", R"({"AppPath": "  ", "CombKeys": {"5": {"EKFunc": 22}}},
      {"AppPath": "/Applications/Sketch.app", "PenKeys": {"key1": {"EKFunc": 23}}})",
         R"({"AppPath": "/Applications/Sketch.app", "PenKeys": {"key1": {"EKFunc": 24}}},
      {"AppPath": "  ", "CombKeys": {"5": {"EKFunc": 22}}})", true},
        {"a member of the device", R"("RotateAngle": 90)", R"("RotateAngle": 180)", true},
        {"a number with a leading zero", R"("RotateAngle": 180)", R"("RotateAngle": 0180)", false},
        {"a name the device has", R"("RotateAngle": 180)", R"("RotateAngle": 180, "Left": 3)", false},
        {"an entry added, the same path twice", R"({"AppPath": "/B/krita.app",)",
         R"({"AppPath": "/A/KRITA.app", "KeyGroup": {"1": {"HKeys": {"key0": {"EKFunc": 40}}}}},
      {"AppPath": "/B/krita.app",)", true},
        {"a device added", R"("BARE_DEV": {"ScreenNum": -1},)",
         R"("BARE_DEV": {"ScreenNum": -1}, "NEW_DEV": {"Apps": [{"AppPath": "/N.app"}]},)", true},
    };
    // As the driver reads the file.
    const auto read = [](const QByteArray& text) {
        Json::Value v;
        EXPECT_TRUE(ZStrCoding::ParseJsonFile(text.constData(), text.constData() + text.size(), v));
        return v;
    };
    QByteArray text = kSettings;
    Json::Value good = read(text);
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        QByteArray next = text;
        ASSERT_EQ(next.count(save.from), 1);
        next.replace(save.from, save.to);
        ASSERT_TRUE(Write(next));
        const uint64_t generation = ZEKConfig::Generation();
        ASSERT_EQ(ZEKConfig::LoadConfig(m_path), save.whole);
        if (save.whole) {
            text = next;
            good = read(text);
            EXPECT_GT(ZEKConfig::Generation(), generation);
        } else {
            const QStringList copies = ZBadFile::CopiesOf(m_path);
            ASSERT_FALSE(copies.isEmpty());
            EXPECT_EQ(ReadAll(copies.last()), next);
            EXPECT_EQ(ZEKConfig::Generation(), generation);
        }
        for (const char* dev : devs) {
            Json::Value node;
            ASSERT_TRUE(ZEKConfig::GetCfg(dev, node)) << dev;
            EXPECT_EQ(node, good[dev]) << dev;
        }
        QStringList paths;
        for (const Json::Value& entry : good["CUS31_V633"]["Apps"])
            paths << QString::fromStdString(entry["AppPath"].asString()).trimmed();
        paths.removeAll(QString());
        EXPECT_EQ(ZEKConfig::GetAllAppPath("CUS31_V633"), paths);
    }
    // Looked up as saved: the first entry of a path, the moved ones.
    sEKInfo info;
    EXPECT_EQ(Func(ZEKConfig::GetKeyInfo(ZEKConfig::HKeys, "CUS31_V633", "/a/krita.app", 0, info), info), 30);
    EXPECT_EQ(Func(ZEKConfig::GetKeyInfo(ZEKConfig::PenKeys, "CUS31_V633", "/Applications/Sketch.app", 1, info), info),
              24);
    EXPECT_EQ(ZEKConfig::GetRotateAngle("CUS31_V633"), 180);
    EXPECT_TRUE(ZEKConfig::IsExistCfg("NEW_DEV", "/N.app"));
}

// A step or switch lands in a whole file and is announced then; a file that
// cannot be read whole is never written over, and the change is never
// announced as written.
TEST_F(DriverSettings, AStepOrASwitchNeverWritesOverAFileItCannotReadWhole)
{
    const std::string good = kSettings;
    const struct {
        const char* what;
        std::string text;
        bool lands;
        bool fullDisk;
    } files[] = {
        {"whole", good, true, false},
        {"whole, on a full disk", good, false, true},
        {"cut short", good.substr(0, 300), false, false},
        {"one device, then text", TestHelper::FirstMemberThen(good, TestHelper::ClosedAfterFirst()), false, false},
        {"one device, a zero byte, the others", TestHelper::FirstMemberThen(good, TestHelper::ZeroAfterFirst()),
         false, false},
        {"a device named twice", good.substr(0, good.rfind('}')) + ", \"CUS31_V633\": {}}", false, false},
    };
    int landed = 0;
    const auto count = [&landed] { ++landed; };
    const struct {
        const char* what;
        std::function<bool()> change;
    } writers[] = {
        {"dial step",
         [&] {
             int g = 0;
             return ZEKConfig::SwitchMultipleFunctions("CUS31_V633", "", 0, g, true, count);
         }},
        {"display switch", [&] { return ZEKConfig::SwitchDisplay("CUS31_V633", 3, count); }},
    };
    for (const auto& f : files) {
        for (const auto& w : writers) {
            SCOPED_TRACE(std::string(f.what) + ", " + w.what);
            for (const QString& copy : ZBadFile::CopiesOf(m_path))
                QFile::remove(copy);
            const QByteArray text = QByteArray::fromStdString(f.text);
            ASSERT_TRUE(Write(text));
            const uint64_t before = ZEKConfig::Generation();
            landed = 0;
            {
                std::unique_ptr<TestHelper::FileSizeLimit> full;
                if (f.fullDisk)
                    full = std::make_unique<TestHelper::FileSizeLimit>(1024);
                ASSERT_TRUE(w.change());
                EXPECT_NE(ZEKConfig::Generation(), before);   // in force at once
                ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
            }
            EXPECT_EQ(landed, f.lands ? 1 : 0);
            EXPECT_EQ(ReadAll(m_path) != text, f.lands);
            const bool damaged = !f.lands && !f.fullDisk;
            EXPECT_EQ(ReadAll(m_path + ".bad"), damaged ? text : QByteArray());
        }
    }
}

TEST_F(DriverSettings, AFailedSaveKeepsTheChangeInMemory)
{
    // The settings path is a folder: the save fails, the step is kept.
    AppConfig::SetEKeyCfgFilePath(m_dir.path());
    int group = -1;
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("CUS31_V633", "", 0, group, true));
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("CUS31_V633", "", 0), 1);
    EXPECT_EQ(FileJson()["CUS31_V633"]["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), 0);
}

// The configuration application's own store on the file the driver writes:
// its save keeps what the driver wrote since the store last read or wrote
// the file, unless the user changed that member in the application since.
TEST_F(DriverSettings, TheApplicationsSaveKeepsWhatTheDriverWrote)
{
    const char* const text = R"({"DEV": {"KeyCfgGroupNum": 0, "ScreenNum": 0, "Left": 0.0,
        "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 0}}}},
        "Apps": [{"AppPath": "/A/Krita.app", "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 0}}}}}]}})";
    const struct {
        const char* what;
        std::function<void()> driver;
        std::function<void(Json::Value& dev)> user;   // in the application, then saved
        int display, deviceGroup, kritaGroup;
        double left;
    } cases[] = {
        {"a display switch, then another member",
         [] { EXPECT_TRUE(ZEKConfig::SwitchDisplay("DEV", 2)); },
         [](Json::Value& dev) { dev["Left"] = 0.5; }, 1, 0, 0, 0.5},
        {"an entry's dial group, then an entry before it",
         [] {
             int g = 0;
             EXPECT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", "/A/Krita.app/Contents/MacOS/Krita", 0, g, true));
         },
         [](Json::Value& dev) {
             Json::Value apps(Json::arrayValue);
             apps.append(Json::Value(Json::objectValue))["AppPath"] = "/B/Other.app";
             apps.append(dev["Apps"][0]);
             dev["Apps"] = apps;
         },
         0, 0, 1, 0.0},
        {"the device's dial group; the user picks the display",
         [] { int g = 0; EXPECT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", "", 0, g, false)); },
         [](Json::Value& dev) { dev["ScreenNum"] = -1; }, -1, 3, 0, 0.0},
        {"both change the display: the later change stays",
         [] { EXPECT_TRUE(ZEKConfig::SwitchDisplay("DEV", 2)); },
         [](Json::Value& dev) { dev["ScreenNum"] = -1; }, -1, 0, 0, 0.0},
    };
    IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("store")));
    IEKeySetting::SetDataFolder(m_dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Write(text));
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        ASSERT_TRUE(IEKeySetting::LoadConfig(m_path));
        c.driver();
        ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            c.user(IEKeySetting::Root()["DEV"]);
        }
        const int parses = IEKeySetting::SettingsFileParses();
        ASSERT_TRUE(IEKeySetting::Save());
        EXPECT_EQ(IEKeySetting::SettingsFileParses(), parses) << "the driver's change read by itself";
        const Json::Value dev = FileJson()["DEV"];
        EXPECT_EQ(dev["ScreenNum"].asInt(), c.display);
        EXPECT_DOUBLE_EQ(dev["Left"].asDouble(), c.left);
        EXPECT_EQ(dev["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), c.deviceGroup);
        const Json::Value apps = dev["Apps"];
        ASSERT_GE(apps.size(), 1u);
        EXPECT_EQ(apps[apps.size() - 1]["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), c.kritaGroup);
        // The store holds what it wrote.
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        EXPECT_EQ(IEKeySetting::Root()["DEV"]["ScreenNum"].asInt(), c.display);
    }
    IEKeySetting::SetDataFolder(QString());
    IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
    IEKeySetting::Root() = Json::Value();
}

namespace {

// Key group 1 is selected and made nowhere: the device's and the entry's
// dials read their flat maps, as every group not made does.
#define DIAL(n, g) "{\"Number\": " #n ", \"CurGroupIndex\": " #g ", \"MKeyType\": 4, \"Reverse\": false, \"Sensibility\": 1}"
const char* const kGroupNotMade = "{\"DEV\": {\"KeyCfgGroupNum\": 1, \"Left\": 0.0,"
    "\"HKeys\": {\"key0\": {\"EKFunc\": 1}},"
    "\"MKeys\": {\"MKey0\": " DIAL(0, 0) ", \"MKey1\": " DIAL(1, 2) "},"
    "\"KeyGroup\": {\"0\": {\"MKeys\": {\"MKey0\": " DIAL(0, 2) "}}},"
    "\"Apps\": [{\"AppPath\": \"/A/Krita.app\", \"MKeys\": {\"MKey0\": " DIAL(0, 1) "}}]}}";
const char* const kKrita = "/A/Krita.app/Contents/MacOS/Krita";

// Steps dial 0 of the device and of the entry in group 1.
void StepBothInGroupOne()
{
    int group = -1;
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", "", 0, group, true));
    EXPECT_EQ(group, 1);
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", kKrita, 0, group, true));
    EXPECT_EQ(group, 2);
}

Json::Value Parsed(const char* text)
{
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

} // namespace

// A dial stepped in a key group not made yet: the group is made in the
// file as the configuration application makes it at its first change, the
// step in it alone; every other group not made still reads the flat maps.
TEST_F(DriverSettings, ADialStepInAGroupNotMadeMakesThatGroupAlone)
{
    ASSERT_TRUE(Write(kGroupNotMade));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    StepBothInGroupOne();
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("DEV", "", 0), 1);
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("DEV", kKrita, 0), 2);
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("DEV", "", 1), 2) << "the other dial of the group";
    const Json::Value dev = FileJson()["DEV"];
    EXPECT_EQ(dev.toStyledString(), Parsed("{\"KeyCfgGroupNum\": 1, \"Left\": 0.0,"
        "\"HKeys\": {\"key0\": {\"EKFunc\": 1}},"
        "\"MKeys\": {\"MKey0\": " DIAL(0, 0) ", \"MKey1\": " DIAL(1, 2) "},"
        "\"KeyGroup\": {\"0\": {\"MKeys\": {\"MKey0\": " DIAL(0, 2) "}},"
        "             \"1\": {\"HKeys\": {\"key0\": {\"EKFunc\": 1}}, \"SKeys\": null,"
        "                   \"MKeys\": {\"MKey0\": " DIAL(0, 1) ", \"MKey1\": " DIAL(1, 2) "}}},"
        "\"Apps\": [{\"AppPath\": \"/A/Krita.app\", \"MKeys\": {\"MKey0\": " DIAL(0, 1) "},"
        "          \"KeyGroup\": {\"1\": {\"HKeys\": null, \"SKeys\": null,"
        "                             \"MKeys\": {\"MKey0\": " DIAL(0, 2) "}}}}]}")
                                     .toStyledString());
    Json::Value read;
    ASSERT_TRUE(ZEKConfig::GetCfg("DEV", read));
    EXPECT_EQ(read.toStyledString(), dev.toStyledString()) << "the driver reads what it wrote";

    // The application's own change of the same dials gives the same node.
    IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("store")));
    IEKeySetting::SetDataFolder(m_dir.path());
    ASSERT_TRUE(Write(kGroupNotMade));
    ASSERT_TRUE(IEKeySetting::LoadConfig(m_path));
    IEKeySetting::SetMKeyMuxFuncIndex("DEV", QString(), 0, 1);
    IEKeySetting::SetMKeyMuxFuncIndex("DEV", QStringLiteral("/a/krita.app"), 0, 2);
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        EXPECT_EQ(IEKeySetting::Root()["DEV"].toStyledString(), dev.toStyledString());
        IEKeySetting::Root() = Json::Value();
    }
    IEKeySetting::SetDataFolder(QString());

    // The groups not made, group 2 here, read the flat maps as before.
    Json::Value other;
    other["DEV"] = dev;
    other["DEV"]["KeyCfgGroupNum"] = 2;
    ASSERT_TRUE(Write(QByteArray::fromStdString(Json::FastWriter().write(other))));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("DEV", "", 0), 0);
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("DEV", kKrita, 0), 1);
}

// A step the writer has not written yet is taken into what a load reads:
// into its own key group, made there, not into the flat maps.
TEST_F(DriverSettings, AStepNotWrittenYetIsTakenIntoItsOwnGroupByALoad)
{
    ASSERT_TRUE(Write(kGroupNotMade));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    {
        // Another program holds the store: the writer waits.
        ZLockObj store;
        ASSERT_TRUE(store.CreateLock(QString::fromLatin1(IEKeySetting::kStoreLockName), true));
        StepBothInGroupOne();
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("DEV", "", 0), 1);
        EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("DEV", kKrita, 0), 2);
        Json::Value read;
        ASSERT_TRUE(ZEKConfig::GetCfg("DEV", read));
        EXPECT_EQ(read["MKeys"]["MKey0"]["CurGroupIndex"], 0) << "the flat map";
        EXPECT_EQ(read["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"], 1);
        EXPECT_EQ(read["KeyGroup"]["1"]["HKeys"]["key0"]["EKFunc"], 1) << "made of the flat maps";
        EXPECT_EQ(read["Apps"][0]["MKeys"]["MKey0"]["CurGroupIndex"], 1) << "the entry's flat map";
        EXPECT_EQ(read["Apps"][0]["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"], 2);
        store.UnLock();
    }
    const Json::Value dev = FileJson()["DEV"];
    EXPECT_EQ(dev["MKeys"]["MKey0"]["CurGroupIndex"], 0);
    EXPECT_EQ(dev["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"], 1);
    EXPECT_EQ(dev["Apps"][0]["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"], 2);
}

// The driver made a key group with its step in the file, and the
// configuration application, which had read the file before, saves: the
// step stays, whether the application made that group itself meanwhile
// (from the flat maps it had read) or not, before the driver's write or
// after it.
TEST_F(DriverSettings, TheApplicationsSavesKeepAStepInAGroupTheDriverMade)
{
    // Key 0 of group 1 changed as the pages change it: the whole
    // configuration as the store read it, stored whole (which makes the
    // group), or the key map alone.
    const auto storeWhole = [](sUITabletConfig& read) {
        read.HKeys[QStringLiteral("key0")].EKFunc = 5;
        IEKeySetting::ModifyConfig("DEV", QString(), read);
    };
    const auto storeKeys = [](sUITabletConfig&) {
        std::map<QString, sUIShortkeyInfo> keys;
        keys[QStringLiteral("key0")].EKFunc = 5;
        IEKeySetting::ModifyEKeysSetting("DEV", QString(), EKeyType_HKey, keys);
        ASSERT_TRUE(IEKeySetting::Save());
    };
    const auto otherMember = [](sUITabletConfig&) {
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root()["DEV"]["Left"] = 0.5;
        }
        ASSERT_TRUE(IEKeySetting::Save());
    };
    const struct {
        const char* what;
        std::function<void(sUITabletConfig& read)> application;
        bool beforeStep;    // the application's save lands before the driver's
        int key0;           // key 0 of group 1 then
        double left;
    } rows[] = {
        {"another member saved after the step", otherMember, false, 1, 0.5},
        {"the key map stored after the step", storeKeys, false, 5, 0.0},
        {"the configuration read before the step, stored after it", storeWhole, false, 5, 0.0},
        {"the configuration stored before the step", storeWhole, true, 5, 0.0},
    };
    IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("store")));
    IEKeySetting::SetDataFolder(m_dir.path());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Write(kGroupNotMade));
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        ASSERT_TRUE(IEKeySetting::LoadConfig(m_path));
        sUITabletConfig read;
        ASSERT_TRUE(IEKeySetting::GetTabletConfig("DEV", QString(), read));
        if (row.beforeStep)
            row.application(read);
        StepBothInGroupOne();
        ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
        const int parses = IEKeySetting::SettingsFileParses();
        if (!row.beforeStep)
            row.application(read);
        ASSERT_TRUE(IEKeySetting::Save()) << "and every save after it";
        EXPECT_EQ(IEKeySetting::SettingsFileParses(), parses) << "the driver's change read by itself";
        const Json::Value dev = FileJson()["DEV"];
        EXPECT_EQ(dev["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"], 1);
        EXPECT_EQ(dev["KeyGroup"]["1"]["MKeys"]["MKey1"]["CurGroupIndex"], 2);
        EXPECT_EQ(dev["KeyGroup"]["1"]["HKeys"]["key0"]["EKFunc"], row.key0);
        EXPECT_EQ(dev["Apps"][0]["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"], 2);
        EXPECT_EQ(dev["MKeys"]["MKey0"]["CurGroupIndex"], 0) << "the flat maps stay";
        EXPECT_EQ(dev["Apps"][0]["MKeys"]["MKey0"]["CurGroupIndex"], 1);
        EXPECT_EQ(dev["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"], 2) << "group 0 is another";
        EXPECT_FALSE(dev["KeyGroup"].isMember("2"));
        EXPECT_DOUBLE_EQ(dev["Left"].asDouble(), row.left);
        // The application shows the group the device stepped to.
        EXPECT_EQ(IEKeySetting::GetAppCfg("DEV", QString())["MKeys"]["MKey0"]["CurGroupIndex"], 1);
    }
    IEKeySetting::SetDataFolder(QString());
    IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
    IEKeySetting::Root() = Json::Value();
}

// The configuration application saves another key group, or an entry for
// the application in front, and the driver has not read the file yet when
// a dial's group is stepped: the step goes to the dial it was counted from,
// in memory and in the file, whatever the file selects by then.
TEST_F(DriverSettings, ADialStepLandsInTheDialItWasCountedFrom)
{
    const char* const read = R"({"DEV": {"KeyCfgGroupNum": 0, "KeyGroup": {
        "0": {"MKeys": {"MKey0": {"CurGroupIndex": 0}}}, "1": {"MKeys": {"MKey0": {"CurGroupIndex": 2}}}}}})";
    const struct {
        const char* what;
        const char* saved;   // the file when the step comes
        const char* app;     // in front
        int group0, group1, entry;   // the dials in the file after the step (-1: none)
    } cases[] = {
        {"key group 1 selected", R"({"DEV": {"KeyCfgGroupNum": 1, "KeyGroup": {
            "0": {"MKeys": {"MKey0": {"CurGroupIndex": 0}}}, "1": {"MKeys": {"MKey0": {"CurGroupIndex": 2}}}}}})",
         "", 1, 2, -1},
        {"an entry for the application in front", R"({"DEV": {"KeyCfgGroupNum": 0, "KeyGroup": {
            "0": {"MKeys": {"MKey0": {"CurGroupIndex": 0}}}, "1": {"MKeys": {"MKey0": {"CurGroupIndex": 2}}}},
            "Apps": [{"AppPath": "/Applications/Krita.app",
                      "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 3}}}}}]}})",
         "/Applications/Krita.app/Contents/MacOS/Krita", 1, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Write(read));
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        ASSERT_TRUE(Write(c.saved));
        int group = -1;
        ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", c.app, 0, group, true));
        EXPECT_EQ(group, 1);
        const Json::Value dev = FileJson()["DEV"];
        EXPECT_EQ(dev["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), c.group0);
        EXPECT_EQ(dev["KeyGroup"]["1"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), c.group1);
        if (c.entry >= 0) {
            EXPECT_EQ(dev["Apps"][0]["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), c.entry);
        }
        // Once the driver reads the file, it steps on from there.
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", c.app, 0, group, true));
        EXPECT_EQ(group, c.entry >= 0 ? 0 : 3);
        ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));   // before the next case writes the file
    }
}

// A step whose folder cannot be made durable after the file took its place
// has not landed: it is never announced as written, and stays in force.
TEST_F(DriverSettings, AStepIsNotAnnouncedWhenTheFolderCannotBeSynced)
{
    int landed = 0;
    int group = 0;
    Platform::SetFolderSyncsFail(true);
    TestHelper::Finally syncs([] { Platform::SetFolderSyncsFail(false); });
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("CUS31_V633", "", 0, group, true, [&landed] { ++landed; }));
    ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
    EXPECT_EQ(landed, 0);
    EXPECT_EQ(ZEKConfig::GetMKeyGroupNum("CUS31_V633", "", 0), 1);
}

// The writer changes its members in the bytes of the file read, found
// there without a tree of it: after a byte-order mark, with CRLF line
// ends, comments and an entry of a path with escapes, every other byte
// stays; a key group made by a step goes where the tree has it.
TEST_F(DriverSettings, TheWriteChangesItsMembersInTheFilesBytesAfterAByteOrderMark)
{
    const QByteArray body = "{\r\n  // the user's\r\n  \"DEV\" : {\r\n    \"ScreenNum\" : 0,\r\n"
                            "    \"KeyCfgGroupNum\" : 1,\r\n"
                            "    \"MKeys\" : { \"MKey0\" : { \"CurGroupIndex\" : 0 } },\r\n"
                            "    \"Apps\" : [ { \"AppPath\" : \"/A/\\u004Brita.app\",\r\n"
                            "                 \"KeyGroup\" : { \"1\" : { \"MKeys\" : { \"MKey0\" : "
                            "{ \"CurGroupIndex\" : 2 } } } } } ]\r\n  }\r\n}\r\n";
    const QByteArray changed = "{\r\n  // the user's\r\n  \"DEV\" : {\r\n    \"ScreenNum\" : 1,\r\n"
                               "    \"KeyCfgGroupNum\" : 1,\r\n"
                               "    \"MKeys\" : { \"MKey0\" : { \"CurGroupIndex\" : 0 } },\r\n"
                               "    \"Apps\" : [ { \"AppPath\" : \"/A/\\u004Brita.app\",\r\n"
                               "                 \"KeyGroup\" : { \"1\" : { \"MKeys\" : { \"MKey0\" : "
                               "{ \"CurGroupIndex\" : 3 } } } } } ]\r\n  "
                               ",\"ScreenMapAreaLeft\":0,\"ScreenMapAreaTop\":0,\"ScreenMapAreaRight\":1,"
                               "\"ScreenMapAreaBottom\":1,\"KeyGroup\":{\"1\":{\"HKeys\":null,\"MKeys\":{\"MKey0\":"
                               "{\"CurGroupIndex\":1}},\"SKeys\":null}}}\r\n}\r\n";
    for (const bool bom : {true, false}) {
        SCOPED_TRACE(bom ? "a byte-order mark" : "none");
        const QByteArray mark = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        ASSERT_TRUE(Write(mark + body));
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        int group = -1;
        ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", kKrita, 0, group, true));
        ASSERT_TRUE(ZEKConfig::SwitchDisplay("DEV", 2));
        ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", "", 0, group, true));
        ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
        EXPECT_EQ(ReadAll(m_path).toStdString(), (mark + changed).toStdString());
    }
}

// The writer reads the file, then waits for the store's lock, which the
// configuration application holds while it saves: the file it then finds
// is no longer the text it read, and the step goes into the application's
// save, which stays.
TEST_F(DriverSettings, TheWriteNeverGoesOverASaveThatLandedAfterTheFileWasRead)
{
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    ASSERT_TRUE(Write(kGroupNotMade));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    ZLockObj store;
    ASSERT_TRUE(store.CreateLock(QString::fromLatin1(IEKeySetting::kStoreLockName), true));
    int group = -1;
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", "", 1, group, true));
    // Told once the writer has read the file and waits long for the lock.
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        return !log.Lines().filter(QStringLiteral("waiting for the settings store's lock")).isEmpty();
    }));
    Json::Value saved = Parsed(kGroupNotMade);
    saved["DEV"]["Left"] = 0.5;
    ASSERT_TRUE(Write(QByteArray::fromStdString(Json::FastWriter().write(saved))));
    store.UnLock();
    const Json::Value dev = FileJson()["DEV"];
    EXPECT_DOUBLE_EQ(dev["Left"].asDouble(), 0.5) << "the application's save";
    EXPECT_EQ(dev["KeyGroup"]["1"]["MKeys"]["MKey1"]["CurGroupIndex"], 3) << "the step";
    EXPECT_EQ(log.Lines().filter(QStringLiteral("changed while")).size(), 1);
}

// A text the writer knows whole is not judged again, and only its very
// bytes count as it: a damaged file of the same size and time (a number
// the writer would write otherwise) is kept aside, never written over.
TEST_F(DriverSettings, OnlyTheBytesOfATextKnownWholeGoUnjudged)
{
    const QByteArray whole = kGroupNotMade;
    QByteArray damaged = whole;
    damaged.replace("\"Left\": 0.0", "\"Left\": 05.");
    ASSERT_EQ(damaged.size(), whole.size());
    ASSERT_NE(damaged, whole);
    ASSERT_TRUE(Write(whole));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    const QDateTime time = QFileInfo(m_path).lastModified();
    ASSERT_TRUE(Write(damaged));
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    int landed = 0;
    int group = -1;
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", "", 1, group, true, [&landed] { ++landed; }));
    ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
    EXPECT_EQ(landed, 0);
    EXPECT_EQ(ReadAll(m_path), damaged);
    EXPECT_EQ(ReadAll(m_path + ".bad"), damaged);
    // The whole text again, and the steps after it land.
    ASSERT_TRUE(Write(whole));
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("DEV", "", 1, group, true, [&landed] { ++landed; }));
    ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
    EXPECT_GE(landed, 1);
    EXPECT_EQ(FileJson()["DEV"]["KeyGroup"]["1"]["MKeys"]["MKey1"]["CurGroupIndex"], group);
}

// A text the driver did not make nor load (a hand edit while both programs
// run) met by its next write becomes its settings, as a load makes them.
TEST_F(DriverSettings, ATextMetByAWriteBecomesTheDriversSettings)
{
    sEKInfo info;
    ASSERT_EQ(Func(ZEKConfig::GetKeyInfo(ZEKConfig::HKeys, "CUS31_V633", "", 0, info), info), 2);
    QByteArray edited = kSettings;
    edited.replace(R"("HKeys": {"key0": {"EKFunc": 2, )", R"("HKeys": {"key0": {"EKFunc": 42, )");
    ASSERT_TRUE(Write(edited));
    int group = -1;
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("CUS31_V633", "", 1, group, true));
    ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
    EXPECT_EQ(Func(ZEKConfig::GetKeyInfo(ZEKConfig::HKeys, "CUS31_V633", "", 0, info), info), 42);
    EXPECT_EQ(FileJson()["CUS31_V633"]["KeyGroup"]["1"]["MKeys"]["MKey1"]["CurGroupIndex"], group);
}

// The writer finds its members after a comment that a lone CR ends, as the
// whole read does: never a member given twice, nor one in another node.
TEST_F(DriverSettings, TheWritesFindTheirMembersAfterACommentEndedByALoneCR)
{
    QByteArray text = kSettings;
    text.replace("\"ScreenNum\": 1, ", "// the display\r\"ScreenNum\": 1, ");
    text.replace("\"MKey1\": {\"CurGroupIndex\": 3}", "// a dial\r\"MKey1\": {\"CurGroupIndex\": 3}");
    ASSERT_TRUE(Write(text));
    ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
    int landed = 0;
    int group = -1;
    ASSERT_TRUE(ZEKConfig::SwitchDisplay("CUS31_V633", 3, [&landed] { ++landed; }));
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("CUS31_V633", "", 1, group, true, [&landed] { ++landed; }));
    ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
    EXPECT_EQ(landed, 2);
    const ZUserFile::sRead read = ZUserFile::Read(m_path);
    ASSERT_EQ(read.state, ZUserFile::State::Whole) << read.why.toStdString();
    Json::Value expected = Parsed(kSettings);
    expected["CUS31_V633"]["ScreenNum"] = 2;
    for (const auto& m : DriverMembers::DisplayMembers(2))
        expected["CUS31_V633"][m.first] = m.second;
    expected["CUS31_V633"]["KeyGroup"]["1"]["MKeys"]["MKey1"]["CurGroupIndex"] = group;
    // As the writer gives its values back.
    EXPECT_EQ(read.value, ZUserFile::Judge(QByteArray::fromStdString(ZJson::CompactText(expected))).value);
}

// A change the writer cannot make in its place in a text with comments is
// written the whole way, which drops them: the text as it was is kept
// aside first. A change made in place keeps them, and nothing is copied.
TEST_F(DriverSettings, ACommentedTextWrittenWholeIsKeptAsideFirst)
{
    QByteArray text = kSettings;
    text.replace("\"ScreenNum\": 1, ", "// the display\n\"ScreenNum\": 1, ");
    TestHelper::Finally inPlace([] { WriteWholeForTests(false); });
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "written the whole way" : "written in place");
        WriteWholeForTests(whole);
        ASSERT_TRUE(Write(text));
        ASSERT_TRUE(ZEKConfig::LoadConfig(m_path));
        int landed = 0;
        ASSERT_TRUE(ZEKConfig::SwitchDisplay("CUS31_V633", 3, [&landed] { ++landed; }));
        ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
        EXPECT_EQ(landed, 1);
        EXPECT_EQ(FileJson()["CUS31_V633"]["ScreenNum"], 2);
        EXPECT_EQ(ReadAll(m_path).contains("// the display"), !whole);
        const QStringList copies = ZBadFile::CopiesOf(m_path);
        if (whole) {
            ASSERT_EQ(copies.size(), 1);
            EXPECT_EQ(ReadAll(copies.front()), text);
        } else {
            EXPECT_TRUE(copies.isEmpty()) << copies.join(' ').toStdString();
        }
    }
}

// A save of the other program that carries the step already (it read the
// driver's step) is not written over again: the step has landed, told once.
TEST_F(DriverSettings, AStepASaveCarriedAlreadyIsNotWrittenAgain)
{
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());
    ZLockObj store;
    ASSERT_TRUE(store.CreateLock(QString::fromLatin1(IEKeySetting::kStoreLockName), true));
    int landed = 0;
    int group = -1;
    ASSERT_TRUE(ZEKConfig::SwitchMultipleFunctions("CUS31_V633", "", 1, group, true, [&landed] { ++landed; }));
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        return !log.Lines().filter(QStringLiteral("waiting for the settings store's lock")).isEmpty();
    }));
    Json::Value saved = Parsed(kSettings);
    saved["CUS31_V633"]["Left"] = 0.5;
    saved["CUS31_V633"]["KeyGroup"]["1"]["MKeys"]["MKey1"]["CurGroupIndex"] = group;
    const QByteArray text = QByteArray::fromStdString(ZJson::CompactText(saved));
    ASSERT_TRUE(Write(text));
    int landings = 0;
    ZUserFile::SetLandingHook([&landings](int) {
        ++landings;
        return true;
    });
    store.UnLock();
    ASSERT_TRUE(ZEKConfig::WaitForWrites(TestHelper::kWaitMs));
    ZUserFile::SetLandingHook({});
    EXPECT_EQ(landings, 0) << "written again";
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(ReadAll(m_path), text);
}
