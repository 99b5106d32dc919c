// One settings file, read by both programs: the configuration application's
// store (what the pages show) and the driver's reader (what the device
// does) give the same functions for every key group and application, also
// where the selected group is not in the file, an entry's path ends in "/"
// or spells its letters in the other Unicode form, or a dial's function
// group was written without its quick functions, and the same value of
// every number, however it is spelled or far beyond its range. Each side is
// checked against the row on its own: a row fails when either reads otherwise.
#include "driver/cfg/ZEKConfig.h"
#include "driver/records/DialRecords.h"
#include "driver/records/sEKInfo.h"
#include "driver/sys/AppConfig.h"
#include "driver/translate/ZTranslateContext.h"
#include "pages/device/ZAreaGeometry.h"
#include "settings/records/sUIAreaConfig.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUIPenConfig.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"

#include "tests/driver/TranslateFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const QString kDev = QStringLiteral("DEV");

// A dial whose function group 0 does class `cls`, written as an earlier
// version wrote it: without its quick functions ("vectsAppFuncClass").
std::string Dial(int cls)
{
    return R"({"MKey0": {"Number": 0, "CurGroupIndex": 0, "MKeyType": 4, "Reverse": false, "Sensibility": 1,
        "mapMuxFunc": {"FuncGroup_0": {"CurMuxFuncClass": )" + std::to_string(cls) + R"(, "AppName": "",
            "Default": {"MuxFuncClass": 1, "CurFuncIndex": 0}, "Custom": {"MuxFuncClass": 2},
            "Mouse": {"MuxFuncClass": 3}, "Multimedia": {"MuxFuncClass": 4, "CurFuncIndex": 0}}}}})";
}

std::string Key(int n, int func)
{
    return R"({"key)" + std::to_string(n) + R"(": {"EKFunc": )" + std::to_string(func) + "}}";
}

// "Café.app" in its decomposed form (e and a combining accent), as a file
// system may give it.
const std::string kCafeNfd = "/Apps/Cafe\xCC\x81.app";

// The device with key group `group` selected: flat maps (the factory
// settings' form), group 0 made, group 2 null, group 3 of another type.
std::string Tree(int group)
{
    return R"({"DEV": {"KeyCfgGroupNum": )" + std::to_string(group) + R"(,
        "HKeys": )" + Key(0, 1) + R"(, "SKeys": )" + Key(1, 2) + R"(, "MKeys": )" + Dial(1) + R"(,
        "KeyGroup": {"0": {"HKeys": )" + Key(0, 3) + R"(, "SKeys": )" + Key(1, 4) + R"(, "MKeys": )" + Dial(2) + R"(},
                     "2": null, "3": 7},
        "DPens": {"PenID_1": {"DefaultSetting": {"Keys": )" + Key(1, 30) + R"(},
                              "/Apps/Krita.app/": {"Keys": )" + Key(1, 31) + R"(},
                              ")" + kCafeNfd + R"(": {"Keys": )" + Key(1, 32) + R"(},
                              "/Apps/DefaultSetting.app": {"Keys": )" + Key(1, 33) + R"(}}},
        "Apps": [
          {"AppPath": "/Apps/Paint.app", "HKeys": )" + Key(0, 10) + R"(, "SKeys": )" + Key(1, 11) + R"(,
           "MKeys": )" + Dial(4) + R"(},
          {"AppPath": "/Apps/Made.app", "HKeys": )" + Key(0, 12) + R"(, "KeyGroup": {"1": {"HKeys": )" + Key(0, 13) + R"(}}},
          {"AppPath": "/Apps/Krita.app/", "HKeys": )" + Key(0, 14) + R"(},
          {"AppPath": ")" + kCafeNfd + R"(", "HKeys": )" + Key(0, 15) + R"(},
          {"AppPath": "/Apps/DefaultSetting.app", "HKeys": )" + Key(0, 16) + R"(}]}})";
}

// What a side reads for the application in front (-1: nothing): express
// key 0, soft key 1, the class of dial 0's group in force, pen 1's button 1.
struct Read {
    int key0 = -1;
    int softKey1 = -1;
    int dialClass = -1;
    int penButton1 = -1;
};

template <class Map>
int FuncOf(const Map& keys, const typename Map::key_type& key)
{
    const auto it = keys.find(key);
    return it == keys.end() ? -1 : int(it->second.EKFunc);
}

// The pages' reading: the configuration of the application in front.
Read Application(const QString& app)
{
    const QString cfg = app.isEmpty() ? QString() : IEKeySetting::GetAppCfgName(kDev, app);
    Read r;
    sUITabletConfig config;
    EXPECT_TRUE(IEKeySetting::GetTabletConfig(kDev, cfg, config));
    r.key0 = FuncOf(config.HKeys, QStringLiteral("key0"));
    r.softKey1 = FuncOf(config.SKeys, QStringLiteral("key1"));
    ::sUIMKeyInfo dial;
    ::sMuxFunc_Pellan group;
    if (config.GetMKeyInfo(0, dial) && dial.GetMuxFunc(dial.CurGroupIndex, group))
        r.dialClass = group.CurMuxFuncClass;
    sUIPenConfig pen;
    IEKeySetting::GetDigitalPenCfg(kDev, 1, cfg, pen);
    r.penButton1 = FuncOf(pen.PenKeys, QStringLiteral("key1"));
    return r;
}

