// The words between a settings text's values end where jsoncpp's reader
// ends them: the files' rule, the scanner and jsoncpp read the same members
// around every kind of comment, line end and string.
#include "common/text/ZJsonLex.h"

#include "common/base/ZJsonScan.h"
#include "common/text/ZJsonFileRule.h"
#include "common/text/ZStrCoding.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

TEST(JsonLex, CommentsEndWhereJsoncppEndsThem)
{
    const struct {
        const char* between;   // between two members
        // False where the inserted words leave the text unreadable. In "// c" no line end follows,
        // so the comment swallows the rest, closing brace included.
        bool reads;            // by jsoncpp
    } rows[] = {
        {"// c\n", true},         {"// c\r", true},      {"// c\r\n", true},       {"/* c */", true},
        {"/* c\r\n c */", true},  {"/*/ c */", true},    {"/**/", true},           {" \t\r\n", true},
        {"// \" c\r", true},      {"/* \" */", true},    {"// c", false},          {"/* c *", false},
        {"/ c", false},           {"// c } ,\n", true},  {"/* c \n*/ // d\r", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.between);
        // The words stand twice, once before the comma and once before the closing brace, so a
        // comment that ends too late loses a member or the end of the object.
        const std::string text = std::string(R"({"a":1)") + row.between + R"(,"b":2)" + row.between + "}";
        Json::Value value;
        const bool reads = ZStrCoding::ParseJsonFile(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(reads, row.reads);
        // What follows compares readers of a text that jsoncpp accepts, so refused rows stop here.
        if (!reads)
            continue;
        EXPECT_TRUE(ZJsonFileRule::Check(text.data(), text.data() + text.size()));
        EXPECT_EQ(value["b"].asInt(), 2);
        const QByteArray bytes = QByteArray::fromStdString(text);
        const ZJson::TextScan scan(bytes);
        ASSERT_TRUE(scan.Root().Valid());
        EXPECT_EQ(scan.Read(scan.Member(scan.Root(), "b")).asInt(), 2);
        EXPECT_EQ(scan.Members(scan.Root()).size(), 2u);
        const char* between = text.data() + std::strlen(R"({"a":1)");
        EXPECT_EQ(ZJsonLex::PastBlanks(between, text.data() + text.size()), between + std::strlen(row.between));
    }
}

TEST(JsonLex, StringsEndAtTheirClosingQuote)
{
    // Backslashes are taken in pairs from the left. In "a\\"b" the two form one escape, so the
    // quote at index 4 closes the string and 5 is the position past it; in "\" the backslash takes
    // the quote and nothing closes.
    const struct {
        const char* text;
        int past;   // -1: not closed
    } rows[] = {
        {R"("")", 2},      {R"("a")", 3},     {R"("\"")", 4},    {R"("\\")", 4},  {R"("\\\"")", 6},
        {R"("a\\"b")", 5}, {R"("a)", -1},     {R"("\")", -1},    {"\"a\\", -1},   {R"("/* "//)", 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const char* end = row.text + std::strlen(row.text);
        const char* past = ZJsonLex::PastString(row.text, end);
        EXPECT_EQ(past ? int(past - row.text) : -1, row.past);
    }
}

TEST(JsonLex, TheValueStartsAfterAByteOrderMark)
{
    const struct {
        QByteArray text;
        int start;
    } rows[] = {{"\xEF\xBB\xBF{}", 3}, {"{}", 0}, {"\xEF\xBB", 0}, {"\xEF\xBB\xBF", 3}, {"", 0}, {" \xEF\xBB\xBF{}", 0}};
    // Only the whole mark at the very beginning counts: two of its three bytes, or a blank before
    // it, give 0. For a text that is the mark alone, the start is 3, its end.
    for (const auto& row : rows) {
        EXPECT_EQ(ZJson::ValueStart(row.text), row.start) << row.text.toHex().toStdString();
        EXPECT_EQ(ZJson::TextScan(row.text).Base(), row.start);
    }
}
