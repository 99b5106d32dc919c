// Every reader of a file the programs rewrite, fed the same damaged texts:
// the text is kept aside as "<file>.bad", nothing of a partial read is taken,
// and the next save writes no partial read over the user's file.
#include "driver/cfg/ZEKConfig.h"
#include "driver/sys/AppConfig.h"
#include "model/ZPenList.h"
#include "model/ZSystemSetting.h"
#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/DamagedText.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"
#include "tests/support/ZipData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Reader {
    const char* name;
    const char* file;
    // Three members; none of their names is in the factory default.
    const char* text;
    std::function<void(const QString& folder)> use;
    std::function<void()> load;
    // Whether the document in memory holds the member (may register it).
    std::function<bool(const char* member)> holds;
    std::function<void()> save;
    std::function<void()> done;
    // After a failed load: the previous document stays (else a default or nothing).
    bool keepsPrevious;
    // Its save writes only its own members into a file it reads whole.
    bool leavesDamagedFile = false;
};

const char kFactorySettings[] = R"({"FACTORY": {"ScreenNum": 0}})";
const char kFactoryKeyboards[] = R"({"FACTORY": [{"LayoutType": 3, "GUID": "{f}", "CustomName": "F", "Keys": []}]})";

const char kSettings[] = R"({"DEV_A": {"ScreenNum": 0, "KeyCfgGroupNum": 0},
 "DEV_B": {"ScreenNum": 1}, "DEV_C": {"ScreenNum": 2}})";

std::vector<Reader> Readers()
{
    return {
        {"settings store", "EKeySetting.dt", kSettings,
         [](const QString& folder) {
             IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("ekcfg")));
             IEKeySetting::SetDataFolder(folder);
         },
         [] { IEKeySetting::LoadConfig(); },
         [](const char* m) { return IEKeySetting::Root().isObject() && IEKeySetting::Root().isMember(m); },
         [] { IEKeySetting::Save(); },
         [] {
             IEKeySetting::SetDataFolder(QString());
             IEKeySetting::Root() = Json::Value();
         },
         false},
        {"driver's settings", "EKeySetting.dt", kSettings,
         [](const QString& folder) {
             Drv::AppConfig::SetEKeyCfgFilePath(folder + "/EKeySetting.dt");
             Drv::ZEKConfig::Init();
         },
         [] { Drv::ZEKConfig::LoadConfig(); },
         [](const char* m) { return Drv::ZEKConfig::GetScreenNum(QString::fromLatin1(m)) != -1; },
         [] {
             Drv::ZEKConfig::SwitchDisplay(QStringLiteral("DEV_A"), 2);
             Drv::ZEKConfig::WaitForWrites(10000);
         },
         [] {
             Drv::ZEKConfig::Clear();
             Drv::AppConfig::Clear();
         },
         true, true},
        {"program settings", "Setting.json",
         R"({"AutoInstallUpdate": true, "RecvAdviseMsg": false, "SkinName": "UI"})",
         [](const QString& folder) { ZSystemSetting::SetFilePath(folder + "/Setting.json"); },
         [] { ZSystemSetting::Init(); },
         [](const char* m) { return ZSystemSetting::m_vParam.isObject() && ZSystemSetting::m_vParam.isMember(m); },
         [] { ZSystemSetting::Save(); },
         [] {
             ZSystemSetting::SetFilePath(QString());
             ZSystemSetting::m_vParam = Json::Value();
         },
         false},
        {"pen list", "pen.json",
         R"({"M1": {"Pens": {"1": 1}}, "M2": {"Pens": {"2": 2}}, "M3": {"Pens": {"3": 3}}})",
         [](const QString& folder) { ZPenList::SetFilePath(folder + "/pen.json"); },
         [] { ZPenList::Init(); },
         [](const char* m) { return ZPenList::m_vList.isObject() && ZPenList::m_vList.isMember(m); },
         [] { ZPenList::Save(); },
         [] {
             ZPenList::SetFilePath(QString());
             ZPenList::m_vList = Json::Value();
         },
         false},
        {"virtual keyboards", "vk.js",
         R"({"D1": [{"LayoutType": 0, "GUID": "{a}", "CustomName": "A", "Keys": []}],
 "D2": [{"LayoutType": 1, "GUID": "{b}", "CustomName": "B", "Keys": []}],
 "D3": [{"LayoutType": 2, "GUID": "{c}", "CustomName": "C", "Keys": []}]})",
         [](const QString& folder) {
             ZVKeyboardMng::Release();
             ZVKeyboardMng::SetDataFolder(folder);
         },
         [] {
             ZVKeyboardMng::Release();
             ZVKeyboardMng::Load();
         },
         [](const char* m) { return ZVKeyboardMng::GetDevVKListJson(QString::fromLatin1(m)).size() > 0; },
         [] { ZVKeyboardMng::Save(); },
         [] {
             ZVKeyboardMng::Release();
             ZVKeyboardMng::SetDataFolder(QString());
         },
         false},
    };
}

struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray&)> apply;
};

const Damage kDamages[] = {
    {"text after the object", [](const QByteArray& t) { return t + "\n} trailing"; }},
    {"cut short", [](const QByteArray& t) { return t.left(t.size() * 2 / 3); }},
    {"one changed byte", [](const QByteArray& t) { return TestHelper::FirstMemberThen(t, QByteArray("}")); }},
    {"a zero byte, then the other members",
     [](const QByteArray& t) { return TestHelper::FirstMemberThen(t, QByteArray("}\0", 2)); }},
};

// The members of the object a file holds (up to its first zero byte).
std::vector<std::string> MembersOf(const QString& path)
{
    QByteArray text = TestHelper::ReadFile(path);
    if (text.contains('\0'))
        text.truncate(text.indexOf('\0'));
    Json::Value value;
    if (!Json::Reader().parse(text.toStdString(), value) || !value.isObject())
        return {};
    return value.getMemberNames();
}

std::vector<std::string> MembersOfText(const char* text)
{
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(text, value));
    return value.getMemberNames();
}

} // namespace

TEST(DamagedFiles, EveryReaderKeepsTheTextAsideAndSavesNoPartialRead)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    ASSERT_TRUE(bundle.WriteRes(QStringLiteral("data.rs"),
                                ZipData({{QStringLiteral("EKeySetting.dt"), kFactorySettings},
                                         {QStringLiteral("vk.js"), kFactoryKeyboards}})));
    for (const Reader& r : Readers()) {
        for (const Damage& d : kDamages) {
            SCOPED_TRACE(std::string(r.name) + ", " + d.name);
            QTemporaryDir dir;
            const QString folder = dir.path() + "/data";
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = folder + "/" + r.file;
            const std::vector<std::string> members = MembersOfText(r.text);
            r.use(folder);

            ASSERT_TRUE(TestHelper::WriteFile(path, r.text));
            r.load();
            for (const std::string& m : members)
                ASSERT_TRUE(r.holds(m.c_str())) << m << ": the whole text loads";

            const QByteArray damaged = d.apply(r.text);
            ASSERT_TRUE(TestHelper::WriteFile(path, damaged));
            r.load();
            EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), damaged) << "kept aside";
            r.save();
            EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), damaged) << "still kept after the save";
            if (r.leavesDamagedFile)
                EXPECT_EQ(TestHelper::ReadFile(path), damaged) << "not written over";
            const std::vector<std::string> saved = MembersOf(path);
            for (const std::string& m : members) {
                const bool inFile = std::find(saved.begin(), saved.end(), m) != saved.end();
                if (!r.leavesDamagedFile)
                    EXPECT_EQ(inFile, r.keepsPrevious) << m << " in the saved file";
                EXPECT_EQ(r.holds(m.c_str()), r.keepsPrevious) << m << " in memory";
            }
            r.done();
        }
    }
}