// The driver's reading, as a report of the tablet builds it.
Read Driver(const QString& app)
{
    Read r;
    std::map<int, sEKInfo> keys;
    Drv::ZEKConfig::GetKeyInfos(Drv::ZEKConfig::HKeys, kDev, app, keys);
    r.key0 = FuncOf(keys, 0);
    Drv::ZEKConfig::GetKeyInfos(Drv::ZEKConfig::SKeys, kDev, app, keys);
    r.softKey1 = FuncOf(keys, 1);
    std::map<int, Drv::sDialSettings> dials;
    Drv::ZEKConfig::GetMKeyInfos(kDev, app, dials);
    const auto dial = dials.find(0);
    const Drv::sMuxFunc_Pellan* group =
        dial != dials.end() && dial->second.bRecord ? dial->second.record.GetMuxFunc(dial->second.group) : nullptr;
    if (group)
        r.dialClass = group->CurMuxFuncClass;
    Drv::ZEKConfig::GetPenKeyInfos(kDev, 1, app, keys);
    r.penButton1 = FuncOf(keys, 1);
    return r;
}

std::string Text(const Read& r)
{
    return "key 0: " + std::to_string(r.key0) + ", soft key 1: " + std::to_string(r.softKey1) + ", dial class: "
        + std::to_string(r.dialClass) + ", pen button 1: " + std::to_string(r.penButton1);
}

class BothReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path() + "/EKeySetting.dt";
        IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("store")));
        IEKeySetting::SetDataFolder(m_dir.path());
        Drv::AppConfig::Clear();
        Drv::AppConfig::SetEKeyCfgFilePath(m_path);
        Drv::ZEKConfig::Init();
    }
    void TearDown() override
    {
        Drv::ZEKConfig::Clear();
        Drv::AppConfig::Clear();
        IEKeySetting::SetDataFolder(QString());
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        IEKeySetting::Root() = Json::Value();
    }
    // Both programs read the file.
    void Load(const std::string& text)
    {
        ASSERT_TRUE(TestHelper::WriteFile(m_path, QByteArray::fromStdString(text)));
        ASSERT_TRUE(IEKeySetting::LoadConfig(m_path));
        ASSERT_TRUE(Drv::ZEKConfig::LoadConfig(m_path));
    }
    // The application's store saved, and the driver told.
    void Saved()
    {
        ASSERT_TRUE(IEKeySetting::Save());
        ASSERT_TRUE(Drv::ZEKConfig::LoadConfig(m_path));
    }

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

TEST_F(BothReaders, KeyGroupsAndApplicationsReadAlike)
{
    const std::string cafeNfc = "/Apps/Caf\xC3\xA9.app";
    const struct {
        int group;
        std::string app;   // the application in front
        Read read;         // pen -1: not compared (an entry without pen settings of its own)
    } rows[] = {
        {0, "", {3, 4, 2, 30}},
        // Groups not in the file: the flat maps.
        {1, "", {1, 2, 1, 30}},
        {2, "", {1, 2, 1, 30}},
        {3, "", {1, 2, 1, 30}},
        // An entry as made from the factory settings: flat maps only.
        {0, "/Apps/Paint.app/Contents/MacOS/Paint", {10, 11, 4, -1}},
        {1, "/Apps/Paint.app/Contents/MacOS/Paint", {10, 11, 4, -1}},
        {1, "/Apps/Made.app", {13, -1, -1, -1}},
        {0, "/Apps/Made.app", {12, -1, -1, -1}},
        // One application, however its path is spelled.
        {0, "/Apps/Krita.app/Contents/MacOS/krita", {14, -1, -1, 31}},
        {1, "/Apps/Krita.app", {14, -1, -1, 31}},
        {0, cafeNfc + "/Contents/MacOS/Caf\xC3\xA9", {15, -1, -1, 32}},
        {0, "/apps/CAFE\xCC\x81.APP", {15, -1, -1, 32}},
        {0, "/Apps/DefaultSetting.app", {16, -1, -1, 33}},
        {0, "/Apps/Other.app", {3, 4, 2, 30}},
    };
    for (const auto& row : rows) {
        const QString app = QString::fromStdString(row.app);
        SCOPED_TRACE("group " + std::to_string(row.group) + ", in front: " + row.app);
        Load(Tree(row.group));
        Read shown = Application(app), driver = Driver(app);
        if (row.read.penButton1 < 0)
            shown.penButton1 = driver.penButton1 = -1;
        EXPECT_EQ(Text(shown), Text(row.read)) << "the application";
        EXPECT_EQ(Text(driver), Text(row.read)) << "the driver";
    }
}

