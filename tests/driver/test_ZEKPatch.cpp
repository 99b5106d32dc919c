// A document made from the one in force for a text changed in a few places:
// it reads as the document of the whole new text, shares the entries that
// did not change, and is never made when what changed does not read whole.
#include "driver/cfg/ZEKPatch.h"

#include "common/base/ZJsonWrite.h"
#include "common/files/ZUserFile.h"
#include "common/text/ZStrCoding.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>

using namespace Drv;

namespace {

// Seven entries, five in DEV and two in OTHER. Two.app and two.app differ only in case, which puts
// lookups by name to the test. The tests find their places by exact bytes, so spacing and line
// breaks count, and a piece such as "EKFunc": 3 must stay unique.
const char* const kBefore = R"({
  "DEV": {
    "KeyCfgGroupNum": 0,
    "Apps": [
      {"AppPath": "/A/One.app", "HKeys": {"key0": {"EKFunc": 1}}},
      {"AppPath": "/A/Two.app", "HKeys": {"key0": {"EKFunc": 2}}},
      {"AppPath": "/A/Three.app", "HKeys": {"key0": {"EKFunc": 3}}},
      {"AppPath": "/A/two.app", "HKeys": {"key0": {"EKFunc": 4}}},
      {"AppPath": "/A/Five.app", "HKeys": {"key0": {"EKFunc": 5}}}
    ],
    "Bottom": 1.0, "Ctr0X": 0, "Ctr0Y": 0, "DormantTime": 0,
    "HKeys": {"key0": {"EKFunc": 9}}
  },
  "OTHER": {"Apps": [{"AppPath": "/B/Six.app"}, {"AppPath": "/B/Seven.app"}], "ScreenNum": 1}
})";

// `text` with `from` replaced by `to` (which must be there once).
QByteArray Changed(const char* from, const char* to, QByteArray text = kBefore)
{
    // QByteArray::replace changes every occurrence, so a second match would quietly edit two
    // places. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_EQ(text.count(from), 1) << from;
    return text.replace(from, to);
}

// An entry's key changed, and `from` replaced by `to` elsewhere.
QByteArray AndAnEntry(const char* from, const char* to)
{
    // The inner call runs first, so `from` is looked for in the text that already holds 33. The
    // result differs from kBefore in two separate places, with unchanged bytes between them.
    return Changed(from, to, Changed(R"("EKFunc": 3)", R"("EKFunc": 33)"));
}

Json::Value Parsed(const QByteArray& text)
{
    Json::Value v;
    // A text that does not parse marks the test as failed, but the caller still gets `v` and goes
    // on.
    EXPECT_TRUE(ZStrCoding::ParseJsonFile(text.constData(), text.constData() + text.size(), v)) << text.data();
    return v;
}

// The text as the one writer writes it, as the application saves it.
QByteArray Compact(const QByteArray& text) { return QByteArray::fromStdString(ZJson::CompactText(Parsed(text))); }

// As a load reads it whole.
std::shared_ptr<ZEKDocument> DocumentOf(const QByteArray& text)
{
    ZUserFile::sRead read = ZUserFile::Judge(text);
    EXPECT_EQ(read.state, ZUserFile::State::Whole) << text.data();
    // The value is moved out of `read`, so the state has to be checked before this and
    // `read.value` is not used again.
    auto doc = std::make_shared<ZEKDocument>(std::move(read.value));
    // Patch needs the text a document was made from to find what changed. A document without it is
    // refused, as `unknown` is in a later test.
    doc->source = text;
    return doc;
}

// The entries of both documents held by the same value.
int Shared(const ZEKDocument& a, const ZEKDocument& b)
{
    // Entries are matched by address and not by content: an entry read again with equal content
    // counts as not shared. Both documents are alive during the call, so no address can have been
    // reused.
    std::set<const Json::Value*> of;
    for (const auto& dev : a.AllApps())
        for (const auto& e : dev.second->entries)
            of.insert(e.get());
    int shared = 0;
    // Counts the entries of `b`, so an entry that only `a` still has adds nothing. With One.app
    // removed, One is gone and Two is read again, which leaves 5 of 7.
    for (const auto& dev : b.AllApps())
        for (const auto& e : dev.second->entries)
            shared += int(of.count(e.get()));
    return shared;
}

} // namespace

