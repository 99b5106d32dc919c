// Our dictionary as it ships: packed into "data.rs" of the bundle.
#include "common/res/ZUnZip.h"
#include "common/text/ZTextConvert.h"

#include <QRegularExpression>
#include <set>
#include <gtest/gtest.h>

namespace {

// Loads the built archive's dictionary into ZTextConvert as well as returning a copy, and callers
// rely on both. The bundle has to be built before these tests run. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value.
Json::Value PackedDictionary()
{
    ZUnZip zip;
    EXPECT_TRUE(zip.OpenZip(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs"));
    QByteArray bytes = zip.GetZipItemData("Lang.json");
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(ZTextConvert::LoadDictionary(bytes));
    return ZTextConvert::m_vParam;
}

} // namespace

TEST(LangJson, EveryEntryHasAnEnglishTextWithTheSamePlaceholders)
{
    const Json::Value dict = PackedDictionary();
    ASSERT_TRUE(dict.isObject());
    const QRegularExpression placeholder("%\\d|%s");
    for (const std::string& source : dict.getMemberNames()) {
        SCOPED_TRACE(source);
        // The dictionary is const here, so asking for a missing "English" gives a null value and
        // adds nothing. The type check below then catches it.
        const Json::Value& entry = dict[source];
        ASSERT_TRUE(entry.isObject());
        for (const std::string& lang : entry.getMemberNames())
            EXPECT_TRUE(entry[lang].isString()) << lang;
        ASSERT_TRUE(entry["English"].isString());
        const QString src = QString::fromStdString(source);
        const QString english = QString::fromStdString(entry["English"].asString());
        EXPECT_FALSE(english.trimmed().isEmpty());
        // Looks for Chinese characters left in the English text, in the range U+4E00 to U+9FFF.
        EXPECT_FALSE(english.contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]"))) << english.toStdString();
        QStringList a, b;
        for (auto it = placeholder.globalMatch(src); it.hasNext();)
            a << it.next().captured();
        for (auto it = placeholder.globalMatch(english); it.hasNext();)
            b << it.next().captured();
        // Sorted, because a translation may put "%2" before "%1". The number of each must still
        // agree: a source with one "%1" does not match a text that uses it twice.
        a.sort();
        b.sort();
        EXPECT_EQ(a, b) << english.toStdString();
    }
}

TEST(LangJson, ShownTextsTranslateThroughThePackedDictionary)
{
    // Called for its loading; the returned copy is not needed.
    PackedDictionary();
    ZTextConvert::SetCurLangName("English");
    EXPECT_EQ(ZTextConvert::Text(QString::fromUtf8("所有程序")), "All Applications");
    std::vector<sLang> langs;
    ZTextConvert::GetLangList(langs);
    for (const sLang& lang : langs)
        EXPECT_NE(ZTextConvert::Text(lang.ShowName), lang.ShowName) << lang.LangName.toStdString();
    ZTextConvert::SetCurLangName("CN");
    EXPECT_EQ(ZTextConvert::Text(QString::fromUtf8("所有程序")), QString::fromUtf8("所有程序"));
}

// A language of the table our dictionary has no texts of is not offered,
// and a program set to it shows English.
TEST(LangJson, LanguagesWithoutTextsAreNotOfferedAndReadEnglish)
{
    const Json::Value dict = PackedDictionary();
    ASSERT_TRUE(dict.isObject());
    // The source language needs no entry in the dictionary, so it is put in by hand.
    std::set<QString> withTexts{QStringLiteral("CN")};
    for (const Json::Value& entry : dict)
        for (const std::string& lang : entry.getMemberNames())
            if (entry[lang].isString() && !entry[lang].asString().empty())
                withTexts.insert(QString::fromStdString(lang));
    std::vector<sLang> table, offered;
    ZTextConvert::GetLangList(table);
    ZTextConvert::GetLangList(-1, offered);
    std::set<QString> offeredNames;
    for (const sLang& lang : offered)
        offeredNames.insert(lang.LangName);
    for (const sLang& lang : table) {
        SCOPED_TRACE(lang.LangName.toStdString());
        // A set counts 0 or 1, so equality means that a language is offered exactly when it has a
        // text.
        EXPECT_EQ(offeredNames.count(lang.LangName), withTexts.count(lang.LangName));
        ZTextConvert::SetCurLangName(lang.LangName);
        if (withTexts.count(lang.LangName) == 0) {
            EXPECT_EQ(ZTextConvert::Text(QString::fromUtf8("所有程序")), "All Applications");
        }
    }
    // The fallback of the languages without texts rests on English, so it has to be there itself.
    EXPECT_EQ(offeredNames.count(QStringLiteral("English")), 1u);
    // Puts the shared language back to the source language for whatever runs next.
    ZTextConvert::SetCurLangName("CN");
}