// Removing an entry whose path ends in "/", whose letters are in the other
// form or whose file is named as the device's own settings leaves the
// device's pen buttons to both programs.
TEST_F(BothReaders, RemovingAnEntryLeavesTheDevicesPenButtons)
{
    const struct {
        std::string stored;
        const char* app;   // as the user's program names it
    } cases[] = {
        {"/Apps/Krita.app/", "/Apps/Krita.app"},
        {"/Apps/DefaultSetting.app", "/Apps/DefaultSetting.app/Contents/MacOS/DefaultSetting"},
        {kCafeNfd, "/Apps/Caf\xC3\xA9.app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app);
        Load(R"({"DEV": {"HKeys": )" + Key(0, 1) + R"(, "DPens": {"PenID_1": {"DefaultSetting": {"Keys": )" + Key(1, 30)
             + R"(}, ")" + c.stored + R"(": {"Keys": )" + Key(1, 31) + R"(}}},
             "Apps": [{"AppPath": ")" + c.stored + R"(", "HKeys": )" + Key(0, 10) + "}]}}");
        EXPECT_EQ(Driver(QString::fromUtf8(c.app)).penButton1, 31) << "the entry's own";
        EXPECT_EQ(IEKeySetting::RemoveAppConfig(kDev, QString::fromUtf8(c.app)), QString::fromStdString(c.stored));
        Saved();
        EXPECT_EQ(Application(QString()).penButton1, 30) << "the application";
        EXPECT_EQ(Driver(QString()).penButton1, 30) << "the driver";
        EXPECT_EQ(Driver(QString::fromUtf8(c.app)).key0, 1) << "the entry is gone";
    }
}

