// The object of a whole text that holds every change another text made in
// it: found where the change lies, its braces untouched, or not at all.
#include "common/base/ZJsonChange.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The earlier text for the table below, compact and without blanks. Its two "Apps" entries differ
// only in "P", so a path must tell them apart by index.
const char* const kBefore =
    R"({"D":{"K":{"0":{"M":{"C":0}}},"Apps":[{"P":"a","G":{"x":1}},{"P":"b","G":{"x":1}}]},"E":{}})";

// Joins the steps from the top object to the changed one with "/". A step with an index of 0 or
// more is an array element and is written as "#1"; a negative index marks a member, written by its
// name. No steps, the top object itself, give "".
std::string PathOf(const ZJson::sChangedObject& changed)
{
    std::string path;
    for (const ZJson::sStep& step : changed.path)
        path += (path.empty() ? "" : "/") + (step.index >= 0 ? "#" + std::to_string(step.index) : step.name);
    return path;
}

} // namespace

TEST(JsonChange, TheInnermostObjectThatHoldsEveryChange)
{
    // Where found is false, path and object are not looked at. A null object leaves out only the
    // comparison of the text; path and byte checks still run.
    const struct {
        const char* what;
        std::string after;
        bool found;
        const char* path;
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
        {"equal", kBefore, false, "", nullptr},
        {"text after the top object", std::string(kBefore) + "{", false, "", nullptr},
        {"cut short", std::string(kBefore).substr(0, 20), false, "", nullptr},
    };
    const QByteArray before(kBefore);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray after = QByteArray::fromStdString(c.after);
        // The 0 is the offset in the earlier text from which the search reads; this text has
        // nothing in front of its top object.
        const ZJson::sChangedObject changed = ZJson::ChangedObject(before, 0, after);
        ASSERT_EQ(changed.found, c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(PathOf(changed), c.path);
        // Each range runs from start up to but not including limit, so its length is limit -
        // start.
        const QByteArray was = before.mid(changed.before.start, changed.before.limit - changed.before.start);
        const QByteArray is = after.mid(changed.after.start, changed.after.limit - changed.after.start);
        if (c.object) {
            EXPECT_EQ(is.toStdString(), c.object);
        }
        // Every other byte is the earlier text's.
        EXPECT_EQ(before.left(changed.before.start), after.left(changed.after.start));
        // Each tail is cut at its own limit, because a change may move what follows it: with "C":0
        // made "C":10, after.limit is one more than before.limit.
        EXPECT_EQ(before.mid(changed.before.limit), after.mid(changed.after.limit));
        // Both ranges must be whole objects. When "M" turns from an object into 5, its own range
        // would no longer end in braces in the later text, so the answer moves out to D/K/0.
        EXPECT_TRUE(was.startsWith('{') && was.endsWith('}') && is.startsWith('{') && is.endsWith('}'));
    }
}

// A byte-order mark and blanks, as a user's editor may leave them.
TEST(JsonChange, AfterAByteOrderMarkAndAmongBlanks)
{
    const QByteArray before("\xEF\xBB\xBF { \"D\" : { \"M\" : {\"C\": 0} } , \"E\": 1 }\n");
    const QByteArray after("\xEF\xBB\xBF { \"D\" : { \"M\" : {\"C\": 12} } , \"E\": 1 }\n");
    // The 3 steps over the bytes EF BB BF of the mark; the blank after it is left to the call. The
    // offsets returned still count from the first byte of the text, as the slice taken below
    // relies on.
    const ZJson::sChangedObject changed = ZJson::ChangedObject(before, 3, after);
    ASSERT_TRUE(changed.found);
    EXPECT_EQ(PathOf(changed), "D/M");
    EXPECT_EQ(after.mid(changed.after.start, changed.after.limit - changed.after.start), "{\"C\": 12}");
}
