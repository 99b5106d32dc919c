// Values found in a whole text without a tree of it, and members changed
// at the places found: the text changed reads as the tree read from the
// text and changed the same way, every other byte as it was.
#include "common/base/ZJsonEdit.h"
#include "common/base/ZJsonKeeps.h"
#include "common/base/ZJsonScan.h"
#include "common/text/ZStrCoding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ZJson::sSpan;
using ZJson::TextScan;

const QByteArray kBom("\xEF\xBB\xBF");

// A path of member names from the root; "#n" is element n of an array.
sSpan Find(const TextScan& scan, const std::vector<std::string>& path)
{
    sSpan at = scan.Root();
    for (const std::string& step : path) {
        if (step.size() > 1 && step[0] == '#') {
            const std::vector<sSpan> elements = scan.Elements(at);
            const size_t n = std::stoul(step.substr(1));
            at = n < elements.size() ? elements[n] : sSpan();
        } else {
            at = scan.Member(at, step);
        }
    }
    return at;
}

Json::Value Parsed(const QByteArray& text, int base)
{
    Json::Value v;
    std::string why;
    EXPECT_TRUE(ZStrCoding::ParseJsonFile(text.constData() + base, text.constData() + text.size(), v, &why))
        << why << "\n" << text.toStdString();
    return v;
}

// Texts that read whole, in the forms files come in: blanks and CRLF line
// ends, comments, escapes in names and strings, brackets and quotes in
// strings, members in another order, nesting.
const char* const kTexts[] = {
    R"({"a":{"b":1,"c":[1,{"d":"x"}]},"e":{}})",
    "{\r\n  \"a\" : {\r\n    \"b\" : 1,\r\n    \"c\" : [ 1, { \"d\" : \"x\" } ]\r\n  },\r\n  \"e\" : { }\r\n}\r\n",
    R"({ // the first
      "z": "}]{[\"\\", /* "a": {"b": 2} */ "a": {"b": 1, "c": [1, {"d": "x"}] // a // b
      }, "e": {/* empty */}})",
    R"({"\u0061x": 5, "a": {"\u0062": 1, "c": [1, {"d": "x"}]}, "e": {}, "f\"": {"b": 3}})",
    R"({"a": {"c": [1, {"d": "x"}], "bb": 2, "b": 1}, "e": {}, "tail": [[], {}, "]", 1e5, -0.5, true, null]})",
};

} // namespace

TEST(JsonScan, FindsEveryValueWhereTheTreeHasIt)
{
    for (const char* t : kTexts) {
        for (const bool bom : {false, true}) {
            const QByteArray text = (bom ? kBom : QByteArray()) + t;
            SCOPED_TRACE(text.toStdString());
            const TextScan scan(text, bom ? 3 : 0);
            const Json::Value tree = Parsed(text, bom ? 3 : 0);
            const struct {
                std::vector<std::string> path;
                Json::Value value;   // null: none
            } finds[] = {
                {{"a", "b"}, 1},
                {{"a", "c", "#1", "d"}, "x"},
                {{"a", "c", "#0"}, 1},
                {{"a", "c", "#2"}, Json::Value()},
                {{"a", "x"}, Json::Value()},
                {{"a", "b", "c"}, Json::Value()},   // in no object
                {{"b"}, Json::Value()},             // only deeper
                {{"d"}, Json::Value()},
                {{"e"}, Json::Value(Json::objectValue)},
            };
            for (const auto& f : finds) {
                const sSpan at = Find(scan, f.path);
                EXPECT_EQ(at.Valid(), !f.value.isNull()) << f.path.back();
                EXPECT_EQ(scan.Read(at), f.value) << f.path.back();
            }
            EXPECT_TRUE(scan.Empty(Find(scan, {"e"})));
            EXPECT_FALSE(scan.Empty(Find(scan, {"a"})));
            EXPECT_EQ(scan.Elements(Find(scan, {"a", "c"})).size(), 2u);
            EXPECT_EQ(scan.Read(scan.Root()), tree);
            // A name with an escape is found by what it reads as.
            if (tree.isMember("ax")) {
                EXPECT_EQ(scan.Read(scan.Member(scan.Root(), "ax")), 5);
                EXPECT_EQ(scan.Read(scan.Member(Find(scan, {"f\""}), "b")), 3);
            }
            std::string s;
            EXPECT_TRUE(scan.String(Find(scan, {"a", "c", "#1", "d"}), s));
            EXPECT_EQ(s, "x");
            EXPECT_FALSE(scan.String(Find(scan, {"a", "b"}), s));
        }
    }
}