namespace {

// What each program reads of one member of the device, as a number.
struct sMember {
    std::function<double()> app;
    std::function<double()> driver;
};

// The bits of an option member that both programs read.
double Bits(uint32_t bits, uint32_t read) { return double(bits & read); }

sUITabletConfig TabletConfig()
{
    sUITabletConfig config;
    EXPECT_TRUE(IEKeySetting::GetTabletConfig(kDev, QString(), config));
    return config;
}

sUIPenConfig PenConfig()
{
    sUIPenConfig cfg;
    EXPECT_TRUE(IEKeySetting::GetPenConfig_WorkMode(kDev, QString(), cfg));
    return cfg;
}

sUIAreaConfig AreaConfig()
{
    sUIAreaConfig area;
    EXPECT_TRUE(IEKeySetting::GetAreaConfig(kDev, area));
    return area;
}

sUIShortkeyInfo AppKey0() { return TabletConfig().HKeys[QStringLiteral("key0")]; }

sEKInfo DriverKey0()
{
    sEKInfo info;
    EXPECT_TRUE(Drv::ZEKConfig::GetKeyInfo(Drv::ZEKConfig::HKeys, kDev, QString(), 0, info));
    return info;
}

Drv::sRectF DriverArea(bool screen)
{
    Drv::sRectF r;
    EXPECT_TRUE(screen ? Drv::ZEKConfig::GetScreenArea(kDev, r) : Drv::ZEKConfig::GetWorkArea(kDev, r));
    return r;
}

std::map<std::string, sMember> Members()
{
    using T = sUITabletConfig;
    using P = sUIPenConfig;
    using C = Drv::ZEKConfig;
    // The bits the driver reads (not the touch screen's).
    const uint32_t tabRead = T::OptBit(T::TabOpt_HKey) | T::OptBit(T::TabOpt_SKey) | T::OptBit(T::TabOpt_MKey)
        | T::OptBit(T::TabOpt_Multimedia) | T::OptBit(T::TabOpt_TouchHKey) | T::OptBit(T::TabOpt_HoverSwitch)
        | T::OptBit(T::TabOpt_KeyView);
    const uint32_t penRead = 0x3f;
    std::map<std::string, sMember> m;
    m["TabFuncOpts"] = {[=] { return Bits(TabletConfig().TabFuncOpts, tabRead); },
                        [] {
                            const std::pair<bool, T::emTabFuncOpt> on[] = {
                                {C::IsEnableKey(kDev, C::HKeys), T::TabOpt_HKey},
                                {C::IsEnableKey(kDev, C::SKeys), T::TabOpt_SKey},
                                {C::IsEnableKey(kDev, C::MKeys), T::TabOpt_MKey},
                                {C::IsEnableMultimedia(kDev), T::TabOpt_Multimedia},
                                {C::IsEnableHKeyTouch(kDev), T::TabOpt_TouchHKey},
                                {C::IsEnableHoverSwitch(kDev), T::TabOpt_HoverSwitch},
                                {C::IsEnablePressKeyView(kDev), T::TabOpt_KeyView}};
                            uint32_t bits = 0;
                            for (const auto& o : on)
                                bits |= o.first ? T::OptBit(o.second) : 0;
                            return double(bits);
                        }};
    m["PenFuncOpt"] = {[=] { return Bits(PenConfig().PenFuncOpt, penRead); },
                       [] {
                           const std::pair<bool, P::emPenFuncOpt> on[] = {
                               {C::IsEnableDipAngle(kDev), P::PenOpt_Tilt},
                               {C::IsEnablePressure(kDev), P::PenOpt_Pressure},
                               {C::IsEnableWindowsInk(kDev), P::PenOpt_WinInk},
                               {C::IsMouseModle(kDev), P::PenOpt_MouseMode},
                               {C::IsGameModle(kDev), P::PenOpt_GameMode},
                               {C::IsDisablePenKey0(kDev), P::PenOpt_TipKey}};
                           uint32_t bits = 0;
                           for (const auto& o : on)
                               bits |= o.first ? P::OptBit(o.second) : 0;
                           return double(bits);
                       }};
    m["MouseSpeed"] = {[] { return double(PenConfig().MouseSpeed); }, [] { return double(C::GetMouseSpeed(kDev)); }};
    const char* const curve[] = {"Ctr0X", "Ctr0Y", "Ctr1X", "Ctr1Y", "Ctr2X", "Ctr2Y"};
    for (int i = 0; i < 6; ++i) {
        m[curve[i]] = {[i] {
                           const sUIPenConfig c = PenConfig();
                           const int32_t v[] = {c.Ctr0X, c.Ctr0Y, c.Ctr1X, c.Ctr1Y, c.Ctr2X, c.Ctr2Y};
                           return double(v[i]);
                       },
                       [i] {
                           std::vector<ZQX::POINT> pts;
                           EXPECT_TRUE(C::GetPressureControlPts(kDev, 0, QString(), pts));
                           return pts.size() == 3 ? double(i % 2 ? pts[size_t(i / 2)].y : pts[size_t(i / 2)].x) : -1.0;
                       }};
    }
    const char* const screen[] = {"ScreenMapAreaLeft", "ScreenMapAreaTop", "ScreenMapAreaRight", "ScreenMapAreaBottom"};
    const char* const tablet[] = {"Left", "Top", "Right", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        const auto edge = [i](const sUIAreaConfig& a, bool screen) {
            const float s[] = {a.ScreenMapAreaLeft, a.ScreenMapAreaTop, a.ScreenMapAreaRight, a.ScreenMapAreaBottom};
            const float t[] = {a.Left, a.Top, a.Right, a.Bottom};
            return double(screen ? s[i] : t[i]);
        };
        const auto driverEdge = [i](bool screen) {
            const Drv::sRectF r = DriverArea(screen);
            const float e[] = {r.left, r.top, r.right, r.bottom};
            return double(e[i]);
        };
        m[screen[i]] = {[=] { return edge(AreaConfig(), true); }, [=] { return driverEdge(true); }};
        m[tablet[i]] = {[=] { return edge(AreaConfig(), false); }, [=] { return driverEdge(false); }};
    }
    m["RotateAngle"] = {[] { return double(AreaConfig().RotateAngle); },
                        [] { return double(C::GetRotateAngle(kDev)); }};
    m["ScreenNum"] = {[] { return double(AreaConfig().ScreenNum); }, [] { return double(C::GetScreenNum(kDev)); }};
    m["KeyCfgGroupNum"] = {[] { return double(IEKeySetting::GetKeyCfgGroupNum(kDev)); },
                           [] { return C::GetKeyCfgGroupNum_Str(kDev).toDouble(); }};
    m["EKFunc"] = {[] { return double(AppKey0().EKFunc); }, [] { return double(DriverKey0().EKFunc); }};
    m["CombKeyMask"] = {[] { return double(AppKey0().CombKeyMask); },
                        [] { return double(DriverKey0().CombKeyMask); }};
    m["ModifyKeyForMouse"] = {[] { return double(AppKey0().ModifyKeyForMouse); },
                              [] { return double(DriverKey0().ModifyKeyForMouse); }};
    m["Keys"] = {[] {
                     const sUIShortkeyInfo k = AppKey0();
                     return k.Keys.size() == 1 ? double(k.Keys[0]) : -9.0;
                 },
                 [] {
                     const sEKInfo k = DriverKey0();
                     return k.Keys.size() == 1 ? double(k.Keys[0]) : -9.0;
                 }};
    const auto appDial = [] { return TabletConfig().MKeys[QStringLiteral("MKey0")]; };
    const auto driverDial = [] {
        Drv::sUIMKeyInfo dial;
        EXPECT_TRUE(C::GetMKeyInfo(kDev, QString(), 0, dial));
        return dial;
    };
    m["MKeyType"] = {[=] { return double(appDial().MKeyType); }, [=] { return double(driverDial().MKeyType); }};
    m["Number"] = {[=] { return double(appDial().Number); }, [=] { return double(driverDial().Number); }};
    m["Sensibility"] = {[=] { return double(appDial().Sensibility); },
                        [=] { return double(driverDial().Sensibility); }};
    m["CurGroupIndex"] = {[=] { return double(appDial().CurGroupIndex); },
                          [] { return double(C::GetMKeyGroupNum(kDev, QString(), 0)); }};
    return m;
}

// The settings file with the device's member `key` spelled `value`, where
// its record lies: a key function record's in express key 0 (a key code as
// the only one of its keys), a dial's in dial 0, else the device's own (its
// area custom, so the page reads the tablet's fractions).
std::string MemberFile(const std::string& key, const std::string& value)
{
    std::string node;
    if (key == "EKFunc" || key == "CombKeyMask" || key == "ModifyKeyForMouse") {
        node = R"({"HKeys": {"key0": {")" + key + "\": " + value + "}}}";
    } else if (key == "Keys") {
        node = R"({"HKeys": {"key0": {"EKFunc": 1, "Keys": [)" + value + "]}}}";
    } else if (key == "MKeyType" || key == "CurGroupIndex" || key == "Number" || key == "Sensibility") {
        // The dial's members a reader needs, the row's in place of its own.
        const std::pair<const char*, const char*> dial[] = {
            {"Number", "0"}, {"CurGroupIndex", "0"}, {"MKeyType", "4"}, {"Reverse", "false"}, {"Sensibility", "1"}};
        std::string members;
        for (const auto& m : dial)
            members += std::string(members.empty() ? "" : ", ") + "\"" + m.first
                + "\": " + (key == m.first ? value : m.second);
        node = R"({"MKeys": {"MKey0": {)" + members + "}}}";
    } else {
        node = R"({"AreaModel": 2, ")" + key + "\": " + value + "}";
    }
    return R"({"DEV": )" + node + "}";
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

