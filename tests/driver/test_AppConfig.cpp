// The driver's brand configuration: defaults, trimming, customer codes, the
// configuration application's path and the values of mails 1 and 4.
#include "driver/sys/AppConfig.h"
#include "tests/support/BundleFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Drv::AppConfig;

namespace {

// Feeds JSON to the driver's brand configuration by its two entrances, Init for the brand file and
// Reset for the "param" of a mail, and compares what the getters answer. The configuration is
// shared by the whole process and several values stay once set, so the fixture clears it around a
// test, and tables clear it again where one row would hide the next. The settings path test works
// on real files, folders and links, because a path is judged by where it leads.
Json::Value Parse(const char* text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

class DriverAppConfig : public ::testing::Test {
protected:
    void SetUp() override { AppConfig::Clear(); }
    void TearDown() override { AppConfig::Clear(); }
};

} // namespace

TEST_F(DriverAppConfig, BrandAndMailboxNames)
{
    // Blank names and values of the wrong type fall back to the defaults, while given names are
    // trimmed: " D " becomes "D".
    const struct {
        const char* cfg;
        const char* brand;
        const char* driverBox;
        const char* appBox;
        const char* serverBox;
    } cases[] = {
        {"null", "PELLAN", "PELLAN_DriverMail", "PELLAN_CfgAppMail", "PELLAN_ServerMail"},
        {"{}", "PELLAN", "PELLAN_DriverMail", "PELLAN_CfgAppMail", "PELLAN_ServerMail"},
        {R"({"BrandName": "   ", "Mail_Driver": ""})", "PELLAN", "PELLAN_DriverMail", "PELLAN_CfgAppMail",
         "PELLAN_ServerMail"},
        {R"({"BrandName": " Acme ", "Mail_Driver": " D ", "Mail_CfgApp": "A", "Mail_Server": "S "})",
         "Acme", "D", "A", "S"},
        {R"({"BrandName": ["x"], "Mail_Driver": {"a": 1}})", "PELLAN", "PELLAN_DriverMail",
         "PELLAN_CfgAppMail", "PELLAN_ServerMail"},
    };
    for (const auto& c : cases) {
        // Names stay once known, so without this the " Acme " row would still read PELLAN from the
        // rows before it.
        AppConfig::Clear();
        AppConfig::Init(Parse(c.cfg));
        EXPECT_EQ(AppConfig::GetBrandName(), c.brand) << c.cfg;
        EXPECT_EQ(AppConfig::GetMail_Driver(), c.driverBox) << c.cfg;
        EXPECT_EQ(AppConfig::GetMail_CfgApp(), c.appBox) << c.cfg;
        EXPECT_EQ(AppConfig::GetMail_Server(), c.serverBox) << c.cfg;
    }
}

TEST_F(DriverAppConfig, NamesStayOnceKnown)
{
    AppConfig::Init(Parse(R"({"BrandName": "First"})"));
    EXPECT_EQ(AppConfig::GetBrandName(), "First");
    // The first name has been read by now, and a later brand file does not replace it.
    AppConfig::Init(Parse(R"({"BrandName": "Second"})"));
    EXPECT_EQ(AppConfig::GetBrandName(), "First");
}

TEST_F(DriverAppConfig, CustomerCodes)
{
    // Codes are compared trimmed and without regard to case, so " cus31 " accepts "CUS31". The
    // number 7 counts as the text "7", and the blank entries do not make an empty code valid.
    // "CUS3" shows that the beginning of a code is not enough.
    AppConfig::Init(Parse(R"({"CustomerCode": [" cus31 ", "", "  ", "HB602", 7], "EKeyCfgFilePath": "/x/EKeySetting.dt"})"));
    const struct {
        const char* code;
        bool valid;
    } cases[] = {
        {"CUS31", true}, {"cus31", true}, {" Cus31  ", true}, {"HB602", true}, {"7", true},
        {"", false},     {"  ", false},   {"CUS3", false},    {"XX", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppConfig::IsValidCustomerCode(c.code), c.valid) << c.code;
    EXPECT_EQ(AppConfig::GetEKeyCfgFilePath(), "/x/EKeySetting.dt");

    // Without the list no device is accepted and the path is not touched.
    AppConfig::Init(Parse(R"({"EKeyCfgFilePath": "/y/EKeySetting.dt"})"));
    // CUS31 was accepted a moment ago: a second Init without the list takes the old codes away,
    // yet keeps the old path.
    EXPECT_FALSE(AppConfig::IsValidCustomerCode("CUS31"));
    EXPECT_EQ(AppConfig::GetEKeyCfgFilePath(), "/x/EKeySetting.dt");
}

TEST_F(DriverAppConfig, ConfigurationApplicationPath)
{
    // A program inside a bundle is cut back to the bundle's folder, ending in ".app"; a path
    // without a bundle is answered as it came.
    const struct {
        const char* given;
        const char* answer;
    } cases[] = {
        {"/Applications/PellanTablet.app/Contents/MacOS/PellanTablet", "/Applications/PellanTablet.app"},
        {"/opt/tools/PellanTablet", "/opt/tools/PellanTablet"},
        {"", ""},
    };
    for (const auto& c : cases) {
        AppConfig::Clear();
        Json::Value param(Json::objectValue);
        param["UIAppPath"] = c.given;
        AppConfig::Reset(param);
        EXPECT_EQ(AppConfig::GetUIAppPath(), c.answer) << c.given;
    }
    // Fixed once known; the language follows every mail.
    Json::Value param(Json::objectValue);
    param["UIAppPath"] = "/A.app/Contents/MacOS/A";
    param["LangName"] = "CN";
    AppConfig::Reset(param);
    EXPECT_EQ(AppConfig::GetUIAppPath(), "/A.app");
    // The second mail changes both values, but only the language gets through: the path stays
    // "/A.app" while "CN" gives way to "English".
    param["UIAppPath"] = "/B.app/Contents/MacOS/B";
    param["LangName"] = "English";
    AppConfig::Reset(param);
    EXPECT_EQ(AppConfig::GetUIAppPath(), "/A.app");
    EXPECT_EQ(AppConfig::GetLangName(), "English");
}

TEST_F(DriverAppConfig, SettingsPathOfAMailMustBeTheDataFoldersOwnFile)
{
    // The driver in its bundle: the data folder is the configuration
    // application's, below the resource folder holding the driver.
    BundleFixture bundle(BundleFixture::Driver);
    ASSERT_TRUE(bundle.IsValid());
    // PELLAN is the default brand: SetUp cleared the configuration and no Init has run.
    const QString data = bundle.TabletRes() + "/PELLAN/data";
    EXPECT_EQ(AppConfig::GetDataPath(), data);
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString good = data + "/EKeySetting.dt";
    const QString elsewhere = other.path() + "/EKeySetting.dt";
    // All three files exist, though empty, so when the last two are refused below it is for their
    // place or name and not because they are missing.
    for (const QString& path : {good, elsewhere, data + "/Other.dt"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(other.path() + "/sub/EKeySetting.dt");   // a folder of that name
    // A folder link that leads into the data folder, and a file link named
    // like the settings that leads out of it.
    ASSERT_TRUE(QFile::link(data, other.path() + "/via"));
    // Name and type look right here; just the target lies outside the data folder.
    QDir().mkpath(other.path() + "/linked");
    ASSERT_TRUE(QFile::link(elsewhere, other.path() + "/linked/EKeySetting.dt"));

    Json::Value param(Json::objectValue);
    param["EKeyCfgFilePath"] = good.toStdString();
    param["EnableInject"] = true;
    AppConfig::Reset(param);
    // The answer is the path with its links resolved, so the expected value has to be resolved as
    // well: a link anywhere above the data folder would make it differ from `good`.
    const QString resolved = QFileInfo(good).canonicalFilePath();
    EXPECT_EQ(AppConfig::GetEKeyCfgFilePath(), resolved);
    EXPECT_TRUE(AppConfig::IsEnableInject());

    // Reached through a folder link: taken, in its resolved form.
    param["EKeyCfgFilePath"] = (other.path() + "/via/EKeySetting.dt").toStdString();
    // Forgets the path accepted above; otherwise a refusal would go unnoticed, as the old value is
    // the expected one.
    AppConfig::Clear();
    AppConfig::Reset(param);
    EXPECT_EQ(AppConfig::GetEKeyCfgFilePath(), resolved);

    // In order: wrong folder, wrong name, missing file, a folder, a link leading out, a path with
    // dots, two relative paths and none at all. The one with dots passes through the data folder
    // twice but ends two levels above it, in "x/EKeySetting.dt" beside PELLAN.
    const QString refused[] = {
        elsewhere,
        data + "/Other.dt",
        other.path() + "/missing/EKeySetting.dt",
        other.path() + "/sub/EKeySetting.dt",
        other.path() + "/linked/EKeySetting.dt",
        data + "/../data/../../PELLAN/data/../../x/EKeySetting.dt",
        "EKeySetting.dt",
        "../EKeySetting.dt",
        "",
    };
    for (const QString& path : refused) {
        param["EKeyCfgFilePath"] = path.toStdString();
        // There is no Clear in this loop on purpose of the check: a refused path must leave the
        // accepted one standing, not empty it.
        AppConfig::Reset(param);
        EXPECT_EQ(AppConfig::GetEKeyCfgFilePath(), resolved) << path.toStdString();
    }
    // The data folder's own file turned into a link: refused too.
    ASSERT_TRUE(QFile::remove(good));
    ASSERT_TRUE(QFile::link(elsewhere, good));
    param["EKeyCfgFilePath"] = good.toStdString();
    // With the old path cleared, the empty answer below proves the refusal; the path itself is
    // spelled exactly as the one accepted at first.
    AppConfig::Clear();
    AppConfig::Reset(param);
    EXPECT_EQ(AppConfig::GetEKeyCfgFilePath(), "");
    // A number in place of text is no path and leaves the value empty.
    param["EKeyCfgFilePath"] = 12;
    AppConfig::Reset(param);
    EXPECT_EQ(AppConfig::GetEKeyCfgFilePath(), "");
}
