/*
 * Checks the values that AppConfig derives from its configuration, from files in the resource
 * folder and from the current language. Parse turns a JSON text into a value, AppConfig::Init
 * takes it, and the static getters are then compared with what that text should yield. This state
 * belongs to the whole process and lasts until the next Init, so a test of configured values calls
 * Init first. Tests that need a resource folder set up a BundleFixture and write their files there
 * before the call that should see them.
 */
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZTextConvert.h"
#include "common/res/ZResLoader.h"
#include "tests/support/BundleFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QBuffer>
#include <QFileIconProvider>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QtGui/private/qzipwriter_p.h>
#include <gtest/gtest.h>

namespace {

// A parse error is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The reader also accepts a lone 17 or null as a whole document, which the cases below
// rely on.
Json::Value Parse(const char* text)
{
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
    return value;
}

// The test program lives outside a bundle, so its resource folder has no
// "AppCfgForTest.js": Init takes the value it is given.
void InitWith(const char* text) { AppConfig::Init(Parse(text)); }

// Asks for sizes rather than isNull, because a QIcon made from a file name can be non-null and
// still have nothing to draw.
bool HasPicture(const QIcon& icon) { return !icon.availableSizes().isEmpty(); }

} // namespace

// A missing name, null, an array, an object or an empty text gives the built-in name, while
// numbers and booleans are turned into text. The default is decided on the untrimmed text: "   "
// is not empty, so it is kept and then trimmed down to nothing.
TEST(AppConfig, TextsWithBuiltInNames)
{
    struct Case { const char* cfg; const char* brand; const char* driver; };
    const Case cases[] = {
        {R"({"BrandName": "  Acme  ", "Mail_Driver": " Mail_AcmeDriver\t"})", "Acme", "Mail_AcmeDriver"},
        {R"({"BrandName": "", "Mail_Driver": ""})", "Pellan", "Pellan_DriverMail"},
        {R"({"BrandName": "   "})", "", "Pellan_DriverMail"},   // blanks only: empty, not the default
        {R"({})", "Pellan", "Pellan_DriverMail"},
        {R"({"BrandName": 42, "Mail_Driver": true})", "42", "true"},
        {R"({"BrandName": ["x"], "Mail_Driver": {"a": "b"}})", "Pellan", "Pellan_DriverMail"},
        {R"({"BrandName": null})", "Pellan", "Pellan_DriverMail"},
        {R"(["BrandName", "Acme"])", "Pellan", "Pellan_DriverMail"},   // not an object
        {R"(17)", "Pellan", "Pellan_DriverMail"},
        {R"(null)", "Pellan", "Pellan_DriverMail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cfg);
        // Every round replaces the whole configuration. The "{}" case follows one that left the
        // brand empty, so a leftover value would show up there.
        InitWith(c.cfg);
        EXPECT_EQ(AppConfig::GetBrandName(), c.brand);
        EXPECT_EQ(AppConfig::GetMail_Driver(), c.driver);
    }
    InitWith("{}");
    EXPECT_EQ(AppConfig::GetMail_CfgApp(), "Pellan_CfgAppMail");
    EXPECT_EQ(AppConfig::GetMail_Server(), "Pellan_ServerMail");
}

TEST(AppConfig, PlainTextsAndAddresses)
{
    // The version is given as the number 2 and must come out as the text "2".
    InitWith(R"({"ProjectName": "Proj", "RegDisplayVersion": 2, "Publisher": "  Pub ",
                 "DisplayName": "Disp", "WndTitle": "Title", "Url_Licence": "",
                 "Url_Plugin": "https://plugins.example", "Url_Login": 5, "Url_Regist": "",
                 "Url_Ad": ["x"]})");
    EXPECT_EQ(AppConfig::GetProjectName(), "Proj");
    EXPECT_EQ(AppConfig::GetVersion(), "2");
    EXPECT_EQ(AppConfig::GetPublisher(), "  Pub ");   // only the named defaults are trimmed
    EXPECT_EQ(AppConfig::GetDisplayName(), "Disp");
    EXPECT_EQ(AppConfig::GetWndTitle(), "Title");

    // Missing texts of this kind are empty, not null.
    for (const QString& text : {AppConfig::GetUrl_Licence(), AppConfig::GetUrl_Server(),
                                AppConfig::GetUrl_ProblemFeedback(), AppConfig::GetUrl_Ad()}) {
        // A null QString also counts as empty, so both checks are needed to tell the two apart.
        // The four getters cover an empty text, two missing names and an array.
        EXPECT_TRUE(text.isEmpty());
        EXPECT_FALSE(text.isNull());
    }
    // Addresses that must be texts: anything else is a null text.
    EXPECT_EQ(AppConfig::GetUrl_Plugin(), "https://plugins.example");
    // Here the difference carries meaning: the number 5 and a missing name give null, while an
    // address that is present but empty stays a non-null empty text.
    EXPECT_TRUE(AppConfig::GetUrl_Login().isNull());
    EXPECT_TRUE(AppConfig::GetUrl_Timestamp().isNull());
    EXPECT_TRUE(AppConfig::GetUrl_Regist().isEmpty());
    EXPECT_FALSE(AppConfig::GetUrl_Regist().isNull());

    // The configuration above has no such name, so this address is a built-in one; only its start
    // is fixed here.
    EXPECT_TRUE(AppConfig::GetUrl_UpdateDesc().startsWith("https://"));
}