// Every number both programs read, at the edges of its range and beyond (32
// and 64 bits, the floats), spelled as an integer, a real, of another type:
// the page and the driver read the same value, the one of the row. A value
// of another type, or outside a range that refuses it, reads as absent.
TEST_F(BothReaders, EveryNumberReadsAlikeAtTheEdgesOfItsRange)
{
    const std::string curve = "Ctr0X Ctr0Y Ctr1X Ctr1Y Ctr2X Ctr2Y";
    const std::string screen = "ScreenMapAreaLeft ScreenMapAreaTop";
    const std::string screenEnd = "ScreenMapAreaRight ScreenMapAreaBottom";
    const std::string tablet = "Left Top";
    const std::string tabletEnd = "Right Bottom";
    const struct {
        std::string members;
        std::string value;
        double read;
    } rows[] = {
        // Option bits: 32 bits; absent, the device's defaults (express
        // keys, strip keys, dials, media keys and the touch screen;
        // Windows Ink with tilt and pressure).
        {"TabFuncOpts", "0", 0},
        {"TabFuncOpts", "4294967295", 0x1b7},
        {"TabFuncOpts", "273.0", 0x111},
        {"TabFuncOpts", "2147483648", 0},
        {"TabFuncOpts", "null", 0},
        {"TabFuncOpts", "4294967296", 0x17},
        {"TabFuncOpts", "4294967297", 0x17},
        {"TabFuncOpts", "-1", 0x17},
        {"TabFuncOpts", "9223372036854775808", 0x17},
        {"TabFuncOpts", "18446744073709551616.0", 0x17},
        {"TabFuncOpts", "-9223372036854775809.0", 0x17},
        {"TabFuncOpts", "1e39", 0x17},
        {"TabFuncOpts", "\"7\"", 0x17},
        {"TabFuncOpts", "true", 0x17},
        {"PenFuncOpt", "0", 0},
        {"PenFuncOpt", "4294967295", 0x3f},
        {"PenFuncOpt", "40.9", 40},
        {"PenFuncOpt", "4294967304", 0x7},
        {"PenFuncOpt", "-1", 0x7},
        {"PenFuncOpt", "1e39", 0x7},
        {"PenFuncOpt", "null", 0x7},
        {"PenFuncOpt", "[8]", 0x7},
        // The share of the speed range: held within 0 to 1; absent, half.
        {"MouseSpeed", "0", 0},
        {"MouseSpeed", "1", 1},
        {"MouseSpeed", "0.25", 0.25},
        {"MouseSpeed", "-0.1", 0},
        {"MouseSpeed", "1.5", 1},
        {"MouseSpeed", "2147483648", 1},
        {"MouseSpeed", "-2147483649", 0},
        {"MouseSpeed", "18446744073709551616.0", 1},
        {"MouseSpeed", "1e39", 1},
        {"MouseSpeed", "-1e39", 0},
        {"MouseSpeed", "\"fast\"", 0.5},
        {"MouseSpeed", "null", 0.5},
        // Curve points: held within the 32-bit range's positive part.
        {curve, "0", 0},
        {curve, "2147483647", 2147483647},
        {curve, "12.7", 12},
        {curve, "-1", 0},
        {curve, "2147483648", 2147483647},
        {curve, "4294967296", 2147483647},
        {curve, "-2147483649", 0},
        {curve, "9223372036854775808", 2147483647},
        {curve, "1e39", 2147483647},
        {curve, "-1e39", 0},
        {curve, "\"5\"", 0},
        // The display's part: fractions, integers too; outside, absent.
        {screen + " " + screenEnd, "0.5", 0.5},
        {screen + " " + screenEnd, "1", 1},
        {screen, "1.0", 1},
        {screenEnd, "0", 0},
        {screen, "-0.1", 0},
        {screenEnd, "-0.1", 1},
        {screen, "1.5", 0},
        {screenEnd, "2147483648", 1},
        {screen, "1e39", 0},
        {screenEnd, "-1e39", 1},
        {screen, "\"0.5\"", 0},
        // The tablet's part: reals only, held within 0 to 1.
        {tablet + " " + tabletEnd, "0.25", 0.25},
        {tablet, "1.0", 1},
        {tabletEnd, "0.0", 0},
        {tablet, "1", 0},
        {tabletEnd, "0", 1},
        {tablet + " " + tabletEnd, "-0.1", 0},
        {tablet + " " + tabletEnd, "1.5", 1},
        {tablet, "2147483648", 0},
        {tablet + " " + tabletEnd, "2147483648.0", 1},
        {tablet + " " + tabletEnd, "1e39", 1},
        {tablet + " " + tabletEnd, "-1e39", 0},
        {tabletEnd, "\"1\"", 1},
        // Degrees as stored, any 32-bit number; beyond, absent.
        {"RotateAngle", "90", 90},
        {"RotateAngle", "270", 270},
        {"RotateAngle", "180.0", 180},
        {"RotateAngle", "45", 45},
        {"RotateAngle", "45.9", 45},
        {"RotateAngle", "360", 360},
        {"RotateAngle", "-90", -90},
        {"RotateAngle", "2147483647", 2147483647},
        {"RotateAngle", "-2147483648", -2147483648.0},
        {"RotateAngle", "\"90\"", 0},
        {"RotateAngle", "4294967386", 0},
        {"RotateAngle", "2147483648", 0},
        {"RotateAngle", "1e39", 0},
        // A display: -1 (all) or one of the first 64.
        {"ScreenNum", "-1", -1},
        {"ScreenNum", "63", 63},
        {"ScreenNum", "64", 0},
        {"ScreenNum", "-2", 0},
        {"ScreenNum", "4294967297", 0},
        {"ScreenNum", "1e39", 0},
        {"KeyCfgGroupNum", "2", 2},
        {"KeyCfgGroupNum", "2147483648", 0},
        {"KeyCfgGroupNum", "4294967298", 0},
        // A key function's kind: its low 32 bits, signed or not; beyond 64
        // bits, absent.
        {"EKFunc", "2147483648", 2147483648.0},
        {"EKFunc", "-2147483648", 2147483648.0},
        {"EKFunc", "4294967295", 4294967295.0},
        {"EKFunc", "-1", 4294967295.0},
        {"EKFunc", "4294967296", 0},
        {"EKFunc", "4294967297", 1},
        {"EKFunc", "-2147483649", 2147483647},
        {"EKFunc", "4294967298.7", 2},
        {"EKFunc", "9223372036854775808", 0},
        {"EKFunc", "1e39", 0},
        {"EKFunc", "\"1\"", 0},
        // The masks: their low 16 bits.
        {"CombKeyMask ModifyKeyForMouse", "65535", 65535},
        {"CombKeyMask ModifyKeyForMouse", "65536", 0},
        {"CombKeyMask ModifyKeyForMouse", "65537", 1},
        {"CombKeyMask ModifyKeyForMouse", "-1", 65535},
        {"CombKeyMask ModifyKeyForMouse", "4294967297", 1},
        {"CombKeyMask ModifyKeyForMouse", "-9223372036854775808", 0},
        {"CombKeyMask ModifyKeyForMouse", "1e39", 0},
        // A key code: kept as stored; otherwise no key (-1), never key 0.
        {"Keys", "6", 6},
        {"Keys", "300", 300},
        {"Keys", "6.0", 6},
        {"Keys", "2147483648", -1},
        {"Keys", "4294967302", -1},
        {"Keys", "\"x\"", -1},
        {"Keys", "true", -1},
        // A dial's type: its low 32 bits.
        {"MKeyType", "4", 4},
        {"MKeyType", "2147483647", 2147483647},
        {"MKeyType", "-1", 4294967295.0},
        {"MKeyType", "2147483648", 2147483648.0},
        {"MKeyType", "4294967300", 4},
        {"MKeyType", "18446744073709551615", 0},
        {"MKeyType", "\"4\"", 0},
        // A dial's number and sensitivity: any 32-bit integer, as stored.
        {"Number Sensibility", "2147483647", 2147483647},
        {"Number Sensibility", "-2147483648", -2147483648.0},
        {"Number Sensibility", "5.9", 5},
        {"Number Sensibility", "2147483648", 0},
        {"Number Sensibility", "-2147483649", 0},
        {"Number Sensibility", "4294967297", 0},
        {"Number Sensibility", "1e39", 0},
        {"Number Sensibility", "\"3\"", 0},
        {"CurGroupIndex", "3", 3},
        {"CurGroupIndex", "4", 0},
        {"CurGroupIndex", "4294967298", 0},
    };
    const std::map<std::string, sMember> members = Members();
    for (const auto& row : rows) {
        for (const std::string& key : Words(row.members)) {
            SCOPED_TRACE("\"" + key + "\": " + row.value);
            const auto member = members.find(key);
            ASSERT_NE(member, members.end());
            Load(MemberFile(key, row.value));
            EXPECT_EQ(member->second.app(), row.read) << "the application";
            EXPECT_EQ(member->second.driver(), row.read) << "the driver";
        }
    }
}

