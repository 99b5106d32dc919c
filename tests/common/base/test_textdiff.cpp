// Where a new text differs from an old one, and the run of children of the
// old text's values that holds the change: the new text is the old one with
// that run's bytes replaced by the new bytes found.
#include "common/base/ZTextDiff.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using ZJson::sChangedRun;
using ZJson::sSpan;
using ZJson::TextScan;

QByteArray Bytes(const QByteArray& text, sSpan s) { return text.mid(s.start, s.limit - s.start); }

} // namespace

TEST(TextDiff, FindsTheInnermostRunOfChildrenThatHoldsAChange)
{
    // Rows pin where a run begins and ends. A change that touches a child's edge takes that child
    // in: adding "b" to {"a":1} inserts after the 1, so child 0 is the run and its new bytes hold
    // both members. A change in a comment between two children touches neither, and the run takes
    // both. An empty object has no children, so its run is 0, 0 and the new bytes are all that now
    // stands between the braces.
    const struct {
        const char* name;
        const char* before;
        const char* after;
        int holders;          // 0: the change is not within the root's braces
        int first, count;     // of the innermost holder's children
        const char* run;      // its new bytes
    } rows[] = {
        {"a nested value", R"({"a":1,"b":{"c":2,"d":3}})", R"({"a":1,"b":{"c":2,"d":4}})", 2, 1, 1, R"("d":4)"},
        {"a member added", R"({"a":1})", R"({"a":1,"b":2})", 1, 0, 1, R"("a":1,"b":2)"},
        {"a member added first", R"({"b":1})", R"({"a":0,"b":1})", 1, 0, 1, R"("a":0,"b":1)"},
        {"the last member removed", R"({"a":1,"b":2})", R"({"a":1})", 1, 0, 2, R"("a":1)"},
        {"into an empty object", R"({"e":{}})", R"({"e":{"x":1}})", 2, 0, 0, R"("x":1)"},
        {"entries moved", R"({"A":[{"p":"x"},{"p":"y"},{"p":"z"}]})", R"({"A":[{"p":"y"},{"p":"x"},{"p":"z"}]})",
         2, 0, 2, R"({"p":"y"},{"p":"x"})"},
        {"an entry removed", R"({"A":[{"p":"x"},{"p":"y"},{"p":"z"}]})", R"({"A":[{"p":"x"},{"p":"z"}]})", 2, 1,
         2, R"({"p":"z"})"},
        {"brackets in strings", R"({"a":"]}","b":[1,2]})", R"({"a":"]}","b":[1,3]})", 2, 1, 1, "3"},
        {"a name changed", R"({"a":{"x":1,"y":2}})", R"({"a":{"x":1,"z":2}})", 2, 1, 1, R"("z":2)"},
        {"blanks between members", R"({"a":1, "b":2})", R"({"a":1,  "b":2})", 1, 1, 1, R"( "b":2)"},
        {"a comment", "{\"a\":1, /* x */ \"b\":2}", "{\"a\":1, /* y */ \"b\":2}", 1, 0, 2,
         "\"a\":1, /* y */ \"b\":2"},
        {"members after a large one", R"({"D":{"Apps":[{"AppPath":"/a"}],"Ctr0X":0,"Left":1}})",
         R"({"D":{"Apps":[{"AppPath":"/a"}],"Ctr0X":327,"DPens":{"x":1},"Left":1}})", 2, 1, 1,
         R"("Ctr0X":327,"DPens":{"x":1})"},
        {"after the root", R"({"a":1})", R"({"a":1} x)", 0, 0, 0, ""},
        {"the root's brace", R"({"a":1})", R"(["a":1})", 0, 0, 0, ""},
        {"no change", R"({"a":1})", R"({"a":1})", 0, 0, 0, ""},
    };
    for (const auto& row : rows) {
        for (const QByteArray& bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
            SCOPED_TRACE(std::string(row.name) + (bom.isEmpty() ? "" : ", after a byte-order mark"));
            const QByteArray before = bom + row.before;
            const QByteArray after = bom + row.after;
            // The equal beginning is measured first and the equal end only in what is left, as the
            // row "an entry removed" shows: the texts part at y against z, so the old side of the
            // change is y"},{"p":" and reaches from entry 1 into entry 2. That gives first 1,
            // count 2, though only one entry went.
            const ZJson::sTextChange change = ZJson::Differ(before, after);
            EXPECT_EQ(before.left(change.start), after.left(change.start));
            EXPECT_EQ(before.mid(change.oldLimit), after.mid(change.newLimit));
            // The mark is part of the compared texts, so offsets count it, and the scan has to
            // begin behind it to find the root.
            const TextScan scan(before, bom.size());
            const std::vector<ZJson::sHolder> holders = ZJson::Holders(scan, change);
            ASSERT_EQ(int(holders.size()), row.holders);
            if (holders.empty())
                continue;
            // Holders run from the root inwards, each strictly within the one before, so back() is
            // the innermost. The root has none above it, hence the start at 1.
            for (size_t i = 1; i < holders.size(); ++i) {
                EXPECT_LT(holders[i - 1].value.start, holders[i].value.start);
                EXPECT_GT(holders[i - 1].value.limit, holders[i].value.limit);
                // Its place among the children of the one above.
                const sSpan place = holders[i - 1].children.at(size_t(holders[i].place));
                // A member's span begins at its name, an element's at its value, so the starts may
                // differ while the ends agree. In the first row the child "b" spans bytes 7 to 24
                // and its object 11 to 24.
                EXPECT_LE(place.start, holders[i].value.start);
                EXPECT_EQ(place.limit, holders[i].value.limit);
            }
            const sChangedRun run = ZJson::Run(holders.back(), change);
            EXPECT_EQ(run.first, row.first);
            EXPECT_EQ(run.count, row.count);
            EXPECT_EQ(Bytes(after, run.after), QByteArray(row.run));
            // The rest of the new text is the old one's.
            EXPECT_EQ(before.left(run.before.start) + Bytes(after, run.after) + before.mid(run.before.limit), after);
            // Every holder's run holds the change too.
            for (const ZJson::sHolder& h : holders) {
                const sChangedRun outer = ZJson::Run(h, change);
                EXPECT_LE(outer.before.start, change.start);
                EXPECT_GE(outer.before.limit, change.oldLimit);
                EXPECT_LE(outer.first + outer.count, outer.children);
            }
        }
        // The same change in a value that a change before it moved.
        SCOPED_TRACE(std::string(row.name) + ", moved");
        // The value under v begins at byte 18 in the old text and at 23 in the new, so delta is 5.
        const QByteArray head[] = {R"({"pad": "a", "v": )", R"({"pad": "abcdef", "v": )"};
        const QByteArray before = head[0] + row.before + "}";
        const QByteArray after = head[1] + row.after + "}";
        const sSpan was{head[0].size(), before.size() - 1};
        const sSpan now{head[1].size(), after.size() - 1};
        // Only the two spans are compared. Compared whole, the texts would part within pad, and a
        // change in v would reach from there into v, with the root as its one holder.
        const ZJson::sTextChange change = ZJson::Differ(before, was, after, now);
        EXPECT_EQ(change.delta, now.start - was.start);
        EXPECT_EQ(before.mid(was.start, change.start - was.start), after.mid(now.start, change.start - was.start));
        EXPECT_EQ(before.mid(change.oldLimit, was.limit - change.oldLimit),
                  after.mid(change.newLimit, now.limit - change.newLimit));
        // The scan is a temporary, gone after this statement, so the holders must carry their
        // spans themselves. It reads the wrapped text, so the outer object is one holder more.
        const std::vector<ZJson::sHolder> holders = ZJson::Holders(TextScan(before, 0), change);
        if (row.holders == 0 || std::string(row.name) == "no change")
            continue;   // the value's own brackets changed: its holder is the root
        ASSERT_EQ(int(holders.size()), row.holders + 1);
        const sChangedRun run = ZJson::Run(holders.back(), change);
        EXPECT_EQ(run.first, row.first);
        EXPECT_EQ(run.count, row.count);
        EXPECT_EQ(Bytes(after, run.after), QByteArray(row.run));
        EXPECT_EQ(before.mid(was.start, run.before.start - was.start) + Bytes(after, run.after)
                      + before.mid(run.before.limit, was.limit - run.before.limit),
                  after.mid(now.start, now.limit - now.start));
    }
}

