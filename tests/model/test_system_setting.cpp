/*
 * Checks the settings kept in a static JSON document and its file: what the getters return for
 * missing, wrong-typed and stored values, and what the setters write. Each test gets a temporary
 * path, an empty document and a brand version of 3.2.1. It then writes a file and calls Init, or
 * works on the document directly, before it reads or sets. Setters save the whole document at
 * once, so the file can be read back straight after them.
 */
#include "model/ZSystemSetting.h"

#include "common/files/ZBadFile.h"
#include "common/files/ZFileNotice.h"
#include "common/sys/AppConfig.h"
#include "tests/app/JsonFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

class SystemSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Json::Value brand;
        brand["RegDisplayVersion"] = "3.2.1";
        AppConfig::Init(brand);
        m_path = m_dir.path() + "/data/Setting.json";
        ZSystemSetting::SetFilePath(m_path);
        ZSystemSetting::m_vParam = Json::Value();
    }
    void TearDown() override
    {
        // The document, path and brand are static, so a value left here would reach the next test.
        ZSystemSetting::SetFilePath(QString());
        ZSystemSetting::m_vParam = Json::Value();
        AppConfig::Init(Json::Value());
    }

    void WriteFile(const QByteArray& text)
    {
        QDir().mkpath(m_dir.path() + "/data");
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    Json::Value ReadBack() { return ReadJsonFile(m_path); }

    QTemporaryDir m_dir;
    QString m_path;
};

struct FlagCase {
    const char* name;
    const char* key;
    std::function<bool()> get;
    bool absent;      // value of a missing key
    bool forNumber;   // value of the key holding the number 1
    bool forText;     // value of the key holding a text
};

// Flags that are on by default stay on for a value of the wrong type; the two inject flags take
// the number 1 as true but a text as false.
const FlagCase kFlags[] = {
    {"AutoInstallUpdate", "AutoInstallUpdate", ZSystemSetting::IsAutoInstallUpdate, false, false, false},
    {"ShareAndCheckData", "ShareAndCheckData", ZSystemSetting::IsShareAndCheckData, false, false, false},
    {"RecvAdviseMsg", "RecvAdviseMsg", ZSystemSetting::IsRecvAdviseMsg, true, true, true},
    {"EnableFeedback", "EnableFeedback", ZSystemSetting::IsEnableFeedback, true, true, true},
    {"EnableInject", "EnableInject", ZSystemSetting::IsEnableInject, false, true, false},
    {"EnableDeletAppTip", "EnableDeletAppTip", ZSystemSetting::IsEnableDeletAppTip, true, true, true},
    {"VisibleInject", "IsVisible_OptName_EnableInject", ZSystemSetting::IsVisible_OptName_EnableInject, false, true, false},
};

TEST_F(SystemSettingTest, FlagsReadDefaultsAndWrongTypesAsTheTableSays)
{
    for (const FlagCase& c : kFlags) {
        SCOPED_TRACE(c.name);
        ZSystemSetting::m_vParam = Json::Value();
        EXPECT_EQ(c.get(), c.absent) << "no document";
        ZSystemSetting::m_vParam = Json::Value(Json::objectValue);
        ZSystemSetting::m_vParam[c.key] = 1;
        EXPECT_EQ(c.get(), c.forNumber) << "number";
        ZSystemSetting::m_vParam[c.key] = "yes";
        EXPECT_EQ(c.get(), c.forText) << "text";
        // The opposite of the default, so a getter that ignored the key would fail.
        ZSystemSetting::m_vParam[c.key] = !c.absent;
        EXPECT_EQ(c.get(), !c.absent) << "stored boolean";
    }
}

