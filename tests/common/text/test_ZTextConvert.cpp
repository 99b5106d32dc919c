/*
 * Covers how a Chinese source text becomes the text shown: choosing the current language, loading
 * the dictionary from the bundle's archive or a fallback file, looking texts up, and listing the
 * languages on offer. The dictionary and the current language are static state that outlives a
 * test, so a test that looks texts up loads its own dictionary and sets a language first. Locale,
 * then Lang.cfg, then the program setting decide the language, each later one overriding the
 * former. Language masks, handled with ZLangMng, pick entries from the language table.
 */
#include "common/text/ZLangMng.h"
#include "common/text/ZTextConvert.h"
#include "tests/support/BundleFixture.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtGui/private/qzipwriter_p.h>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Opening for writing empties an existing file, so one name can be used for case after case. The
// file is closed when this function returns, so its content is on disk before the path is used.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Besides plain texts it holds an empty text, a number and an object where a text belongs, an
// entry that is a text itself, and an entry with no languages. It still loads as a whole; the
// look-ups have to cope with each of these.
const char* kDictionary = R"({
    "当前版本": {"English": "Current Version", "Japan": "現在のバージョン", "German": ""},
    "设置": {"English": "Settings", "French": 7},
    "取消": {"English": {"text": "Cancel"}},
    "确定": "OK",
    "语言": {}
})";

// "data.rs" in the bundle's resource folder holding the given entries.
void WriteDataArchive(const BundleFixture& bundle, const std::map<QString, QByteArray>& entries)
{
    // The writer starts a new archive each time and completes it when it is destroyed at the end
    // of this function. A second call for the same bundle therefore replaces the earlier entries.
    QZipWriter zip(bundle.TabletRes() + "/data.rs");
    for (const auto& entry : entries)
        zip.addFile(entry.first, entry.second);
}

// ASSERT_TRUE needs a void function and leaves only this helper, so after a failed load the
// calling test still goes on.
void LoadTestDictionary()
{
    QByteArray text(kDictionary);
    ASSERT_TRUE(ZTextConvert::LoadDictionary(text));
}

} // namespace