// The innermost object that holds every change: found where the change
// lies, its braces untouched, or not at all.
namespace {

// Most rows below spell out the whole later text, and the bytes outside the changed object are
// compared with this one. A change here has to be made in those rows too; only the last three take
// their text from it.
const char* const kChangeBefore =
    R"({"D":{"K":{"0":{"M":{"C":0}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}}]},"E":{}})";

// A step with an index of 0 or more is an array element, written #n; a negative index means a
// member, written by name. The top object has no steps and gives the empty string.
std::string PathOf(const ZJson::sChangedObject& changed)
{
    std::string path;
    for (const ZJson::sStep& step : changed.path)
        path += (path.empty() ? "" : "/") + (step.index >= 0 ? "#" + std::to_string(step.index) : step.name);
    return path;
}

} // namespace

// The result is an object in both texts, never an array. With both entries of Apps changed the
// answer is D, one level above the array; with M turned into 5 it is the object "0" around it, as
// M has no braces in the later text.
TEST(TextDiff, TheInnermostObjectThatHoldsEveryChange)
{
    const struct {
        const char* what;
        std::string after;
        bool found;
        const char* path;
        // Null where the object is most of the text: then only its path, its braces and the bytes
        // around it are checked.
        const char* object;   // in the later text
    } cases[] = {
        {"a number", R"({"D":{"K":{"0":{"M":{"C":1}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}}]},"E":{}})",
         true, "D/K/0/M", R"({"C":1})"},
        {"a number that grows", R"({"D":{"K":{"0":{"M":{"C":10}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}}]},"E":{}})",
         true, "D/K/0/M", R"({"C":10})"},
        {"a member's name", R"({"D":{"K":{"0":{"M":{"Cc":0}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}}]},"E":{}})",
         true, "D/K/0/M", R"({"Cc":0})"},
        {"a member added: a group made",
         R"({"D":{"K":{"0":{"M":{"C":0}},"1":{"M":{"C":2}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}}]},"E":{}})",
         true, "D/K", R"({"0":{"M":{"C":0}},"1":{"M":{"C":2}}})"},
        {"in an application entry", R"({"D":{"K":{"0":{"M":{"C":0}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":7}}]},"E":{}})",
         true, "D/Apps/#1/G", R"({"x":7})"},
        {"an object made a number: the object around it",
         R"({"D":{"K":{"0":{"M":5}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}}]},"E":{}})", true, "D/K/0",
         R"({"M":5})"},
        {"two entries: the device, not the array",
         R"({"D":{"K":{"0":{"M":{"C":0}}},"Apps":[{"P":"a","G":{"x":2}},{"P":"b","G":{"x":2}}]},"E":{}})", true, "D",
         nullptr},
        {"an entry added", R"({"D":{"K":{"0":{"M":{"C":0}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}},{}]},"E":{}})",
         true, "D", nullptr},
        {"two devices: the top", R"({"D":{"K":{"0":{"M":{"C":1}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}}]},"E":{"y":1}})",
         true, "", nullptr},
        {"a top member added", R"({"D":{"K":{"0":{"M":{"C":0}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}}]},"E":{},"F":1})",
         true, "", nullptr},
        {"equal", kChangeBefore, false, "", nullptr},
        {"text after the top object", std::string(kChangeBefore) + "{", false, "", nullptr},
        {"cut short", std::string(kChangeBefore).substr(0, 20), false, "", nullptr},
    };
    const QByteArray before(kChangeBefore);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray after = QByteArray::fromStdString(c.after);
        const ZJson::sChangedObject changed = ZJson::ChangedObject(before, 0, after);
        // Equal texts, bytes after the top object and a text cut short give no object; its path
        // and spans are not looked at then.
        ASSERT_EQ(changed.found, c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(PathOf(changed), c.path);
        const QByteArray was = before.mid(changed.before.start, changed.before.limit - changed.before.start);
        const QByteArray is = after.mid(changed.after.start, changed.after.limit - changed.after.start);
        if (c.object) {
            EXPECT_EQ(is.toStdString(), c.object);
        }
        // Every other byte is the earlier text's.
        EXPECT_EQ(before.left(changed.before.start), after.left(changed.after.start));
        // The limits differ by what the object grew: with C from 0 to 10 the later one is 1
        // higher, while the starts are equal.
        EXPECT_EQ(before.mid(changed.before.limit), after.mid(changed.after.limit));
        EXPECT_TRUE(was.startsWith('{') && was.endsWith('}') && is.startsWith('{') && is.endsWith('}'));
    }
}

