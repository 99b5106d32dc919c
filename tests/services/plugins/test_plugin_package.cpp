/*
 * Checks how a plugin's description package is turned into a sPluginInfo record, and how that
 * record translates its texts. Packages start from the fixture's valid members, get one or more of
 * them changed, and are zipped into desc.rs in the bundle for GetDescripFromZip to read. The
 * status string it returns tells success from each kind of failure. The translation test needs no
 * package and fills LangTable directly.
 */
#include "tests/services/plugins/PluginFixture.h"

using PluginMng::ZPluginMng;
using PluginPackage = PluginFixture;

namespace {

// One row of the status table: note names the row in a failure message, and status is the exact
// text GetDescripFromZip has to return.
struct Package {
    const char* note;
    PluginFixture::Members members;
    const char* status;
};

// Takes the members by value, so the caller's set stays unchanged and calls can be nested. A name
// already present is replaced, a new one is added.
PluginFixture::Members With(PluginFixture::Members members, const QString& name, const QByteArray& content)
{
    members[name] = content;
    return members;
}

// Also works on a copy. Erasing a name that is not there changes nothing.
PluginFixture::Members Without(PluginFixture::Members members, const QString& name)
{
    members.erase(name);
    return members;
}

// Descrip.js and Version.js are required and must have the right shape, whereas a missing,
// unreadable or wrongly shaped Lang.js still gives SUCCESS. An empty member counts as a missing
// one, and names are matched with their case.
TEST_F(PluginPackage, StatusOfEachPackage)
{
    const Members valid = Valid();
    const char* ok = "SUCCESS";
    const char* descripMissing = "GetZipItemData(Descrip.js) FALSE";
    const char* versionMissing = "GetZipItemData(Version.js) FALSE";
    // Both required members share this text, so the status alone does not tell which of them
    // failed to parse.
    const char* notJson = "JsonFromMemory(Data_JS) FALSE";
    const char* descripFormat = "Descrip.js format error.";
    const char* versionFormat = "Version.js format error.";
    const std::vector<Package> cases = {
        { "valid", valid, ok },
        { "no Lang.js and no Icon.png", Without(Without(valid, "Lang.js"), "Icon.png"), ok },
        { "no Descrip.js", Without(valid, "Descrip.js"), descripMissing },
        { "empty Descrip.js", With(valid, "Descrip.js", ""), descripMissing },
        { "member name in another case", Without(With(valid, "descrip.js", kDescrip), "Descrip.js"), descripMissing },
        { "Descrip.js not JSON", With(valid, "Descrip.js", "{\"PluginName\": "), notJson },
        { "Descrip.js an array", With(valid, "Descrip.js", "[]"), descripFormat },
        { "no PluginName", With(valid, "Descrip.js", R"({"FuncItems": []})"), descripFormat },
        { "no FuncItems", With(valid, "Descrip.js", R"({"PluginName": "T"})"), descripFormat },
        { "FuncItems an object", With(valid, "Descrip.js", R"({"PluginName": "T", "FuncItems": {}})"), descripFormat },
        { "PluginName an array", With(valid, "Descrip.js", R"({"PluginName": ["T"], "FuncItems": []})"), descripFormat },
        { "function not an object", With(valid, "Descrip.js", R"({"PluginName": "T", "FuncItems": [1]})"), descripFormat },
        { "FuncName an object",
          With(valid, "Descrip.js", R"({"PluginName": "T", "FuncItems": [{"FuncName": {}, "cmd": "c"}]})"), descripFormat },
        { "no Version.js", Without(valid, "Version.js"), versionMissing },
        { "Version.js not JSON", With(valid, "Version.js", "nope"), notJson },
        { "no PluginID", With(valid, "Version.js", R"({"PluginName": "T"})"), versionFormat },
        { "no PluginName in Version.js", With(valid, "Version.js", R"({"PluginID": "X"})"), versionFormat },
        { "Version.js a text", With(valid, "Version.js", R"("X")"), versionFormat },
        { "PluginID an object", With(valid, "Version.js", R"({"PluginID": {}, "PluginName": "T"})"), versionFormat },
        { "Summary an array", With(valid, "Version.js", R"({"PluginID": "X", "PluginName": "T", "Summary": []})"),
          versionFormat },
        { "Lang.js not JSON", With(valid, "Lang.js", "{\"Tool\": "), ok },
        { "Lang.js an array", With(valid, "Lang.js", "[1, 2]"), ok },
    };
    for (const Package& c : cases) {
        const QString path = m_bundle.TabletRes() + "/desc.rs";
        // Every row overwrites the same desc.rs, so the path stays constant and only the content
        // differs.
        ASSERT_TRUE(m_bundle.WriteRes("desc.rs", Zip(c.members)));
        // A new record for each row keeps a DescPath set by an earlier success from reaching the
        // check of a later failure.
        PluginMng::sPluginInfo info;
        EXPECT_EQ(ZPluginMng::GetDescripFromZip(path, info), QString::fromLatin1(c.status)) << c.note;
        // DescPath is filled on success only; after any failure it must still be empty.
        EXPECT_EQ(info.DescPath, QString::fromLatin1(c.status) == "SUCCESS" ? path : QString()) << c.note;
    }

    PluginMng::sPluginInfo info;
    // The bytes start with a zip signature but no archive follows, so the failure has to come from
    // reading the content, not from a missing file.
    ASSERT_TRUE(m_bundle.WriteRes("broken.rs", "PK\x03\x04 not really an archive"));
    // A broken archive and an absent file both report Descrip.js as missing, because that member
    // is the first one asked for.
    EXPECT_EQ(ZPluginMng::GetDescripFromZip(m_bundle.TabletRes() + "/broken.rs", info), descripMissing);
    EXPECT_EQ(ZPluginMng::GetDescripFromZip(m_bundle.TabletRes() + "/none.rs", info), descripMissing);
}

TEST_F(PluginPackage, RecordFromAValidPackage)
{
    ASSERT_TRUE(m_bundle.WriteRes("desc.rs", Zip(Valid())));
    PluginMng::sPluginInfo info;
    // A leftover entry shows whether the list is replaced: appending the two functions of the
    // package would give a size of 3 instead of 2.
    info.FuncItems.push_back({ "stale", "stale" });
    ASSERT_EQ(ZPluginMng::GetDescripFromZip(m_bundle.TabletRes() + "/desc.rs", info), "SUCCESS");
    // The two names come from different members: "Tool" is the PluginName of Descrip.js, and "Tool
    // V" further down is the one of Version.js.
    EXPECT_EQ(info.PluginName, QStringLiteral("Tool"));
    ASSERT_EQ(info.FuncItems.size(), 2u);
    EXPECT_EQ(info.FuncItems[1].FuncName, QStringLiteral("Erase"));
    EXPECT_EQ(info.FuncItems[1].cmd, QStringLiteral("erase"));
    EXPECT_EQ(info.VersionInfo.PluginID, QStringLiteral("TOOL000000000001"));
    EXPECT_EQ(info.VersionInfo.PluginName, QStringLiteral("Tool V"));
    EXPECT_EQ(info.VersionInfo.Summary, QStringLiteral("S"));
    EXPECT_EQ(info.VersionInfo.Version, QStringLiteral("1.2.3.4"));
    EXPECT_TRUE(info.LangTable.isObject());
}

TEST_F(PluginPackage, MembersReadAsText)
{
    // The description starts with a UTF-8 byte order mark and ends with one zero byte, and both
    // must be tolerated. The zero is added as a QByteArray of length 1, since a plain C string
    // would end before it.
    const Members members = With(With(Valid(), "Descrip.js",
                                      "\xEF\xBB\xBF" R"({"PluginName": 7, "FuncItems": [{"FuncName": "F"}, {"cmd": true}]})"
                                      + QByteArray(1, '\0')),
                                 "Version.js", R"({"PluginID": 12, "PluginName": null})");
    ASSERT_TRUE(m_bundle.WriteRes("desc.rs", Zip(members)));
    PluginMng::sPluginInfo info;
    ASSERT_EQ(ZPluginMng::GetDescripFromZip(m_bundle.TabletRes() + "/desc.rs", info), "SUCCESS");
    // Scalars are turned into text: the number 7 becomes "7", true becomes "true" and 12 becomes
    // "12". Arrays and objects in such places are format errors instead, as the status table
    // shows.
    EXPECT_EQ(info.PluginName, QStringLiteral("7"));
    ASSERT_EQ(info.FuncItems.size(), 2u);
    // A missing member and a null one both read as empty text. Comparing with QString() accepts
    // null and empty strings alike.
    EXPECT_EQ(info.FuncItems[0].cmd, QString());
    EXPECT_EQ(info.FuncItems[1].FuncName, QString());
    EXPECT_EQ(info.FuncItems[1].cmd, QStringLiteral("true"));
    EXPECT_EQ(info.VersionInfo.PluginID, QStringLiteral("12"));
    EXPECT_EQ(info.VersionInfo.PluginName, QString());
    EXPECT_EQ(info.VersionInfo.Summary, QString());

    // Text after the zero byte is a damaged description, not one to read up to it.
    ASSERT_TRUE(m_bundle.WriteRes("desc.rs", Zip(With(Valid(), "Descrip.js",
                                                      R"({"PluginName": "T", "FuncItems": []})" + QByteArray(1, '\0')
                                                          + "trailing garbage"))));
    EXPECT_EQ(ZPluginMng::GetDescripFromZip(m_bundle.TabletRes() + "/desc.rs", info),
              QStringLiteral("JsonFromMemory(Data_JS) FALSE"));

    // An empty function list is a plugin without functions.
    ASSERT_TRUE(m_bundle.WriteRes("desc.rs", Zip(With(Valid(), "Descrip.js", R"({"PluginName": "T", "FuncItems": []})"))));
    ASSERT_EQ(ZPluginMng::GetDescripFromZip(m_bundle.TabletRes() + "/desc.rs", info), "SUCCESS");
    // The first read put two functions into this same record, so an empty list in the package must
    // also clear what was there.
    EXPECT_TRUE(info.FuncItems.empty());
}

// A lookup goes from the text to its object in LangTable and from there to the language. Whenever
// a step finds nothing usable, the text itself is returned, so a caller gets something to show.
TEST_F(PluginPackage, Translations)
{
    PluginMng::sPluginInfo info;
    // Besides a proper entry, the table holds an array and a number as translations, and a string
    // and a null where an object of languages belongs.
    Json::Reader().parse(R"({"Tool": {"CN": "工具", "Odd": [1], "Num": 3}, "Bad": "x", "Draw": null})", info.LangTable);
    const struct {
        const char* text;
        const char* lang;
        const char* expected;
    } cases[] = {
        { "Tool", "CN", "工具" },
        { "Tool", "English", "Tool" },   // no entry for the language
        { "Tool", "cn", "Tool" },        // keys match exactly
        { "Other", "CN", "Other" },      // no entry for the text
        { "Tool", "Odd", "Tool" },       // an entry that is no text
        { "Tool", "Num", "3" },
        { "Bad", "CN", "Bad" },          // entries that are no objects
        { "Draw", "CN", "Draw" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(info.TextToCurLangText(QString::fromUtf8(c.text), QString::fromUtf8(c.lang)),
                  QString::fromUtf8(c.expected)) << c.text << "/" << c.lang;
    // A package whose Lang.js is an array still loads, so the lookup can meet a table that is no
    // object. jsoncpp refuses a string key on an array, which means the type must be checked
    // before indexing.
    info.LangTable = Json::Value(Json::arrayValue);
    EXPECT_EQ(info.TextToCurLangText(QStringLiteral("Tool"), QStringLiteral("CN")), QStringLiteral("Tool"));
    // A null value is the state of a table that was never filled.
    info.LangTable = Json::Value();
    EXPECT_EQ(info.TextToCurLangText(QStringLiteral("Tool"), QStringLiteral("CN")), QStringLiteral("Tool"));
}

} // namespace
