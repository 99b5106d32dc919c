// Every reader of a file the programs rewrite, fed the same damaged texts:
// the text is kept aside (ZBadFile), nothing of a partial read is taken, the
// next save writes no partial read over the user's file, and one changed
// byte anywhere loses nothing of the user's.
#include "common/base/ZJsonKeeps.h"
#include "common/files/ZBadFile.h"
#include "common/files/ZFileNotice.h"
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
#include "tests/support/WindowThread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One reader of a rewritten file, described by callbacks so that both tests can put every reader
// through the same steps. The order is use, then load and save as often as needed, then done. The
// readers keep static state: use points it at a folder, and done empties it for the next reader.
struct Reader {
    const char* name;
    const char* file;
    // Three members; none of their names is in the factory default.
    const char* text;
    // A file as users have it, for one changed byte anywhere.
    const char* sweep;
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

// The single member is called FACTORY, so a device found after a damaged load cannot have come
// from these defaults.
const char kFactorySettings[] = R"({"FACTORY": {"ScreenNum": 0}})";
const char kFactoryKeyboards[] = R"({"FACTORY": [{"LayoutType": 3, "GUID": "{f}", "CustomName": "F", "Keys": []}]})";

// No device has the ScreenNum -1, because the driver's holds callback takes -1 to mean that the
// device is absent.
const char kSettings[] = R"({"DEV_A": {"ScreenNum": 0, "KeyCfgGroupNum": 0},
 "DEV_B": {"ScreenNum": 1}, "DEV_C": {"ScreenNum": 2}})";
// Mixes nested objects, arrays, a fraction, a negative number and text beyond ASCII, so the
// changed byte meets many kinds of token. ScreenNum may be -1 here because the sweep does not call
// holds.
const char kSweepSettings[] = R"({"CUS31_V633": {"ScreenNum": 1, "KeyCfgGroupNum": 0, "Left": 0.25,
 "KeyGroup": {"0": {"Name": "画图", "HKeys": {"key0": {"EKFunc": 1, "Keys": [50], "CustomName": "撤销"}},
 "MKeys": {"MKey0": {"CurGroupIndex": 2}}}}, "Apps": [{"AppPath": "/Applications/Krita.app"}]},
 "PELLAN_V612": {"ScreenNum": -1}, "PELLAN_V618": {"TabFuncOpts": 37}})";