// An object of many members (a device of many application entries) is
// gone through once, and finds the same members.
TEST(JsonScan, ALargeObjectFindsItsMembers)
{
    QByteArray text = "{\"Apps\": [";
    for (int i = 0; i < 2000; ++i)
        text += QByteArray(i ? "," : "") + "{\"AppPath\": \"/A/" + QByteArray::number(i) + ".app\", \"MKeys\": {}}";
    text += "], /* \"KeyGroup\": 0 */ \"KeyGroup\": {\"1\": {}}, \"\\u0053Keys\": 5, \"Z\": \"}\"}";
    const TextScan scan(text, 0);
    ASSERT_GT(scan.Root().limit, 1 << 16);
    EXPECT_EQ(scan.Read(Find(scan, {"KeyGroup", "1"})), Json::Value(Json::objectValue));
    EXPECT_EQ(scan.Read(Find(scan, {"SKeys"})), 5);
    EXPECT_EQ(scan.Read(Find(scan, {"Z"})), "}");
    EXPECT_EQ(scan.Read(Find(scan, {"Apps", "#1999", "AppPath"})), "/A/1999.app");
    EXPECT_FALSE(Find(scan, {"MKeys"}).Valid());
    EXPECT_FALSE(Find(scan, {"AppPath"}).Valid());
    ZJson::TextEdits edits;
    ASSERT_TRUE(edits.Set(scan, scan.Root(), "SKeys", 6));
    ASSERT_TRUE(edits.Set(scan, scan.Root(), "MKeys", 7));
    QByteArray out;
    ASSERT_TRUE(edits.Apply(text, 0, out));
    const Json::Value back = Parsed(out, 0);
    EXPECT_EQ(back["SKeys"], 6);
    EXPECT_EQ(back["MKeys"], 7);
    EXPECT_EQ(back["Apps"].size(), 2000u);
}

TEST(JsonScan, ATextCutShortOrNoObjectFindsNothingAndReadsNothingBeyondIt)
{
    const char* const texts[] = {"", "   ", "[1]", "1", R"({"a": {"b": 1)", R"({"a": "b)", R"({"a": /* x)",
                                 R"({"a" 1})", "\xEF\xBB\xBF{\"a\": 1}"};
    for (const char* t : texts) {
        const QByteArray text(t);
        SCOPED_TRACE(t);
        const TextScan scan(text, 0);
        EXPECT_FALSE(scan.Member(scan.Root(), "a").Valid());
        EXPECT_FALSE(scan.Member(scan.Member(scan.Root(), "a"), "b").Valid());
    }
}

// Members set at the places a scan found, in both forms of the places.
TEST(JsonScan, MembersChangedAtThePlacesFoundReadAsTheTreeChanged)
{
    for (const char* t : kTexts) {
        for (const bool bom : {false, true}) {
            const QByteArray text = (bom ? kBom : QByteArray()) + t;
            const int base = bom ? 3 : 0;
            SCOPED_TRACE(text.toStdString());
            const TextScan scan(text, base);
            Json::Value expected = Parsed(text, base);
            ZJson::TextEdits edits;
            // Replaced, added to an object with members and to an empty one,
            // an object replaced whole, one inside an array.
            ASSERT_TRUE(edits.Set(scan, Find(scan, {"a"}), "b", 7));
            expected["a"]["b"] = 7;
            ASSERT_TRUE(edits.Set(scan, Find(scan, {"a"}), "new", "v"));
            expected["a"]["new"] = "v";
            ASSERT_TRUE(edits.Set(scan, Find(scan, {"e"}), "n", Json::Value(Json::objectValue)));
            expected["e"]["n"] = Json::Value(Json::objectValue);
            ASSERT_TRUE(edits.Set(scan, Find(scan, {"a", "c", "#1"}), "d", Json::Value(Json::arrayValue)));
            expected["a"]["c"][1]["d"] = Json::Value(Json::arrayValue);
            EXPECT_FALSE(edits.Set(scan, Find(scan, {"a", "b"}), "x", 1)) << "no object";
            QByteArray out;
            ASSERT_TRUE(edits.Apply(text, base, out));
            EXPECT_TRUE(out.startsWith(bom ? kBom : QByteArray("{")));
            std::string where;
            EXPECT_TRUE(ZJson::SameMeaning(Parsed(out, base), expected, &where)) << where << "\n" << out.toStdString();
            // Everything before the first place is as it was.
            EXPECT_EQ(out.left(Find(scan, {"a"}).start + 1), text.left(Find(scan, {"a"}).start + 1));
        }
    }
}
