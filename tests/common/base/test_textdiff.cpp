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
            const ZJson::sTextChange change = ZJson::Differ(before, after);
            EXPECT_EQ(before.left(change.start), after.left(change.start));
            EXPECT_EQ(before.mid(change.oldLimit), after.mid(change.newLimit));
            const TextScan scan(before, bom.size());
            const std::vector<ZJson::sHolder> holders = ZJson::Holders(scan, change);
            ASSERT_EQ(int(holders.size()), row.holders);
            if (holders.empty())
                continue;
            for (size_t i = 1; i < holders.size(); ++i) {
                EXPECT_LT(holders[i - 1].value.start, holders[i].value.start);
                EXPECT_GT(holders[i - 1].value.limit, holders[i].value.limit);
                // Its place among the children of the one above.
                const sSpan place = holders[i - 1].children.at(size_t(holders[i].place));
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
        const QByteArray head[] = {R"({"pad": "a", "v": )", R"({"pad": "abcdef", "v": )"};
        const QByteArray before = head[0] + row.before + "}";
        const QByteArray after = head[1] + row.after + "}";
        const sSpan was{head[0].size(), before.size() - 1};
        const sSpan now{head[1].size(), after.size() - 1};
        const ZJson::sTextChange change = ZJson::Differ(before, was, after, now);
        EXPECT_EQ(change.delta, now.start - was.start);
        EXPECT_EQ(before.mid(was.start, change.start - was.start), after.mid(now.start, change.start - was.start));
        EXPECT_EQ(before.mid(change.oldLimit, was.limit - change.oldLimit),
                  after.mid(change.newLimit, now.limit - change.newLimit));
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