// The first two rows read the same file name through different code: the settings store of the
// window program and the driver's own configuration. Each row calls its reader's real load and
// save.
std::vector<Reader> Readers()
{
    return {
        {"settings store", "EKeySetting.dt", kSettings, kSweepSettings,
         [](const QString& folder) {
             IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("ekcfg")));
             IEKeySetting::SetDataFolder(folder);
         },
         [] { TestHelper::AsTheTest([] { return IEKeySetting::LoadConfig(); }); },
         [](const char* m) { return IEKeySetting::Root().isObject() && IEKeySetting::Root().isMember(m); },
         [] { TestHelper::AsTheTest([] { return IEKeySetting::Save(); }); },
         [] {
             IEKeySetting::SetDataFolder(QString());
             // Changing the folder is not enough: the document is static and has to be emptied
             // too.
             IEKeySetting::Root() = Json::Value();
         },
         false},
        {"driver's settings", "EKeySetting.dt", kSettings, kSweepSettings,
         [](const QString& folder) {
             // This is the one row with both flags set: after a failed load the driver goes on
             // with its previous document, and its save leaves the damaged file as it is.
             Drv::AppConfig::SetEKeyCfgFilePath(folder + "/EKeySetting.dt");
             Drv::ZEKConfig::Init();
         },
         // The other program's file work, not the window's.
         [] { TestHelper::AsTheTest([] { return Drv::ZEKConfig::LoadConfig(); }); },
         [](const char* m) { return Drv::ZEKConfig::GetScreenNum(QString::fromLatin1(m)) != -1; },
         [] {
             TestHelper::AsTheTest([] {
                 // The driver is brought to write by changing a setting of one device.
                 // WaitForWrites follows so that the test does not read the file while a write is
                 // still pending.
                 Drv::ZEKConfig::SwitchDisplay(QStringLiteral("DEV_A"), 2);
                 Drv::ZEKConfig::WaitForWrites(10000);
             });
         },
         [] {
             Drv::ZEKConfig::Clear();
             Drv::AppConfig::Clear();
         },
         true, true},
        {"program settings", "Setting.json",
         R"({"AutoInstallUpdate": true, "RecvAdviseMsg": false, "SkinName": "UI"})",
         R"({"Skin": 1, "Language": "English", "AutoInstallUpdate": true, "Custom": {"a": [1, 2.5, "三"]}})",
         [](const QString& folder) { ZSystemSetting::SetFilePath(folder + "/Setting.json"); },
         [] { TestHelper::AsTheTest([] { return ZSystemSetting::Init(); }); },
         [](const char* m) { return ZSystemSetting::m_vParam.isObject() && ZSystemSetting::m_vParam.isMember(m); },
         [] { TestHelper::AsTheTest([] { ZSystemSetting::Save(); }); },
         [] {
             ZSystemSetting::SetFilePath(QString());
             ZSystemSetting::m_vParam = Json::Value();
         },
         false},
        {"pen list", "pen.json",
         R"({"M1": {"Pens": {"1": 1}}, "M2": {"Pens": {"2": 2}}, "M3": {"Pens": {"3": 3}}})",
         R"({"CUS31_V633": {"Pens": {"1": 1, "5": 5}}, "PELLAN_M160": {"Pens": {}}})",
         [](const QString& folder) { ZPenList::SetFilePath(folder + "/pen.json"); },
         [] { TestHelper::AsTheTest([] { return ZPenList::Init(); }); },
         [](const char* m) { return ZPenList::m_vList.isObject() && ZPenList::m_vList.isMember(m); },
         [] { TestHelper::AsTheTest([] { ZPenList::Save(); }); },
         [] {
             ZPenList::SetFilePath(QString());
             ZPenList::m_vList = Json::Value();
         },
         false},
        {"virtual keyboards", "vk.js",
         R"({"D1": [{"LayoutType": 0, "GUID": "{a}", "CustomName": "A", "Keys": []}],
 "D2": [{"LayoutType": 1, "GUID": "{b}", "CustomName": "B", "Keys": []}],
 "D3": [{"LayoutType": 2, "GUID": "{c}", "CustomName": "C", "Keys": []}]})",
         R"({"PELLAN_V618": [{"LayoutType": 0, "Size": 2, "Transparency": 10, "CustomName": "环", "GUID": "{g}",
 "Keys": [{"EKFunc": 1, "Keys": [4]}, {"EKFunc": 8, "AppPath": "/x"}]}], "CUS31_V633": null})",
         [](const QString& folder) {
             // Drops the keyboards in memory before the folder changes, so none from the previous
             // folder are carried over.
             ZVKeyboardMng::Release();
             ZVKeyboardMng::SetDataFolder(folder);
         },
         [] {
             // Releasing first makes each load start from the file, with no keyboards left from
             // the load before.
             ZVKeyboardMng::Release();
             TestHelper::AsTheTest([] { return ZVKeyboardMng::Load(); });
         },
         [](const char* m) { return ZVKeyboardMng::GetDevVKListJson(QString::fromLatin1(m)).size() > 0; },
         [] { TestHelper::AsTheTest([] { return ZVKeyboardMng::Save(); }); },
         [] {
             ZVKeyboardMng::Release();
             ZVKeyboardMng::SetDataFolder(QString());
         },
         false},
    };
}

// One way to damage a text. The function returns a changed copy, so the same text can serve all
// damages.
struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray&)> apply;
};