namespace {

// The tablet object of the driver and the application's store over one
// settings file.
class AreaOfBothPrograms : public DriverTest::TranslateTest {
protected:
    void SetUp() override
    {
        DriverTest::TranslateTest::SetUp();
        IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("store")));
        IEKeySetting::SetDataFolder(m_dir.path());
    }
    void TearDown() override
    {
        IEKeySetting::SetDataFolder(QString());
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root() = Json::Value();
        }
        DriverTest::TranslateTest::TearDown();
    }
    // The device's node with `members` added (strip keys off, so the whole
    // work area maps), read by both programs.
    void LoadBoth(const std::string& members)
    {
        Load(R"(, "TabFuncOpts": 1, )" + members);
        ASSERT_TRUE(IEKeySetting::LoadConfig(m_path));
    }
    // Where the driver maps the pen at the tablet's fractions `p`, as
    // fractions of the mapped part of the display.
    QPointF DriverMaps(QPointF p)
    {
        Drv::ZTranslateContext& c = m_tablet->Context();
        sPtFromTablet s;
        s.x = qRound(p.x() * 1000);
        s.y = qRound(p.y() * 800);
        c.Refresh();
        const QPointF mapped = Drv::ZTranslateTabletEvent::GetMapPoint(c, s);
        c.Release();
        return mapped;
    }
};