// A byte-order mark and blanks, as a user's editor may leave them.
TEST(TextDiff, TheInnermostObjectAfterAByteOrderMarkAndAmongBlanks)
{
    const QByteArray before("\xEF\xBB\xBF { \"D\" : { \"M\" : {\"C\": 0} } , \"E\": 1 }\n");
    const QByteArray after("\xEF\xBB\xBF { \"D\" : { \"M\" : {\"C\": 12} } , \"E\": 1 }\n");
    // The 3 is the length of the mark. Spans still count from the first byte of the text: M's
    // object begins at 20 and ends at 28 in the earlier text, at 29 in the later.
    const ZJson::sChangedObject changed = ZJson::ChangedObject(before, 3, after);
    ASSERT_TRUE(changed.found);
    EXPECT_EQ(PathOf(changed), "D/M");
    EXPECT_EQ(after.mid(changed.after.start, changed.after.limit - changed.after.start), "{\"C\": 12}");
}

// Comments with every line end jsoncpp takes, before and in the changed
// object: the same object as in a text without them.
TEST(TextDiff, TheInnermostObjectAmongCommentsOfEveryLineEnd)
{
    // The lone \r is the case to watch: with no \n anywhere in that text, a scan that ended //
    // comments only at \n would take M and all that follows for comment.
    for (const char* comment : {"// c\n", "// c\r", "// c\r\n", "/* c\r */"}) {
        SCOPED_TRACE(comment);
        const std::string head = std::string(R"({"D":{"A":{"x":0},)") + comment + R"("M":{"C":)";
        const QByteArray before = QByteArray::fromStdString(head + R"(0},"N":{"y":1}},"E":1})");
        const QByteArray after = QByteArray::fromStdString(head + R"(12},"N":{"y":1}},"E":1})");
        const ZJson::sChangedObject changed = ZJson::ChangedObject(before, 0, after);
        ASSERT_TRUE(changed.found);
        EXPECT_EQ(PathOf(changed), "D/M");
        EXPECT_EQ(after.mid(changed.after.start, changed.after.limit - changed.after.start), R"({"C":12})");
    }
}