// The damages range from a whole object with something after it to a text that ends after two
// thirds. In the last one the length 2 is given explicitly, because a plain C string would end at
// the zero byte.
const Damage kDamages[] = {
    {"text after the object", [](const QByteArray& t) { return t + "\n} trailing"; }},
    {"a member named twice", [](const QByteArray& t) {
         // The third member takes the first one's name.
         Json::Value v;
         Json::Reader().parse(t.toStdString(), v);
         // JsonCpp returns the names sorted, and the texts list their members in that order, so
         // names[2] is the last one. kSettings then holds DEV_A twice and no DEV_C. The text needs
         // at least three members.
         const std::vector<std::string> names = v.getMemberNames();
         QByteArray d = t;
         // The quotes belong to the search text, so only the whole name matches and not a part of
         // a longer one.
         const QByteArray third = "\"" + QByteArray::fromStdString(names[2]) + "\"";
         return d.replace(d.indexOf(third), third.size(), "\"" + QByteArray::fromStdString(names[0]) + "\"");
     }},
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
    // A text that does not parse, or holds something other than an object, counts as having no
    // members. The type is checked first because getMemberNames accepts only an object or null.
    if (!Json::Reader().parse(text.toStdString(), value) || !value.isObject())
        return {};
    return value.getMemberNames();
}

std::vector<std::string> MembersOfText(const char* text)
{
    Json::Value value;
    // Unlike in MembersOf, a text that does not parse is a failure here, since it is the test's
    // own data.
    EXPECT_TRUE(Json::Reader().parse(text, value));
    return value.getMemberNames();
}

} // namespace

TEST(DamagedFiles, EveryReaderKeepsTheTextAsideAndSavesNoPartialRead)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    // The archive has factory files for the settings and the keyboards; program settings and pen
    // list get none.
    ASSERT_TRUE(bundle.WriteRes(QStringLiteral("data.rs"),
                                ZipData({{QStringLiteral("EKeySetting.dt"), kFactorySettings},
                                         {QStringLiteral("vk.js"), kFactoryKeyboards}})));
    for (const Reader& r : Readers()) {
        for (const Damage& d : kDamages) {
            SCOPED_TRACE(std::string(r.name) + ", " + d.name);
            // A new folder for each pair of reader and damage, so a .bad copy left by one damage
            // cannot satisfy the check of the next.
            QTemporaryDir dir;
            const QString folder = dir.path() + "/data";
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = folder + "/" + r.file;
            const std::vector<std::string> members = MembersOfText(r.text);
            r.use(folder);

            // The undamaged text goes first. It proves that the reader accepts it, and it gives
            // the reader the previous document that keepsPrevious is about.
            ASSERT_TRUE(TestHelper::WriteFile(path, r.text));
            r.load();
            for (const std::string& m : members)
                ASSERT_TRUE(r.holds(m.c_str())) << m << ": the whole text loads";

            const QByteArray damaged = d.apply(r.text);
            ASSERT_TRUE(TestHelper::WriteFile(path, damaged));
            r.load();
            // Checked before the save, so the copy must come from the load itself, and it must
            // match byte for byte.
            EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), damaged) << "kept aside";
            r.save();
            EXPECT_EQ(TestHelper::ReadFile(path + ".bad"), damaged) << "still kept after the save";
            if (r.leavesDamagedFile) {
                EXPECT_EQ(TestHelper::ReadFile(path), damaged) << "not written over";
            }
            // Read before holds is called below, because holds may register the member it is asked
            // for.
            const std::vector<std::string> saved = MembersOf(path);
            for (const std::string& m : members) {
                const bool inFile = std::find(saved.begin(), saved.end(), m) != saved.end();
                if (!r.leavesDamagedFile) {
                    // The readers that get here have keepsPrevious false, so the saved file may
                    // hold none of the three members, not even one that stood intact before the
                    // damage.
                    EXPECT_EQ(inFile, r.keepsPrevious) << m << " in the saved file";
                }
                // For the driver all three devices must still be in memory, for the other readers
                // none.
                EXPECT_EQ(r.holds(m.c_str()), r.keepsPrevious) << m << " in memory";
            }
            r.done();
        }
    }
}