TEST(DocumentPatch, AFewChangesReadAsTheWholeTextAndShareTheEntriesThatStay)
{
    const struct {
        const char* name;
        QByteArray after;
        // When One.app moves from the front of DEV to its end, the changed bytes span all five
        // entries there, so only the two of OTHER stay shared. Moving Two.app behind two.app
        // touches three entries and leaves 4.
        int shared;   // of the 7 entries (those of the children the changed bytes touch are read again)
    } rows[] = {
        {"nothing changed", kBefore, 7},
        {"a member of an entry", Changed(R"("EKFunc": 3)", R"("EKFunc": 33)"), 6},
        {"an entry's path", Changed("/A/Five.app", "/A/Eight.app"), 6},
        {"two entries moved",
         Changed(R"({"AppPath": "/A/Two.app", "HKeys": {"key0": {"EKFunc": 2}}},
      {"AppPath": "/A/Three.app", "HKeys": {"key0": {"EKFunc": 3}}},)",
                 R"({"AppPath": "/A/Three.app", "HKeys": {"key0": {"EKFunc": 3}}},
      {"AppPath": "/A/Two.app", "HKeys": {"key0": {"EKFunc": 2}}},)"), 5},
        {"the first entry of a name moved behind its twin",
         Changed(R"({"AppPath": "/A/Two.app", "HKeys": {"key0": {"EKFunc": 2}}},)", "")
             .replace(R"({"AppPath": "/A/two.app", "HKeys": {"key0": {"EKFunc": 4}}},)",
                      R"({"AppPath": "/A/two.app", "HKeys": {"key0": {"EKFunc": 4}}},
      {"AppPath": "/A/Two.app", "HKeys": {"key0": {"EKFunc": 2}}},)"), 4},
        {"an entry added last", Changed(R"({"AppPath": "/A/Five.app", "HKeys": {"key0": {"EKFunc": 5}}})",
                                        R"({"AppPath": "/A/Five.app", "HKeys": {"key0": {"EKFunc": 5}}},
      {"AppPath": "/A/New.app"})"), 6},
        // Read again from where the bytes first differ: in entry 1.
        {"the first entry removed", Changed(R"({"AppPath": "/A/One.app", "HKeys": {"key0": {"EKFunc": 1}}},)", ""),
         5},
        {"every entry removed", Changed(R"([{"AppPath": "/B/Six.app"}, {"AppPath": "/B/Seven.app"}])", "[]"), 5},
        {"members after the entries changed and added",
         Changed(R"("Ctr0X": 0, "Ctr0Y": 0,)", R"("Ctr0X": 327, "Ctr0Y": 327, "DPens": {"PenID_0": {}},)"), 7},
        {"a member before the entries", Changed(R"("KeyCfgGroupNum": 0)", R"("KeyCfgGroupNum": 1)"), 7},
        {"a device's entries member removed",
         Changed(R"("Apps": [{"AppPath": "/B/Six.app"}, {"AppPath": "/B/Seven.app"}], )", ""), 5},
        {"a device added", Changed(R"("OTHER": {)", R"("NEW": {"Apps": [{"AppPath": "/C/Nine.app"}]}, "OTHER": {)"),
         5},
        {"an entry and members after the entries",
         AndAnEntry(R"("Ctr0X": 0, "Ctr0Y": 0,)", R"("Ctr0X": 327, "Ctr0Y": 327, "DPens": {"PenID_0": {}},)"), 6},
        {"an entry and a member before the entries", AndAnEntry(R"("KeyCfgGroupNum": 0)", R"("KeyCfgGroupNum": 1)"),
         6},
        {"an entry and a member removed", AndAnEntry(R"("DormantTime": 0,)", ""), 6},
        {"an entry moved, a member added",
         Changed(R"("Bottom": 1.0,)", R"("Bottom": 1.0, "Brightness": 3,)",
                 Changed(R"({"AppPath": "/A/One.app", "HKeys": {"key0": {"EKFunc": 1}}},)", "")
                     .replace(R"({"AppPath": "/A/Five.app", "HKeys": {"key0": {"EKFunc": 5}}})",
                              R"({"AppPath": "/A/Five.app", "HKeys": {"key0": {"EKFunc": 5}}},
      {"AppPath": "/A/One.app", "HKeys": {"key0": {"EKFunc": 1}}})")), 2},
    };
    // Both texts as the application saves them.
    const std::shared_ptr<ZEKDocument> now = DocumentOf(Compact(kBefore));
    // Each row is patched from the same `now`, so a patch that altered the old document would also
    // upset the rows after it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows are edited in the spaced text and then written by the same writer as the old
        // one, so the two texts differ by content and not by layout.
        const QByteArray after = Compact(row.after);
        const std::shared_ptr<ZEKDocument> patched = Patch(*now, after);
        // An ASSERT, since the lines below dereference the result. It ends the whole test, so
        // later rows do not run after a failure here.
        ASSERT_TRUE(patched);
        EXPECT_EQ(patched->Whole(), Parsed(after));
        // Equal content alone would also pass if Patch read everything again; the count shows that
        // the untouched entries were really taken over.
        EXPECT_EQ(Shared(*now, *patched), row.shared);
        // Looked up by application as in a document read whole.
        const auto whole = DocumentOf(after);
        // Not each device or application is in each row: NEW comes with one row only, and /X.app
        // is in none. /A/TWO.app is a spelling that no entry has.
        for (const char* dev : {"DEV", "OTHER", "NEW"}) {
            for (const char* app : {"/A/One.app", "/A/Two.app", "/A/TWO.app", "/A/Three.app", "/A/Eight.app",
                                    "/A/New.app", "/B/Seven.app", "/C/Nine.app", "/X.app"}) {
                const Json::Value* a = patched->AppNode(dev, app);
                const Json::Value* b = whole->AppNode(dev, app);
                // The two nodes belong to different documents, so their addresses cannot be
                // compared. Both must be null or neither, and this has to hold before `*b` is read
                // below.
                ASSERT_EQ(a == nullptr, b == nullptr) << dev << " " << app;
                if (a) {
                    EXPECT_EQ(*a, *b) << dev << " " << app;
                }
            }
        }
        EXPECT_EQ(patched->GroupOf("DEV"), whole->GroupOf("DEV"));
    }
    // The document the old one made stays as it was.
    EXPECT_EQ(now->Whole(), Parsed(kBefore));
}

// Texts that differ from the store's saves, where the whole read and a read
// of what changed may part: a patch gives the whole read's document, or none.
TEST(DocumentPatch, HandEditsReadAsTheWholeReadOrAreReadWhole)
{
    // The edits below go into this text byte by byte and are not written anew, so added blanks,
    // comments and line ends reach Patch as they stand.
    const QByteArray compact = Compact(kBefore);
    const auto edit = [&compact](const char* from, const char* to) {
        QByteArray text = compact;
        EXPECT_EQ(text.count(from), 1) << from;
        return text.replace(from, to);
    };
    // Ctr0Z is a member only if the lone CR ends the comment. A reader that waited for a line feed
    // would swallow it and whatever follows up to one.
    const QByteArray crComment = edit(R"("Ctr0X":0,)", "\"Ctr0X\":0,// c\r\"Ctr0Z\":0,");
    // The outermost array of Deep is 2 levels from the root, through DEV, so the innermost of the
    // 997 is at 998. A value put into it is at 999. The temporary string lives until the call of
    // `edit` returns, so its c_str() stays valid.
    const QByteArray deep = edit(R"("DormantTime":0)", (R"("DormantTime":0,"Deep":)" + std::string(997, '[')
                                                         + std::string(997, ']')).c_str());
    // The innermost pair is the only "[]" in the text. With [[1]] in its place the new inner array
    // is at level 999 and the 1 at level 1000, one more than in the row that is patched.
    const QByteArray deeper = QByteArray(deep).replace("[]", "[[1]]");
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;
        // In the moved brace rows the braces still balance and the same bytes are there, but
        // member n goes from inside a to beside it. Reading only the changed stretch could miss
        // that, so no document is expected.
        bool patched;   // else the whole read
    } rows[] = {
        {"a comment in an entry", compact, edit(R"({"AppPath":"/A/One.app",)", R"({"AppPath":/* one */"/A/One.app",)"),
         false},
        {"a value after a comment ended by a lone CR", crComment, QByteArray(crComment).replace("\"DormantTime\":0", "\"DormantTime\":5"),
         true},
        {"a comment ended by a lone CR before a member", compact, edit(R"("DormantTime":0)", "// c\r\"DormantTime\":0"),
         false},
        {"a comment ended by a lone CR, and an entry", crComment,
         QByteArray(crComment).replace("\"EKFunc\":3", "\"EKFunc\":33").replace("\"DormantTime\":0", "\"DormantTime\":5"),
         false},
        {"a brace moved one member out", Compact(R"({"a":{"m":{"x":1},"n":{"y":2}}})"),
         R"({"a":{"m":{"x":1}},"n":{"y":2}})", false},
        {"a bracket moved out, a device opened after it", compact,
         edit(R"({"AppPath":"/A/Five.app","HKeys":{"key0":{"EKFunc":5}}}],)",
              R"({"AppPath":"/A/Five.app","HKeys":{"key0":{"EKFunc":5}}},{"AppPath":"/A/Six.app"}]},"NEW":{"Apps":[],)"),
         false},
        {"a name given twice across a moved brace", Compact(R"({"a":{"m":{"x":1},"n":2},"n":5})"),
         R"({"a":{"m":{"x":1}},"n":2,"n":5})", false},
        {"an array left holding a comment", compact,
         edit(R"([{"AppPath":"/B/Six.app"},{"AppPath":"/B/Seven.app"}])", "[ // c\n]"), false},
        {"an array emptied beside a comment", edit(R"([{"AppPath":"/B/Six.app"})", R"([ // c
{"AppPath":"/B/Six.app"})"),
         edit(R"([{"AppPath":"/B/Six.app"},{"AppPath":"/B/Seven.app"}])", "[ // c\n]"), false},
        {"a value 999 levels from the root", deep, QByteArray(deep).replace("[]", "[1]"), true},
        {"a value 1000 levels from the root", deep, deeper, false},
        {"a value after a byte-order mark", "\xEF\xBB\xBF" + compact,
         "\xEF\xBB\xBF" + edit(R"("DormantTime":0)", R"("DormantTime":5)"), true},
        {"the byte-order mark added", compact, "\xEF\xBB\xBF" + compact, false},
        {"blanks around a value", compact, edit(R"("DormantTime":0)", R"("DormantTime": 5 )"), false},
        {"CR LF between members", compact, edit(R"("DormantTime":0,)", "\"DormantTime\":0,\r\n"), false},
        {"a number the writer writes otherwise", compact, edit(R"("DormantTime":0)", R"("DormantTime":5.50)"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The whole read is the measure for a patched row. For a row that is not patched its state
        // is not checked: such a text may read whole or not.
        const ZUserFile::sRead whole = ZUserFile::Judge(row.after);
        const std::shared_ptr<ZEKDocument> now = DocumentOf(row.before);
        const std::shared_ptr<ZEKDocument> patched = Patch(*now, row.after);
        // Checked in both directions: a refusal where a patch is expected fails as well, so the
        // rows also hold how far Patch must manage by itself.
        EXPECT_EQ(bool(patched), row.patched);
        if (patched) {
            ASSERT_EQ(whole.state, ZUserFile::State::Whole);
            EXPECT_EQ(patched->Whole(), whole.value);
        }
    }
}

TEST(DocumentPatch, NoDocumentIsMadeWhenWhatChangedDoesNotReadWhole)
{
    const struct {
        const char* name;
        // Some damage shows only against what did not change: the added "Bottom": 2 is good by
        // itself, but DEV still has its Bottom of 1.0. The rows made with AndAnEntry put a good
        // entry change beside the damage, and no document may come from the good part alone.
        QByteArray after;
    } rows[] = {
        {"a number with a leading zero", Changed(R"("EKFunc": 3)", R"("EKFunc": 03)")},
        {"a name an untouched member has", Changed(R"("Ctr0X": 0,)", R"("Ctr0X": 0, "Bottom": 2,)")},
        {"a name twice in the change", Changed(R"("Ctr0X": 0,)", R"("Ctr0X": 0, "Ctr0X": 1,)")},
        {"an entry cut short", Changed(R"({"AppPath": "/A/Two.app", )", R"({"AppPath": "/A/Two.app" )")},
        {"a comma left behind the last entry",
         Changed(R"(, {"AppPath": "/B/Seven.app"}])", R"(, ])")},
        {"two commas", Changed(R"("Ctr0X": 0,)", R"("Ctr0X": 0,,)")},
        {"a zero byte", Changed(R"("/A/Three.app")", "\"/A/Th\0ree.app\"")},
        {"bytes that are no UTF-8", Changed(R"("/A/Three.app")", "\"/A/Th\xff" "ree.app\"")},
        {"a lone surrogate escape", Changed(R"("/A/Three.app")", R"("/A/Th\ud800ree.app")")},
        {"an open comment", Changed(R"("Ctr0X": 0,)", R"("Ctr0X": 0, /* )")},
        {"a line comment over a brace", Changed(R"({"AppPath": "/B/Seven.app"})", R"({"AppPath": "/B/Seven.app"} // )")},
        {"an entry and a number with a leading zero", AndAnEntry(R"("Ctr0X": 0,)", R"("Ctr0X": 00,)")},
        {"an entry and a comma missing", AndAnEntry(R"("Ctr0X": 0,)", R"("Ctr0X": 0)")},
        {"an entry and a name the device has", AndAnEntry(R"("Ctr0X": 0,)", R"("Ctr0X": 0, "Bottom": 2,)")},
        {"an entry and a zero byte in a comment", AndAnEntry(R"("Ctr0X": 0,)", "\"Ctr0X\": 0, /* \0 */")},
        {"an entry and an open comment", AndAnEntry(R"("HKeys": {"key0": {"EKFunc": 9}})", R"(/* "HKeys": {})")},
        {"a damaged entry and a member", AndAnEntry(R"("EKFunc": 2)", R"("EKFunc": 02)")
                                              .replace(R"("Ctr0X": 0,)", R"("Ctr0X": 1,)")},
        {"an entry and a comma behind the last entry",
         AndAnEntry(R"({"AppPath": "/A/Five.app", "HKeys": {"key0": {"EKFunc": 5}}})",
                    R"({"AppPath": "/A/Five.app", "HKeys": {"key0": {"EKFunc": 5}}},)")
             .replace(R"("Ctr0X": 0,)", R"("Ctr0X": 1,)")},
        {"an entry and the entries' bracket gone",
         AndAnEntry(R"({"AppPath": "/A/Five.app", "HKeys": {"key0": {"EKFunc": 5}}}
    ],)", R"({"AppPath": "/A/Five.app", "HKeys": {"key0": {"EKFunc": 5}}},)")},
        {"text after the root", QByteArray(kBefore) + "x"},
        {"the root cut short", QByteArray(kBefore).left(100)},
        {"another root", Changed("{\n  \"DEV\"", "[\n  \"DEV\"")},
    };
    // Made from kBefore as written, because the rows are edits of those same bytes; against the
    // compact text every row would differ in its layout too.
    const std::shared_ptr<ZEKDocument> now = DocumentOf(kBefore);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(Patch(*now, row.after));
    }
}

TEST(DocumentPatch, OnlyADocumentOfItsOwnTextWithoutWritersChangesIsPatched)
{
    const QByteArray after = Compact(Changed(R"("EKFunc": 3)", R"("EKFunc": 33)"));
    // Holds the same content as `now` below but has no source text, so there is nothing to compare
    // `after` with.
    ZEKDocument unknown(Parsed(kBefore));
    EXPECT_FALSE(Patch(unknown, after));
    const std::shared_ptr<ZEKDocument> now = DocumentOf(Compact(kBefore));
    ZEKDocument stepped(*now);
    // The content now departs from the text the copy was made from. A patch worked out from that
    // text would not account for this change.
    stepped.SetDisplay("DEV", 1);
    EXPECT_FALSE(Patch(stepped, after));
    // Shows that the refusals above came from the documents and not from `after`, and that the
    // change to the copy did not reach `now`.
    EXPECT_TRUE(Patch(*now, after));
}

// Small edits anywhere, one or two at a time: whatever a patch makes is
// what the common rule reads whole from the same text, and a text it does
// not read whole is never patched.
TEST(DocumentPatch, EveryPatchOfAnEditedTextIsTheWholeReadOfIt)
{
    // Mostly bytes that mean something in JSON: brackets, quotes, parts of numbers, escapes and
    // comments. The last, 0xC3, begins a two-byte UTF-8 character and is invalid without its
    // second byte.
    static const char kBytes[] = "{}[],:\"0 9-.e\\/*\nax\0\xc3";
    // The length is given because the list holds a zero byte, at which a plain C string would end.
    // Taking 1 off drops only the terminator: 22 bytes in the array, 21 to pick from.
    const QByteArray bytes(kBytes, int(sizeof kBytes) - 1);
    // As written, and after a byte-order mark with comments.
    const QByteArray starts[] = {
        Compact(kBefore),
        "\xEF\xBB\xBF" + Compact(kBefore),
        "\xEF\xBB\xBF" + Changed(R"("Bottom": 1.0,)", "// the area\r    \"Bottom\": 1.0, /* mapped */"),
    };
    // A fixed seed, so a failure comes back on the next run. The standard fixes the numbers of
    // mt19937 but not those of uniform_int_distribution, so another standard library may make
    // other edits.
    std::mt19937 random(20261217);
    // Gives 0 to n - 1 and needs n of at least 1. The text cannot run empty below, as two edits
    // take out at most 12 bytes.
    const auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    for (const QByteArray& start : starts) {
        const std::shared_ptr<ZEKDocument> now = DocumentOf(start);
        int patched = 0;
        for (int round = 0; round < 3000; ++round) {
            // Each round begins again from the start text, so edits do not pile up and a text is
            // never more than two edits away from the document's own.
            QByteArray text = start;
            for (int edits = 1 + pick(2); edits > 0; --edits) {
                const int at = pick(text.size());
                switch (pick(4)) {
                case 0: text.insert(at, bytes[pick(bytes.size())]); break;
                // A removal that reaches past the end is cut there by QByteArray, so this can also
                // shorten the root's end.
                case 1: text.remove(at, 1 + pick(6)); break;
                case 2: text[at] = bytes[pick(bytes.size())]; break;
                // Copies a run of up to 40 bytes from anywhere in the text, which can double
                // names, commas or closing brackets. `mid` makes its copy before the insert and
                // gives fewer bytes near the end.
                default: text.insert(at, text.mid(pick(text.size()), 1 + pick(40))); break;
                }
            }
            const std::shared_ptr<ZEKDocument> doc = Patch(*now, text);
            // A refusal is a right answer for any text here, so only the documents that are made
            // get compared.
            if (!doc)
                continue;
            ++patched;
            const ZUserFile::sRead read = ZUserFile::Judge(text);
            // The message goes through a std::string so that it shows the text beyond a zero byte.
            ASSERT_EQ(read.state, ZUserFile::State::Whole) << text.toStdString();
            ASSERT_EQ(doc->Whole(), read.value) << text.toStdString();
        }
        // Without this count a Patch that refused everything would pass. More than 100 of the 3000
        // rounds must give a document; the start with a line comment is left out of this demand.
        if (!start.contains("//")) {
            EXPECT_GT(patched, 100);
        }
    }
}