// Codes are trimmed and upper-cased, but blanks inside them stay: "  pel lan  " becomes "PEL LAN".
// The number 7 turns into "7"; the empty text, the blanks and the object are dropped, which leaves
// three of six.
TEST(AppConfig, CustomerCodes)
{
    InitWith(R"({"CustomerCode": ["  pel lan  ", "", 7, "   ", {"x": 1}, "Ab"]})");
    // The old entry proves that the list is replaced and not added to.
    std::vector<QString> codes{"stale"};
    AppConfig::GetCustomerCode(codes);
    EXPECT_EQ(codes, (std::vector<QString>{"PEL LAN", "7", "AB"}));
    // The form without an argument returns the array as configured, with the unusable members
    // still in it.
    EXPECT_EQ(AppConfig::GetCustomerCode().size(), 6u);

    // The list still holds the three codes from above when the first round starts, so it must be
    // emptied even when there is nothing to read. A single text does not count as a list of one.
    for (const char* cfg : {"{}", R"({"CustomerCode": "Pellan"})", "[]"}) {
        InitWith(cfg);
        AppConfig::GetCustomerCode(codes);
        EXPECT_TRUE(codes.empty()) << cfg;
    }
    InitWith("{}");
    EXPECT_TRUE(AppConfig::GetCustomerCode().isNull());
}

// Only the exact name "CN" selects the _CN addresses; "TCN" and "cn" get the general ones. A text
// given as an object is looked up under the exact language name, while a plain text such as
// Declaration serves all of these languages.
TEST(AppConfig, AddressesAndTextsByLanguage)
{
    InitWith(R"({"Url_Mall": "mall", "Url_Mall_CN": "mall-cn",
                 "Url_Manual_EN": "manual", "Url_Manual_CN": "manual-cn",
                 "CompanyName": {"English": "Pellan Ltd", "Japan": "ペラン"},
                 "Declaration": "one for all"})");
    struct Case { const char* lang; const char* mall; const char* manual; const char* company; };
    const Case cases[] = {
        {"CN", "mall-cn", "manual-cn", nullptr},   // no member for the language: null, not the first
        {"TCN", "mall", "manual", nullptr},
        {"English", "mall", "manual", "Pellan Ltd"},
        {"Japan", "mall", "manual", "ペラン"},
        {"cn", "mall", "manual", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // Init is not repeated inside the loop, so the getters must look at the current language
        // on each call. The language is global and stays set after the test.
        ZTextConvert::SetCurLangName(c.lang);
        EXPECT_EQ(AppConfig::GetUrl_Mall(), c.mall);
        EXPECT_EQ(AppConfig::GetUrl_Manual(), c.manual);
        if (c.company)
            EXPECT_EQ(AppConfig::GetCompanyName(), QString::fromUtf8(c.company));
        else
            EXPECT_TRUE(AppConfig::GetCompanyName().isNull());
        EXPECT_EQ(AppConfig::GetDeclaration(), "one for all");
    }
    InitWith(R"({"CompanyName": 3})");
    EXPECT_TRUE(AppConfig::GetCompanyName().isNull());
    EXPECT_TRUE(AppConfig::GetDeclaration().isNull());
}