// One changed byte anywhere in a file as users have it, then what the
// program does at its start and its next save: the user's text is either
// still in the file (everything the changed text holds is written back) or
// in a copy aside that holds it exactly, and then the user was told so.
TEST(DamagedFiles, OneChangedByteAnywhereLosesNothing)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    ASSERT_TRUE(bundle.WriteRes(QStringLiteral("data.rs"),
                                ZipData({{QStringLiteral("EKeySetting.dt"), kFactorySettings},
                                         {QStringLiteral("vk.js"), kFactoryKeyboards}})));
    std::vector<sFileNotice> told;
    // The listener refers to the local vector, so it has to be removed before the test returns.
    ZFileNotice::Listen([&told](const sFileNotice& n) { told.push_back(n); });
    for (const Reader& r : Readers()) {
        SCOPED_TRACE(r.name);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/data";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/" + r.file;
        r.use(folder);
        const QByteArray text(r.sweep);
        Json::Value whole;
        ASSERT_TRUE(Json::Reader().parse(text.toStdString(), whole));
        int kept = 0;
        int aside = 0;
        for (int at = 0; at < text.size(); ++at) {
            QByteArray changed = text;
            // Adding 1 may leave the text readable or not: '1' becomes '2', which still parses,
            // while '{' becomes '|', which does not.
            changed[at] = char(changed[at] + 1);
            ASSERT_TRUE(TestHelper::WriteFile(path, changed));
            told.clear();
            r.load();
            r.save();
            // Every copy is listed, not just a fixed name, so that a second copy for a single load
            // and save is noticed too.
            const QStringList copies = ZBadFile::CopiesOf(path);
            Json::Value read;
            Json::Value saved;
            QByteArray savedText = TestHelper::ReadFile(path);
            // A saved file may end with one zero byte, which is not part of the JSON text.
            if (savedText.endsWith('\0'))
                savedText.chop(1);
            // If the changed text itself cannot be read, there is nothing to compare the saved
            // file with, and only the copy aside can count.
            const bool readable = Json::Reader().parse(changed.toStdString(), read) && read.isObject();
            // The saved file is compared with what the changed text says, not with the original:
            // where a 1 became a 2, the 2 has to be written back.
            const bool inFile = readable && Json::Reader().parse(savedText.toStdString(), saved)
                && ZJson::Keeps(saved, read);
            // A copy counts only if it is the single one, holds exactly the changed bytes and was
            // named in a Damaged notice.
            const bool inCopy = copies.size() == 1 && TestHelper::ReadFile(copies[0]) == changed
                && std::any_of(told.begin(), told.end(), [&](const sFileNotice& n) {
                       return n.kind == sFileNotice::Damaged && n.copy == copies[0];
                   });
            EXPECT_TRUE(inFile || inCopy) << "byte " << at << " ('" << text[at] << "'): " << changed.toStdString()
                                          << "\nsaved: " << savedText.toStdString();
            kept += inFile ? 1 : 0;
            aside += inCopy ? 1 : 0;
            // The folder serves the whole sweep, so the copies must go, or the next byte would
            // find more than one.
            for (const QString& copy : copies)
                QFile::remove(copy);
            ZFileNotice::Reset();
            // One failed byte is enough to report. HasFailure covers the whole test, so the
            // readers after it stop at their first byte as well.
            if (HasFailure())
                break;
        }
        // Both outcomes must occur for each reader; otherwise one that puts every changed text
        // aside, even a readable one, would pass.
        EXPECT_GT(kept, 0);
        EXPECT_GT(aside, 0);
        r.done();
    }
    ZFileNotice::Listen(nullptr);
    ZFileNotice::Reset();
}