TEST_F(SystemSettingTest, NoFileGivesEveryDefault)
{
    EXPECT_FALSE(ZSystemSetting::Init());
    EXPECT_EQ(ZSystemSetting::GetSkin(), 1);
    EXPECT_TRUE(ZSystemSetting::GetLanguage().isEmpty());
    EXPECT_TRUE(ZSystemSetting::IsFirstInstall());

    // Each flag starts as the opposite of its default, so the getter must set all four even though
    // it returns false.
    bool shift = true, ctrl = false, alt = false, win = true;
    unsigned char key = 0;
    EXPECT_FALSE(ZSystemSetting::GetHotKey_ShowMainWnd(shift, ctrl, alt, win, key));
    EXPECT_EQ((std::vector<bool>{shift, ctrl, alt, win}), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(key, 2);
    EXPECT_FALSE(ZSystemSetting::GetHotKey_ChangeScr(shift, ctrl, alt, win, key));
    EXPECT_EQ(key, 46);
}

TEST_F(SystemSettingTest, HotKeyNeedsItsKeyAndKeepsTheLowByte)
{
    bool shift, ctrl, alt, win;
    unsigned char key;
    // HotKey has its modifiers but no Key, so none of them counts and the defaults come back:
    // Ctrl, Alt and key 2.
    WriteFile(R"({"HotKey": {"Shift": true, "Ctrl": false, "Alt": false, "Win": true},
                  "HotKey_ChangeScr": {"Shift": 1, "Key": 300}})");
    ASSERT_TRUE(ZSystemSetting::Init());
    EXPECT_FALSE(ZSystemSetting::GetHotKey_ShowMainWnd(shift, ctrl, alt, win, key));
    EXPECT_EQ((std::vector<bool>{shift, ctrl, alt, win}), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(key, 2);

    // The number 1 reads as Shift held, the missing modifiers as not held, and 300 becomes 300 -
    // 256 = 44.
    EXPECT_TRUE(ZSystemSetting::GetHotKey_ChangeScr(shift, ctrl, alt, win, key));
    EXPECT_EQ((std::vector<bool>{shift, ctrl, alt, win}), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(key, 300 & 0xFF);

    ZSystemSetting::SetHotKey_ShowMainWnd(false, false, true, true, 49);
    EXPECT_EQ(ReadBack()["HotKey"]["Key"].asInt(), 49);
    EXPECT_TRUE(ReadBack()["HotKey"]["Win"].asBool());
}

TEST_F(SystemSettingTest, WrongTypedSkinAndLanguageReadAsDefaults)
{
    // A text is no skin, so the default 1 is read, while the number 7 is turned into text for the
    // language.
    WriteFile(R"({"Skin": "dark", "Language": 7})");
    ASSERT_TRUE(ZSystemSetting::Init());
    EXPECT_EQ(ZSystemSetting::GetSkin(), 1);
    EXPECT_EQ(ZSystemSetting::GetLanguage(), "7");
    // Skin 0 is a real value and must not be taken for a missing one; an array gives no text, so
    // the language is empty.
    WriteFile(R"({"Skin": 0, "Language": ["CN"]})");
    ASSERT_TRUE(ZSystemSetting::Init());
    EXPECT_EQ(ZSystemSetting::GetSkin(), 0);
    EXPECT_TRUE(ZSystemSetting::GetLanguage().isEmpty());
}

TEST_F(SystemSettingTest, FirstInstallFollowsTheStoredVersion)
{
    // Only an exact match with the running version ends the first install: an older version, a
    // trailing blank or an empty text still counts as one.
    struct Case {
        const char* file;
        bool first;
    } cases[] = {
        {R"({})", true},
        {R"({"Version": "3.2.1"})", false},
        {R"({"Version": "3.2.0"})", true},
        {R"({"Version": "3.2.1 "})", true},
        {R"({"Version": ""})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(c.file);
        ASSERT_TRUE(ZSystemSetting::Init());
        EXPECT_EQ(ZSystemSetting::IsFirstInstall(), c.first);
    }

    // Clearing the flag stores the running version; setting it stores an empty text, so the
    // comparison fails again.
    ZSystemSetting::SetFirstInstall(false);
    EXPECT_EQ(ReadBack()["Version"].asString(), "3.2.1");
    EXPECT_FALSE(ZSystemSetting::IsFirstInstall());
    ZSystemSetting::SetFirstInstall(true);
    EXPECT_EQ(ReadBack()["Version"].asString(), "");
    EXPECT_TRUE(ZSystemSetting::IsFirstInstall());
}

TEST_F(SystemSettingTest, SetterRewritesTheWholeFileKeepingUnknownKeys)
{
    // A byte order mark before the JSON is accepted, does not count as damage and is not written
    // back.
    WriteFile("\xEF\xBB\xBF{\"Custom\": {\"a\": [1, 2]}, \"Skin\": 0}");
    ASSERT_TRUE(ZSystemSetting::Init());
    ZSystemSetting::SetSkin(ZSystemSetting::Skin_System);

    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(text.contains("\"Skin\" : 2"));
    EXPECT_TRUE(text.endsWith("}\n"));
    Json::Value back = ReadBack();
    EXPECT_EQ(back["Custom"]["a"][1].asInt(), 2);
    EXPECT_FALSE(QFile::exists(m_path + ".bad"));
}

TEST_F(SystemSettingTest, ReadingAnAbsentLanguageLeavesANullMember)
{
    // The read itself adds the null member to the document, and the next save of another setting
    // writes it out.
    ZSystemSetting::GetLanguage();
    ZSystemSetting::SetAutoInstallUpdate(true);
    Json::Value back = ReadBack();
    EXPECT_TRUE(back.isMember("Language"));
    EXPECT_TRUE(back["Language"].isNull());
    EXPECT_TRUE(back["AutoInstallUpdate"].asBool());
}

TEST_F(SystemSettingTest, UnusableFileIsKeptAsideAndReadsAsEmpty)
{
    QStringList copies;
    // Cut off, an array, a bare text and a repeated key: all four are refused, though the second
    // and third are valid JSON.
    for (const char* text : {"{\"Skin\": 0,", "[1, 2]", "\"text\"", "{\"Skin\": 0, \"Skin\": 0}"}) {
        SCOPED_TRACE(text);
        WriteFile(text);
        // The skin 0 set in the round before must not hide what Init leaves behind.
        ZSystemSetting::m_vParam = Json::Value();
        EXPECT_FALSE(ZSystemSetting::Init());
        EXPECT_EQ(ZSystemSetting::GetSkin(), 1);
        // Each text in a copy of its own, none replaced by a later one.
        copies = ZBadFile::CopiesOf(m_path);
        ASSERT_FALSE(copies.isEmpty());
        QFile bad(copies.last());
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
        EXPECT_EQ(bad.readAll(), QByteArray(text));
        ZSystemSetting::SetSkin(ZSystemSetting::Skin_Light);
        EXPECT_TRUE(ReadBack().isObject());
        EXPECT_EQ(ReadBack()["Skin"].asInt(), 0);
    }
    EXPECT_EQ(copies.size(), 4);
}

// The disk is full while the program starts: no copy of the damaged file can
// be kept, so nothing is written over it; once there is room the copy comes
// first. The user is told either way.
TEST_F(SystemSettingTest, ADamagedFileIsNotWrittenOverWhileNoCopyCanBeKept)
{
    // The comma before the last brace damages the text, and 8192 bytes of filler put a copy above
    // the 4096 byte limit set below.
    const QByteArray text = "{\"Skin\": 0, \"Language\": \"English\", \"Mine\": \"" + QByteArray(8192, 'x') + "\",}";
    WriteFile(text);
    std::vector<sFileNotice> told;
    ZFileNotice::Reset();
    ZFileNotice::Listen([&told](const sFileNotice& n) { told.push_back(n); });
    {
        TestHelper::FileSizeLimit full(4096);
        EXPECT_FALSE(ZSystemSetting::Init());
        // This save tries the copy again, fails, and leaves the file as it was.
        ZSystemSetting::SetSkin(ZSystemSetting::Skin_Light);   // saves
    }
    EXPECT_EQ(TestHelper::ReadFile(m_path), text);
    EXPECT_TRUE(ZBadFile::CopiesOf(m_path).isEmpty());
    // Freed before the next save.
    ZSystemSetting::SetSkin(ZSystemSetting::Skin_Light);
    EXPECT_EQ(TestHelper::ReadFile(m_path + ".bad"), text);
    EXPECT_EQ(ReadBack()["Skin"].asInt(), 0);
    // The listener holds a reference to told, so it is taken off before an ASSERT can leave the
    // test.
    ZFileNotice::Listen(nullptr);
    ZFileNotice::Reset();
    // One notice from Init, one from the save without room and one from the save that kept the
    // copy.
    ASSERT_EQ(told.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(told[i].kind, sFileNotice::Damaged);
        EXPECT_TRUE(told[i].copy.isEmpty());
        EXPECT_EQ(told[i].then, sFileNotice::NotWrittenOver);
    }
    EXPECT_EQ(told[2].copy, m_path + ".bad");
    EXPECT_EQ(told[2].then, sFileNotice::SettingsWritten);
}

} // namespace