// Where the page's area puts the pen at the tablet's fractions `p`: the
// point turned as the page turns the record's area, within that area.
QPointF PageMaps(const sUIAreaConfig& area, QPointF p)
{
    sUIAreaConfig point = area;
    point.Left = point.Right = float(p.x());
    point.Top = point.Bottom = float(p.y());
    const ZQX::RECTF at = ZAreaFrame::ToPicture(point);
    const ZQX::RECTF shown = ZAreaFrame::ToPicture(area);
    return QPointF((at.left - shown.left) / (shown.right - shown.left),
                   (at.top - shown.top) / (shown.bottom - shown.top));
}

} // namespace

// The mode and the turn at and beyond their edges, as the page reads them
// from the store and the driver from the file: the page shows the area that
// the driver maps, turned as the driver turns it. A mode other than the whole
// tablet and the display's proportions is the custom area of the stored
// fractions, a whole one spelled as a real too; the whole tablet, also a mode
// that reads as absent, is the whole tablet whatever fractions the file holds;
// an angle of no quarter turn turns nothing.
TEST_F(AreaOfBothPrograms, ThePageShowsTheAreaTheDriverMaps)
{
    const std::string stored = R"("Left": 0.25, "Top": 0.1, "Right": 0.75, "Bottom": 0.9)";
    const std::string whole = R"("Left": 0.0, "Top": 0.0, "Right": 1.0, "Bottom": 1.0)";
    const struct {
        std::string members;
        int mode;
        int angle;
        ZQX::RECTF shown;   // the page's area, in the turned tablet's fractions
    } rows[] = {
        {R"("AreaModel": 2, "RotateAngle": 0, )" + stored, 2, 0, {0.25f, 0.1f, 0.75f, 0.9f}},
        {R"("AreaModel": 3, "RotateAngle": 0, )" + stored, 3, 0, {0.25f, 0.1f, 0.75f, 0.9f}},
        {R"("AreaModel": 3, "RotateAngle": 45, )" + stored, 3, 45, {0.25f, 0.1f, 0.75f, 0.9f}},
        {R"("AreaModel": 2, "RotateAngle": 90, )" + stored, 2, 90, {0.1f, 0.25f, 0.9f, 0.75f}},
        {R"("AreaModel": -1, "RotateAngle": 180, )" + stored, -1, 180, {0.25f, 0.1f, 0.75f, 0.9f}},
        {R"("AreaModel": 2147483647, "RotateAngle": 270, )" + stored, 2147483647, 270, {0.1f, 0.25f, 0.9f, 0.75f}},
        {R"("AreaModel": -2147483648, "RotateAngle": -2147483648, )" + stored, -2147483647 - 1, -2147483647 - 1,
         {0.25f, 0.1f, 0.75f, 0.9f}},
        {R"("AreaModel": 3, "RotateAngle": 2147483647, )" + stored, 3, 2147483647, {0.25f, 0.1f, 0.75f, 0.9f}},
        {R"("AreaModel": 2, "RotateAngle": 360, )" + stored, 2, 360, {0.25f, 0.1f, 0.75f, 0.9f}},
        {R"("AreaModel": 2, "RotateAngle": -90, )" + stored, 2, -90, {0.25f, 0.1f, 0.75f, 0.9f}},
        {R"("AreaModel": 2, "RotateAngle": 90.5, )" + stored, 2, 90, {0.1f, 0.25f, 0.9f, 0.75f}},
        // Beyond 32 bits or of another type: no turn.
        {R"("AreaModel": 2, "RotateAngle": 4294967386, )" + stored, 2, 0, {0.25f, 0.1f, 0.75f, 0.9f}},
        {R"("AreaModel": 2, "RotateAngle": "90", )" + stored, 2, 0, {0.25f, 0.1f, 0.75f, 0.9f}},
        // The stored fractions held within the tablet.
        {R"("AreaModel": 3, "RotateAngle": 90, "Left": -0.5, "Top": 0.1, "Right": 1e39, "Bottom": 0.9)", 3, 90,
         {0.1f, 0.0f, 0.9f, 1.0f}},
        // A whole mode spelled as a real is that mode.
        {R"("AreaModel": 2.0, "RotateAngle": 90, )" + stored, 2, 90, {0.1f, 0.25f, 0.9f, 0.75f}},
        {R"("AreaModel": 3.0, "RotateAngle": 0, )" + stored, 3, 0, {0.25f, 0.1f, 0.75f, 0.9f}},
        // The whole tablet, turned.
        {R"("AreaModel": 0, "RotateAngle": 270, )" + whole, 0, 270, {0, 0, 1, 1}},
        {R"("AreaModel": 2147483648, "RotateAngle": 45, )" + whole, 0, 45, {0, 0, 1, 1}},
        // The whole tablet whatever fractions the file holds: a mode of 0,
        // absent, beyond 32 bits, of a fraction or of another type.
        {R"("AreaModel": 0, "RotateAngle": 0, )" + stored, 0, 0, {0, 0, 1, 1}},
        {R"("RotateAngle": 90, )" + stored, 0, 90, {0, 0, 1, 1}},
        {R"("AreaModel": 0.0, "RotateAngle": 0, )" + stored, 0, 0, {0, 0, 1, 1}},
        {R"("AreaModel": 2147483648, "RotateAngle": 0, )" + stored, 0, 0, {0, 0, 1, 1}},
        {R"("AreaModel": 2147483648.0, "RotateAngle": 0, )" + stored, 0, 0, {0, 0, 1, 1}},
        {R"("AreaModel": 2.5, "RotateAngle": 0, )" + stored, 0, 0, {0, 0, 1, 1}},
        {R"("AreaModel": "2", "RotateAngle": 0, )" + stored, 0, 0, {0, 0, 1, 1}},
        {R"("AreaModel": null, "RotateAngle": 0, )" + stored, 0, 0, {0, 0, 1, 1}},
    };
    const QPointF pens[] = {{0.375, 0.3}, {0.625, 0.5}, {0.5, 0.8}, {0.3, 0.7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.members);
        LoadBoth(row.members);
        sUIAreaConfig area;
        ASSERT_TRUE(IEKeySetting::GetAreaConfig(QString::fromLatin1(DriverTest::kDev), area));
        EXPECT_EQ(area.AreaModel, row.mode);
        EXPECT_EQ(area.RotateAngle, row.angle) << "the application";
        EXPECT_EQ(Drv::ZEKConfig::GetRotateAngle(QString::fromLatin1(DriverTest::kDev)), row.angle) << "the driver";
        const ZQX::RECTF shown = ZAreaFrame::ToPicture(area);
        EXPECT_NEAR(shown.left, row.shown.left, 1e-6);
        EXPECT_NEAR(shown.top, row.shown.top, 1e-6);
        EXPECT_NEAR(shown.right, row.shown.right, 1e-6);
        EXPECT_NEAR(shown.bottom, row.shown.bottom, 1e-6);
        for (const QPointF& pen : pens) {
            const QPointF page = PageMaps(area, pen), driver = DriverMaps(pen);
            EXPECT_NEAR(driver.x(), page.x(), 0.005) << pen.x() << ", " << pen.y();
            EXPECT_NEAR(driver.y(), page.y(), 0.005) << pen.x() << ", " << pen.y();
        }
    }
}