TEST(ZTextConvert, LanguageOfSystemLocale)
{
    struct Case { QLocale::Language lang; QLocale::Country country; const char* name; };
    // The country matters for Chinese: Taiwan gives "TCN", Hong Kong and Singapore give "CN". The
    // names are keys compared letter by letter, so "Spaish" and "Portu" must stay spelled as they
    // are. Languages without a name of their own, such as Turkish, give "English".
    const Case cases[] = {
        {QLocale::Arabic, QLocale::Egypt, "Arabic"},
        {QLocale::Chinese, QLocale::China, "CN"},
        {QLocale::Chinese, QLocale::Taiwan, "TCN"},
        {QLocale::Chinese, QLocale::HongKong, "CN"},
        {QLocale::Chinese, QLocale::Singapore, "CN"},
        {QLocale::Dutch, QLocale::Netherlands, "Dutch"},
        {QLocale::English, QLocale::UnitedKingdom, "English"},
        {QLocale::French, QLocale::Canada, "French"},
        {QLocale::German, QLocale::Germany, "German"},
        {QLocale::Indonesian, QLocale::Indonesia, "Indonesia"},
        {QLocale::Italian, QLocale::Italy, "Italian"},
        {QLocale::Japanese, QLocale::Japan, "Japan"},
        {QLocale::Korean, QLocale::SouthKorea, "Korean"},
        {QLocale::Malay, QLocale::Malaysia, "Malaysian"},
        {QLocale::Polish, QLocale::Poland, "Polish"},
        {QLocale::Portuguese, QLocale::Brazil, "Portu"},
        {QLocale::Russian, QLocale::Russia, "Russian"},
        {QLocale::Spanish, QLocale::Mexico, "Spaish"},
        {QLocale::Swedish, QLocale::Sweden, "Swedish"},
        {QLocale::Vietnamese, QLocale::Vietnam, "English"},
        {QLocale::Turkish, QLocale::Turkey, "English"},
        {QLocale::C, QLocale::AnyCountry, "English"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZTextConvert::LangNameOfLocale(QLocale(c.lang, c.country)), c.name)
            << QLocale(c.lang, c.country).name().toStdString();
}

// Qt's locale of the language the program reads in, and back: a language
// without texts of ours reads English, whose locale is the system's.
TEST(ZTextConvert, QtLocaleOfTheLanguageTheProgramReadsIn)
{
    // Which languages count as readable depends on the loaded dictionary: here Japan has a text,
    // while German has only an empty one and French only a number.
    LoadTestDictionary();
    struct Case { const char* lang; const char* locale; };
    const Case cases[] = {
        {"CN", "zh_CN"},     // the source texts
        {"Japan", "ja"},
        {"German", ""},      // its only text is empty
        {"French", ""},      // not a text
        {"English", ""},
        {"Franch", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const QString name = ZTextConvert::QtLocaleName(QString::fromLatin1(c.lang));
        EXPECT_EQ(name, QString::fromLatin1(c.locale));
        // An empty name means no Qt locale is chosen, so there is nothing to map back. The two
        // that are named must return to where they came from: "zh_CN" to "CN" and "ja" to "Japan".
        if (!name.isEmpty()) {
            EXPECT_EQ(ZTextConvert::LangNameOfLocale(QLocale(name)), QString::fromLatin1(c.lang));
        }
    }
}

TEST(ZTextConvert, LanguageLayersLocaleThenLangCfgThenProgramSetting)
{
    QTemporaryDir dir;
    // A fixed locale keeps the results independent of the machine the test runs on.
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case { const char* cfg; const char* expected; };
    const Case cases[] = {
        {nullptr, "German"},                              // no override file
        {R"({"LangType": "  Japan  "})", "Japan"},        // trimmed
        {R"({"LangType": "   "})", "German"},             // blank keeps the locale's
        {R"({"LangType": ""})", "German"},
        {R"({"LangType": 8})", "German"},                 // not a text
        {R"({"LangType": {"x": 1}})", "German"},
        {R"({"Other": "French"})", "German"},
        {R"(["LangType", "French"])", "German"},          // not an object
        {"{ broken", "German"},
        {"", "German"},
        {R"({"LangType": "Franch"})", "Franch"},          // unknown names are kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cfg ? c.cfg : "(none)");
        const QString path = c.cfg ? WriteFile(dir, "Lang.cfg", c.cfg) : dir.filePath("missing.cfg");
        // Set to a language no row expects, so that "German" must come from the call below and not
        // be left over from the row before.
        ZTextConvert::SetCurLangName("CN");
        ZTextConvert::ChooseLanguage(german, path);
        EXPECT_EQ(ZTextConvert::GetCurLangName(), c.expected);
    }

    // The program setting comes last and wins; an empty one changes nothing.
    ZTextConvert::ChooseLanguage(german, WriteFile(dir, "Lang.cfg", R"({"LangType": "Japan"})"));
    ZTextConvert::SetCurLangName("");
    EXPECT_EQ(ZTextConvert::GetCurLangName(), "Japan");
    ZTextConvert::SetCurLangName("Korean");
    EXPECT_EQ(ZTextConvert::GetCurLangName(), "Korean");
}

TEST(ZTextConvert, SetCurLangNameIgnoresBlankAndKeepsGivenText)
{
    LoadTestDictionary();
    ZTextConvert::SetCurLangName("English");
    // Text made of blanks, tabs or line ends counts as empty and leaves the language alone.
    for (const char* blank : {" ", "", "\t \n"}) {
        ZTextConvert::SetCurLangName(blank);
        EXPECT_EQ(ZTextConvert::GetCurLangName(), "English");
    }
    // Unlike the value in Lang.cfg, a setting is not trimmed. The name is stored with its blank,
    // and with it matches no language in the dictionary.
    ZTextConvert::SetCurLangName(" French");
    EXPECT_EQ(ZTextConvert::GetCurLangName(), " French");
    EXPECT_EQ(ZTextConvert::Text(U("当前版本")), "Current Version");   // no texts: English
}

TEST(ZTextConvert, TextTranslatesOrFallsBackToSource)
{
    LoadTestDictionary();
    struct Case { const char* lang; const char* source; const char* shown; };
    // The fallback depends on the language as a whole, not on the one entry. Korean has no text
    // anywhere in the dictionary, so it reads English and shows "Current Version". Japan has one,
    // so an entry it lacks shows the source "设置", although an English "Settings" is there.
    const Case cases[] = {
        {"English", "当前版本", "Current Version"},
        {"Japan", "当前版本", "現在のバージョン"},
        {"Japan", "设置", "设置"},            // a language with texts, but not this one
        {"CN", "当前版本", "当前版本"},       // the source language
        // Languages the dictionary has no texts of read English.
        {"Korean", "当前版本", "Current Version"},   // no member for the language
        {"German", "当前版本", "Current Version"},   // an empty text only
        {"english", "当前版本", "Current Version"},  // names are exact
        {"French", "设置", "Settings"},              // a number, not a text
        {"Korean", "语言", "语言"},                  // no English text either
        {"English", "设置", "Settings"},
        {"English", "取消", "取消"},          // object, not a text
        {"English", "确定", "确定"},          // entry is not an object
        {"English", "语言", "语言"},
        {"English", "不存在", "不存在"},      // not in the dictionary
        {"English", "", ""},
    };
    for (const Case& c : cases) {
        ZTextConvert::SetCurLangName(c.lang);
        EXPECT_EQ(ZTextConvert::Text(U(c.source)), U(c.shown)) << c.lang << " " << c.source;
    }
    // Look-ups leave the dictionary as it was.
    EXPECT_FALSE(ZTextConvert::m_vParam.isMember("不存在"));
    // jsoncpp's operator[] on a value that is not const adds a null member for a missing name. A
    // look-up written with it would make the dictionary grow with every miss, which these two
    // checks would show.
    EXPECT_FALSE(ZTextConvert::m_vParam[U("当前版本").toStdString()].isMember("Korean"));
}

TEST(ZTextConvert, ALabelAndItsValueAreSpacedAsTheLanguageSpacesThem)
{
    QByteArray text(R"({"固件版本：": {"English": "Firmware version:"}, "型号：": {"English": "Model："}})");
    ASSERT_TRUE(ZTextConvert::LoadDictionary(text));
    struct Case { const char* lang; const char* label; const char* shown; };
    // The blank follows the label as it is shown, not the language. "Firmware version:" ends in a
    // narrow colon and gets one; "Model：" is English too but ends in a full-width colon and gets
    // none. An empty label leaves the value alone, with no blank before it.
    const Case cases[] = {
        {"English", "固件版本：", "Firmware version: V1"},
        {"CN", "固件版本：", "固件版本：V1"},        // a full-width colon has its room
        {"English", "型号：", "Model：V1"},
        {"English", "不存在：", "不存在：V1"},       // shown as its source
        {"English", "", "V1"},
    };
    for (const Case& c : cases) {
        ZTextConvert::SetCurLangName(c.lang);
        EXPECT_EQ(ZTextConvert::Labelled(U(c.label), QStringLiteral("V1")), U(c.shown)) << c.lang << " " << c.label;
    }
    // The dictionary above has only the two labels. Loading the usual one keeps it from staying
    // behind in the static state.
    LoadTestDictionary();
}

TEST(ZTextConvert, DictionaryThatDoesNotParseShowsSources)
{
    LoadTestDictionary();
    ZTextConvert::SetCurLangName("English");
    // Proves that the translation worked before. The source texts seen below then show that a
    // failed load drops the old dictionary instead of keeping it.
    ASSERT_EQ(ZTextConvert::Text(U("当前版本")), "Current Version");

    for (const char* text : {"", "{ \"当前版本\": ", "not json"}) {
        QByteArray bytes(text);
        EXPECT_FALSE(ZTextConvert::LoadDictionary(bytes)) << text;
        ZTextConvert::SetCurLangName("English");
        EXPECT_EQ(ZTextConvert::Text(U("当前版本")), U("当前版本")) << text;
    }
    // A root that is not an object never breaks a look-up.
    QByteArray array(R"(["当前版本"])");
    // The text is valid JSON, so loading reports success even though no entry can be found in it.
    // jsoncpp treats a look-up by name in an array as an error, so the type has to be checked
    // before members are asked for.
    EXPECT_TRUE(ZTextConvert::LoadDictionary(array));
    ZTextConvert::SetCurLangName("English");
    EXPECT_EQ(ZTextConvert::Text(U("当前版本")), U("当前版本"));
}

TEST(ZTextConvert, InitFallsBackToFileWhenArchiveHasNoDictionary)
{
    // The test program lives outside a bundle: its resource folder has no "data.rs".
    QTemporaryDir dir;
    // Three ways to have no dictionary: no fallback path, a path to no file, and a file that does
    // not parse.
    EXPECT_FALSE(ZTextConvert::Init(QString()));
    EXPECT_FALSE(ZTextConvert::Init(dir.filePath("missing.json")));
    EXPECT_FALSE(ZTextConvert::Init(WriteFile(dir, "bad.json", "{ nope")));

    EXPECT_TRUE(ZTextConvert::Init(WriteFile(dir, "Lang.json", kDictionary)));
    ZTextConvert::SetCurLangName("English");
    EXPECT_EQ(ZTextConvert::Text(U("设置")), "Settings");

    // The 7 shows that a failed read leaves the caller's value as it was. Both files read here
    // were written by the Init calls above.
    Json::Value value(7);
    EXPECT_FALSE(ZTextConvert::LoadJsonResource(dir.filePath("bad.json"), value));
    EXPECT_EQ(value, Json::Value(7));
    EXPECT_TRUE(ZTextConvert::LoadJsonResource(dir.filePath("Lang.json"), value));
    EXPECT_TRUE(value.isMember(U("设置").toStdString()));
}

TEST(ZTextConvert, InitReadsArchiveOfResourceFolderAndLangCfgBesideBundle)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    WriteDataArchive(bundle, {{"Lang.json", kDictionary}, {"other.json", "{}"}});
    QFile cfg(bundle.AppDir() + "/Lang.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write(R"({"LangType": " Japan "})");
    // Closing writes the buffered text out; Init opens the same file by itself just below.
    cfg.close();

    // No fallback path is given, so success here can only come from the archive.
    EXPECT_TRUE(ZTextConvert::Init(QString()));
    EXPECT_EQ(ZTextConvert::GetCurLangName(), "Japan");
    EXPECT_EQ(ZTextConvert::Text(U("当前版本")), U("現在のバージョン"));
    ZTextConvert::SetCurLangName("English");   // the stored program setting comes last
    EXPECT_EQ(ZTextConvert::Text(U("当前版本")), "Current Version");

    // An archive without the dictionary: the fallback file, else nothing.
    WriteDataArchive(bundle, {{"other.json", "{}"}});
    // With no dictionary in the archive and no fallback path, Init returns false and the texts of
    // the first call are gone. It also reads Lang.cfg again, which replaces the English set above.
    EXPECT_FALSE(ZTextConvert::Init(QString()));
    EXPECT_EQ(ZTextConvert::GetCurLangName(), "Japan");   // the language is still chosen
    EXPECT_EQ(ZTextConvert::Text(U("当前版本")), U("当前版本"));
    QTemporaryDir dir;
    // The archive is still there but lacks "Lang.json", so the texts come from the file. They are
    // read in Japanese, the language Lang.cfg has just chosen.
    EXPECT_TRUE(ZTextConvert::Init(WriteFile(dir, "Lang.json", R"({"设置": {"Japan": "設定"}})")));
    EXPECT_EQ(ZTextConvert::Text(U("设置")), U("設定"));
}

TEST(ZTextConvert, LanguageLists)
{
    // A dictionary with texts in every language of the table.
    QByteArray every(R"({"英语": {"TCN": "英語", "Japan": "英語", "Korean": "영어", "English": "English",
        "French": "Anglais", "German": "Englisch", "Russian": "Английский", "Polish": "Angielski",
        "Indonesia": "Inggris", "Italian": "Inglese", "Portu": "Inglês", "Spaish": "Inglés", "Arabic": "إنجليزي",
        "Dutch": "Engels"}})");
    ASSERT_TRUE(ZTextConvert::LoadDictionary(every));
    std::vector<sLang> all;
    // Without a mask the list is the table itself, in its own order. Dutch has a text in this
    // dictionary and is still absent, because the table has no entry for it.
    ZTextConvert::GetLangList(all);
    const char* order[] = {"CN", "TCN", "Japan", "Korean", "English", "French", "German",
                           "Russian", "Polish", "Indonesia", "Italian", "Portu", "Spaish", "Arabic"};
    // The loop below indexes both lists together, so a different size has to end the test here.
    ASSERT_EQ(all.size(), std::size(order));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].LangName, order[i]);
        EXPECT_EQ(ZLangMng::LangMaskToLangName(all[i].LangMask), all[i].LangName);
    }
    // ShowName is itself a source text, such as "日语" for Japan, and goes through Text before a
    // user reads it.
    EXPECT_EQ(all[0].ShowName, U("简体中文"));
    EXPECT_EQ(all[2].ShowName, U("日语"));

    struct Case { int mask; std::vector<const char*> names; };
    // Bits select, the table orders: 0x4 is Korean and 0x8 is Japan, yet Japan comes first. 0x8000
    // and 0x10000 have names in ZLangMng but no entry in the table, so they select nothing.
    const Case cases[] = {
        {0x11, {"CN", "English"}},
        {0x200, {}},                       // Dutch is not offered
        {0x8000 | 0x10000, {}},
        {0x1000 | 0x2000, {"Portu", "Spaish"}},
        {0x4 | 0x8, {"Japan", "Korean"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        // The old entry must be gone afterwards, also when the mask selects nothing.
        std::vector<sLang> list{{"stale", "stale", 1}};
        ZTextConvert::GetLangList(c.mask, list);
        ASSERT_EQ(list.size(), c.names.size()) << c.mask;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].LangName, c.names[i]);
    }
    std::vector<sLang> list{{"stale", "stale", 1}};
    // -1 has every bit set, so it selects each entry of the table that has texts.
    ZTextConvert::GetLangList(-1, list);
    EXPECT_EQ(list.size(), all.size());
    ZTextConvert::GetLangList(list);
    EXPECT_EQ(list.size(), all.size());

    // Offered are the source language and those with texts; the table stays whole.
    LoadTestDictionary();
    ZTextConvert::GetLangList(-1, list);
    std::vector<QString> offered;
    for (const sLang& l : list)
        offered.push_back(l.LangName);
    EXPECT_EQ(offered, (std::vector<QString>{"CN", "Japan", "English"}));
    // The mask asks for Japan, German and French. Only Japan has a text that is neither empty nor
    // of another type.
    ZTextConvert::GetLangList(0x8 | 0x20 | 0x40, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].LangName, "Japan");
    ZTextConvert::GetLangList(list);
    EXPECT_EQ(list.size(), all.size());
    // English has to have texts like the others. With an empty dictionary only the source language
    // is left, as it needs none.
    QByteArray none("{}");
    ASSERT_TRUE(ZTextConvert::LoadDictionary(none));
    ZTextConvert::GetLangList(-1, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].LangName, "CN");
}