TEST(AppConfig, SwitchesFromValues)
{
    struct Case { const char* cfg; bool noAdLoop; bool plugins; };
    const Case cases[] = {
        {"{}", false, false},
        {R"({"DisableAdPicLoop": 0, "Url_Plugin": "   "})", false, false},
        {R"({"DisableAdPicLoop": 2, "Url_Plugin": "https://p"})", true, true},
        {R"({"DisableAdPicLoop": true, "Url_Plugin": 1})", true, false},
        {R"({"DisableAdPicLoop": false})", false, false},
        {R"({"DisableAdPicLoop": null})", false, false},
        {R"({"DisableAdPicLoop": "1"})", false, false},
        {R"({"DisableAdPicLoop": [1]})", false, false},
    };
    for (const Case& c : cases) {
        InitWith(c.cfg);
        EXPECT_EQ(AppConfig::DisableAdPicLoop(), c.noAdLoop) << c.cfg;
        EXPECT_EQ(AppConfig::IsEnablePlugin(), c.plugins) << c.cfg;
    }
}

// The trimmed brand names the folder. The path is settled by the first GetDataPath call, not by
// Init, so the later change to "Other" must not move it.
TEST(AppConfig, DataFolderFallsBackToDocumentsAndStaysFixed)
{
    // No resource folder next to the test program: the documents folder serves.
    const QString docs = ZGlobal::GetMyDocPath();
    ASSERT_TRUE(QDir().mkpath(docs));
    InitWith(R"({"BrandName": " Acme "})");
    const QString first = AppConfig::GetDataPath();
    EXPECT_EQ(first, docs + "/Acme/data");
    InitWith(R"({"BrandName": "Other"})");
    EXPECT_EQ(AppConfig::GetDataPath(), first);
    EXPECT_FALSE(QDir(first).exists());   // not created here
}

// All the Init calls run on one bundle while its file changes in between, so the file has to be
// looked up at every Init. The first call, made before the file exists, gives the values to
// compare with.
TEST(AppConfig, TestFileInResourceFolderReplacesArchiveConfiguration)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    const Json::Value archive = Parse(R"({"BrandName": "Archive", "Mail_Driver": "Mail_ArchiveDriver"})");

    AppConfig::Init(archive);
    EXPECT_EQ(AppConfig::GetBrandName(), "Archive");
    EXPECT_EQ(AppConfig::GetMail_Driver(), "Mail_ArchiveDriver");

    // The three leading bytes are a UTF-8 byte order mark, which has to be skipped for the text to
    // parse.
    ASSERT_TRUE(bundle.WriteRes("AppCfgForTest.js", "\xEF\xBB\xBF{\"BrandName\": \"FromTest\"}"));
    AppConfig::Init(archive);
    EXPECT_EQ(AppConfig::GetBrandName(), "FromTest");
    EXPECT_EQ(AppConfig::GetMail_Driver(), "Pellan_DriverMail");   // replaced whole, not merged

    // An empty, a cut off and a non-JSON file all lead back to the archive's values. "FromTest"
    // was in force before, so the result also shows that the last good file is not remembered.
    for (const char* broken : {"", "{ \"BrandName\": ", "not json"}) {
        ASSERT_TRUE(bundle.WriteRes("AppCfgForTest.js", broken));
        AppConfig::Init(archive);
        EXPECT_EQ(AppConfig::GetBrandName(), "Archive") << broken;
    }
}

// The first brand fixes the path here too; what differs is the root, now the bundle's resource
// folder instead of the documents folder.
TEST(AppConfig, DataFolderBelowResourceFolder)
{
    BundleFixture bundle;
    InitWith(R"({"BrandName": "Pellan"})");
    const QString first = AppConfig::GetDataPath();
    EXPECT_EQ(first, bundle.TabletRes() + "/Pellan/data");
    InitWith(R"({"BrandName": "Changed"})");
    EXPECT_EQ(AppConfig::GetDataPath(), first);
}

// The name asked for is reduced before it is compared: "  Foo Bar.EXE  " ends as "foobar", and
// "FOOBAR.exe.exe" loses both endings. Entries are lower-cased and trimmed but keep ".exe", so "
// Photo.EXE " becomes "photo.exe", which no reduced name can equal. Entries that are not texts are
// skipped, which is why "5" does not match the number 5.
TEST(AppConfig, IgnoredAndSpecialApplications)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.WriteRes("ignoreApp.js", R"(["foobar", "  Photo.EXE ", "Tool", 5, null, "Foo Bar"])"));
    // An object in place of a list yields no names, so no application counts as special.
    ASSERT_TRUE(bundle.WriteRes("SpecialApp.js", R"({"not": "a list"})"));
    struct Case { const char* name; bool ignored; };
    const Case cases[] = {
        {"  Foo Bar.EXE  ", true},   // trimmed, lower-cased, blanks and ".exe" removed
        {"foobar", true},
        {"F o o B a r", true},
        {"FOOBAR.exe.exe", true},
        {"tool", true},
        {"Tool.exe", true},
        {"photo.exe", false},        // entries keep ".exe", names never do
        {"photo", false},
        {"5", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppConfig::IsIgnoredApp(c.name), c.ignored) << c.name;
        EXPECT_FALSE(AppConfig::IsSpecialApp(c.name)) << c.name;
    }
}

