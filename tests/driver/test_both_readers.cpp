// One settings file, read by both programs: the configuration application's
// store (what the pages show) and the driver's reader (what the device
// does) give the same functions for every key group and application, also
// where the selected group is not in the file, an entry's path ends in "/"
// or spells its letters in the other Unicode form, or a dial's function
// group was written without its quick functions. Each side is checked
// against the row on its own: a row fails when either reads otherwise.
#include "driver/cfg/ZEKConfig.h"
#include "driver/records/DialRecords.h"
#include "driver/records/sEKInfo.h"
#include "driver/sys/AppConfig.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUIPenConfig.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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