TEST(ZTextConvert, LangMaskToLangNameAndResetText)
{
    struct Case { int mask; const char* name; };
    // A name belongs to exactly one bit. Two bits together, such as 0x3, no bit, an unknown bit
    // and -1 all give English, whereas GetLangList reads such masks as sets.
    const Case cases[] = {
        {0x1, "CN"}, {0x2, "TCN"}, {0x4, "Korean"}, {0x8, "Japan"}, {0x10, "English"},
        {0x20, "German"}, {0x40, "French"}, {0x80, "Russian"}, {0x100, "Polish"},
        {0x200, "Dutch"}, {0x400, "Indonesia"}, {0x800, "Italian"}, {0x1000, "Spaish"},
        {0x2000, "Portu"}, {0x4000, "Arabic"}, {0x8000, "Malaysian"}, {0x10000, "Swedish"},
        {0, "English"}, {0x3, "English"}, {0x20000, "English"}, {-1, "English"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZLangMng::LangMaskToLangName(c.mask), c.name) << c.mask;

    // Starts from a third language, so that both calls below have to change it.
    ZTextConvert::SetCurLangName("CN");
    ZLangMng::ResetText(0x8);
    EXPECT_EQ(ZTextConvert::GetCurLangName(), "Japan");
    ZLangMng::ResetText(0x3);
    EXPECT_EQ(ZTextConvert::GetCurLangName(), "English");
}

TEST(ZTextConvert, CurrentLanguageReadWhileMainThreadChangesIt)
{
    // The reader accepts only these four names. "CN" is set before the thread starts, so there is
    // no moment at which another name would be right.
    const char* names[] = {"English", "Japan", "Malaysian", "CN"};
    ZTextConvert::SetCurLangName("CN");
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            const QString name = ZTextConvert::GetCurLangName();
            // A name seen half changed matches none of the four and is counted. Counting keeps the
            // test's checks out of the thread.
            if (std::none_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; }))
                ++torn;
        }
    });
    // The last round is 19999, and 19999 % 4 is 3, so the language left behind is "CN".
    for (int i = 0; i < 20000; ++i)
        ZTextConvert::SetCurLangName(QString::fromUtf8(names[i % 4]));   // a fresh text every time
    // The order matters: the reader loops until stop is set, so joining first would wait forever.
    // The count is read once the thread has ended.
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}