// A missing file or an empty list is not remembered, so names that arrive later still count. Once
// names have been read they stay, and a changed file has no effect on the running program.
TEST(AppConfig, ListFileIsReadUntilItYieldsNames)
{
    BundleFixture bundle;
    EXPECT_FALSE(AppConfig::IsSpecialApp("Finder"));   // no file yet
    ASSERT_TRUE(bundle.WriteRes("SpecialApp.js", "[]"));
    EXPECT_FALSE(AppConfig::IsSpecialApp("Finder"));
    ASSERT_TRUE(bundle.WriteRes("SpecialApp.js", R"(["finder"])"));
    EXPECT_TRUE(AppConfig::IsSpecialApp("Finder"));
    ASSERT_TRUE(bundle.WriteRes("SpecialApp.js", R"(["other"])"));   // not read again
    EXPECT_TRUE(AppConfig::IsSpecialApp("Finder"));
    EXPECT_FALSE(AppConfig::IsSpecialApp("other"));
}

TEST(AppConfig, ApplicationIcons)
{
    BundleFixture bundle;
    // Gives the all-applications key the English text "All Applications". GetAppIcon compares with
    // this translated text, so the key itself is treated below like any other unknown application.
    QByteArray dict(R"({"所有程序": {"English": "All Applications"}})");
    ASSERT_TRUE(ZTextConvert::LoadDictionary(dict));
    ZTextConvert::SetCurLangName("English");

    // No archive yet: no fallback icon, and the next call tries again.
    EXPECT_FALSE(HasPicture(AppConfig::GetUnkownAppIcon()));

    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray ico;
    QBuffer buffer(&ico);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "ICO"));
    const QString res = bundle.TabletRes() + "/Res.rs";
    {
        // The block matters: QZipWriter writes the archive's directory when it is closed, at the
        // latest in its destructor, so the file is complete only after the brace and must not be
        // opened earlier.
        QZipWriter zip(res);
        zip.addFile("UnkownApp.ico", ico);
    }
    ASSERT_TRUE(ZResLoader::SetResZip(res));
    EXPECT_TRUE(HasPicture(AppConfig::GetUnkownAppIcon()));

    // The all-applications entry has no icon; anything without its own gets the fallback.
    EXPECT_TRUE(AppConfig::GetAppIcon("All Applications").isNull());
    EXPECT_TRUE(HasPicture(AppConfig::GetAppIcon(QString::fromUtf8("所有程序"))));   // not the shown text
    EXPECT_TRUE(HasPicture(AppConfig::GetAppIcon(bundle.AppDir() + "/Missing.app")));
    // A bundle without a picture: a tile of its own initial, not a folder.
    QTemporaryDir apps;
    // The bundles hold nothing but empty folders, so neither can supply an icon. Their names start
    // with different letters, which is what must make the two tiles differ.
    ASSERT_TRUE(QDir().mkpath(apps.path() + "/Sketch.app/Contents/MacOS"));
    ASSERT_TRUE(QDir().mkpath(apps.path() + "/Paint.app/Contents/MacOS"));
    const QImage sketch = AppConfig::GetAppIcon(apps.path() + "/Sketch.app").pixmap(32, 32).toImage();
    const QImage paint = AppConfig::GetAppIcon(apps.path() + "/Paint.app").pixmap(32, 32).toImage();
    const QImage folder = QFileIconProvider().icon(QFileIconProvider::Folder).pixmap(32, 32).toImage();
    // A null picture would differ from the folder and from the fallback as well, and so pass the
    // checks below for the wrong reason.
    EXPECT_FALSE(sketch.isNull() || paint.isNull());
    EXPECT_NE(sketch, paint);
    // QImage also counts a different pixel format as a difference. Both sides are brought to the
    // same format so that only the pixels decide.
    EXPECT_NE(sketch.convertToFormat(QImage::Format_ARGB32), folder.convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(sketch.convertToFormat(QImage::Format_ARGB32),
              AppConfig::GetUnkownAppIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32));
}
