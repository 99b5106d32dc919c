/*
 * Runs tables of rows through the static text functions: conversions between UTF-8, QString, wide
 * strings and GBK, then JSON reading, then small helpers for numbers, splitting, pinyin initials,
 * Base64, hex and byte substitution. The JSON readers form steps of strictness. ParseJson and
 * StringToJson take what they can read, ParseJsonObject wants one object that fills the text, and
 * ParseJsonFile also refuses what a save would change. Many rows start from a filled output,
 * because whether a function appends, replaces or leaves it alone on failure is part of what
 * callers rely on.
 */
#include "common/text/ZStrCoding.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

// Takes ints so that values above 0x7F can be listed plainly, and keeps zeros, which a string
// literal would end at.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// Copies the bytes as unsigned values, the form in which the decoders return them.
std::vector<unsigned char> Vec(const std::string& s) { return {s.begin(), s.end()}; }

// Texts that cross every conversion: Simplified Chinese, mixed scripts and
// characters outside the Basic Multilingual Plane.
const struct TextCase {
    const char* name;
    const char* utf8;
    // Also the expected length of the wide string: one wide character holds a whole code point, so
    // "ok" and the emoji make 3, while a QString needs 4 units for them.
    size_t codePoints;
    bool gbk;   // representable in GBK
} kTexts[] = {
    {"ascii", "Pen 2", 5, true},
    {"chinese", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95", 4, true},     // 中文测试
    {"mixed", "A\xE7\xAC\x94-\xE5\x8E\x8B\xE6\x84\x9F 1", 7, true},               // A笔-压感 1
    {"emoji", "ok\xF0\x9F\x98\x80", 3, false},                                    // ok + U+1F600
    {"ext_b", "\xF0\xA0\x80\x80\xE5\xAD\x97", 2, false},                          // U+20000 字
    {"empty", "", 0, true},
};

} // namespace

TEST(StrCoding, ConversionsRoundTrip)
{
    for (const auto& c : kTexts) {
        SCOPED_TRACE(c.name);
        const std::string utf8 = c.utf8;
        const QString q = ZStrCoding::Utf8ToQString(utf8);
        EXPECT_EQ(ZStrCoding::QStringToUTF8(q), utf8);

        const std::wstring wide = ZStrCoding::Utf8ToUnicode(utf8);
        EXPECT_EQ(wide.size(), c.codePoints);
        EXPECT_EQ(ZStrCoding::UnicodeToUTF8(wide), utf8);
        // This name does not mean GBK, as UnicodeToAnsi does below: well-formed UTF-8 comes back
        // byte for byte.
        EXPECT_EQ(ZStrCoding::Utf8ToAnsi(utf8), utf8);

        const std::string gbk = ZStrCoding::UnicodeToAnsi(wide);
        // Outside GBK the conversion loses the character, so only representable texts can be
        // brought back and compared.
        if (c.gbk)
            EXPECT_EQ(ZStrCoding::AnsiToUnicode(gbk), wide);
        else
            EXPECT_NE(gbk.find('?'), std::string::npos) << "unrepresentable character is substituted";
    }
}

TEST(StrCoding, GbkBytes)
{
    EXPECT_EQ(ZStrCoding::UnicodeToAnsi(L"\x4E2D"), Bytes({0xD6, 0xD0}));
    EXPECT_EQ(ZStrCoding::AnsiToUnicode(Bytes({0xD6, 0xD0, 0xCE, 0xC4})), std::wstring(L"\x4E2D\x6587"));
    // Up to the first zero on both sides.
    EXPECT_EQ(ZStrCoding::AnsiToUnicode(Bytes({0xD6, 0xD0, 0, 0xCE, 0xC4})), std::wstring(L"\x4E2D"));
    // The length of 3 keeps the zero and the "b" in the argument. The conversion is what stops at
    // the zero.
    EXPECT_EQ(ZStrCoding::UnicodeToAnsi(std::wstring(L"a\0b", 3)), "a");
}

TEST(StrCoding, ZerosIllFormedAndByteOrderMark)
{
    const QString withZero = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    const std::string utf8 = ZStrCoding::QStringToUTF8(withZero);
    // Writing keeps the zero and all five bytes, reading stops at it. A text with a zero inside
    // therefore does not survive the way there and back.
    EXPECT_EQ(utf8, std::string("ab\0cd", 5));
    EXPECT_EQ(ZStrCoding::Utf8ToQString(utf8), QStringLiteral("ab"));
    EXPECT_EQ(ZStrCoding::Utf8ToUnicode(utf8), std::wstring(L"ab"));

    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one. 0xFF cannot occur in UTF-8 and becomes one U+FFFD, which is EF BF BD in the line below.
    EXPECT_EQ(ZStrCoding::Utf8ToQString("a\xFF" "b"), QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(ZStrCoding::Utf8ToAnsi("a\xFF" "b"), "a\xEF\xBF\xBD" "b");

    char plain[] = "\xE4\xB8\xAD!";
    char bom[] = "\xEF\xBB\xBF\xE4\xB8\xAD!";
    // The Ex forms skip a byte order mark at the start, so both texts must give the same result.
    EXPECT_EQ(ZStrCoding::Utf8ToUnicodeEx(bom), ZStrCoding::Utf8ToUnicodeEx(plain));
    EXPECT_EQ(ZStrCoding::Utf8ToUnicodeEx(plain), std::wstring(L"\x4E2D!"));
    EXPECT_EQ(ZStrCoding::Utf8ToAnsiEx(bom), std::string(plain));
    EXPECT_TRUE(ZStrCoding::Utf8ToUnicodeEx(nullptr).empty());
    EXPECT_TRUE(ZStrCoding::Utf8ToAnsiEx(nullptr).empty());
    EXPECT_TRUE(ZStrCoding::Utf8ToAnsi(static_cast<const char*>(nullptr)).empty());
}

TEST(StrCoding, FullAndHalfWidth)
{
    // In GBK the full-width form of an ASCII character is A3 followed by the byte plus 0x80: "A"
    // is 0x41 and becomes A3 C1, "~" is 0x7E and becomes A3 FE. The blank is an exception with A1
    // A1.
    const struct {
        std::string half, full;
    } cases[] = {
        {"A b", Bytes({0xA3, 0xC1, 0xA1, 0xA1, 0xA3, 0xE2})},
        {"09~", Bytes({0xA3, 0xB0, 0xA3, 0xB9, 0xA3, 0xFE})},
        {Bytes({0xD6, 0xD0}) + "1", Bytes({0xD6, 0xD0, 0xA3, 0xB1})},   // Chinese stays
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZStrCoding::ToFull(c.half), c.full);
    }
    // The full-width space is dropped, not turned into a blank.
    EXPECT_EQ(ZStrCoding::ToHalf(cases[0].full), "Ab");
    EXPECT_EQ(ZStrCoding::ToHalf(cases[1].full), "09~");
    EXPECT_EQ(ZStrCoding::ToHalf(cases[2].full), cases[2].half);
    // A control character carries the byte after it through unconverted.
    EXPECT_EQ(ZStrCoding::ToFull("\tA"), "\tA");
    // A lone lead byte at the end.
    EXPECT_EQ(ZStrCoding::ToHalf(Bytes({'x', 0xA3})), Bytes({'x', 0x80}));
    // A lead byte other than A3 with nothing after it is passed on as it is.
    EXPECT_EQ(ZStrCoding::ToHalf(Bytes({0xD6})), Bytes({0xD6}));
}

TEST(StrCoding, JsonTextRoundTrip)
{
    Json::Value v;
    v["name"] = "\xE4\xB8\xAD\xE6\x96\x87";
    v["list"].append(1);
    v["list"].append(-2.5);
    v["nested"]["flag"] = true;
    v["quote"] = "say \"hi\" \\ done";
    const QString text = ZStrCoding::JsonToString(v);
    EXPECT_TRUE(text.contains(QLatin1Char('\n'))) << "indented form";
    // Compared as values, since the indented text is not meant to match any given spelling.
    EXPECT_EQ(ZStrCoding::StringToJson(text), v);

    EXPECT_EQ(ZStrCoding::StringToJson(QStringLiteral("// note\n[1, 2]")), ZStrCoding::StringToJson("[1,2]"));
    // Any JSON value is taken, not only objects and arrays, so a caller that needs an object has
    // to check the type.
    EXPECT_EQ(ZStrCoding::StringToJson(QStringLiteral("7")), Json::Value(7));
    EXPECT_TRUE(ZStrCoding::StringToJson(QString()).isNull());
    EXPECT_TRUE(ZStrCoding::StringToJson(QStringLiteral("not json")).isNull());
    // What was read before the error is kept.
    const Json::Value partial = ZStrCoding::StringToJson(QStringLiteral("{\"a\": 1, \"b\": ]"));
    // A result that is not null is therefore no proof that the text was well formed: here "b" is
    // broken, and "a" still comes back.
    EXPECT_EQ(partial["a"], Json::Value(1));
    // Deep nesting fails instead of throwing or overflowing the stack.
    EXPECT_NO_THROW(ZStrCoding::StringToJson(QString(100000, QLatin1Char('['))));
}

// Files and mails read as objects: one damaged byte must not yield a
// smaller object or another type that a later save would make permanent.
TEST(StrCoding, JsonObjectMustBeTheWholeText)
{
    // The damaged rows differ from good text by little. With a comma turned into a brace, the
    // object ends after "A"; a reader that stops there would return it without "B", and the next
    // save would lose "B" for good.
    const struct {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"object", R"({"A":{"k":1},"B":{"k":2}})", true},
        {"blanks and comments after it", "{\"A\":1} \n// end\n/* note */ ", true},
        {"comment before it", "// settings\n{}", true},
        {"comma turned into brace", R"({"A":{"k":1}},"B":{"k":2}})", false},
        {"first brace turned into digit", R"(7"A":{"k":1},"B":{"k":2}})", false},
        {"second value after it", R"({"A":1} {"B":2})", false},
        {"number", "7", false},
        {"real", "-1.5e3", false},
        {"string", R"("text")", false},
        {"true", "true", false},
        {"false", "false", false},
        {"null", "null", false},
        {"array", R"([{"A":1}])", false},
        {"empty", "", false},
        {"blanks", "  \n", false},
        {"cut short", R"({"A":{"k":)", false},
        {"nested too deep", "{\"A\":" + std::string(5000, '[') + std::string(5000, ']') + "}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no row contains, so a failed call that wrote anything would be noticed.
        Json::Value value("untouched");
        const char* begin = c.text.data();
        EXPECT_EQ(ZStrCoding::ParseJsonObject(begin, begin + c.text.size(), value), c.ok);
        if (c.ok)
            EXPECT_TRUE(value.isObject());
        else
            EXPECT_EQ(value, Json::Value("untouched"));
    }
    // The lenient form keeps reading what it reads.
    const std::string extra = R"({"A":1}},"B":2})";
    Json::Value any;
    EXPECT_TRUE(ZStrCoding::ParseJson(extra.data(), extra.data() + extra.size(), any));
    // The same kind of damage read leniently: the object closes after "A", and "B" is silently
    // gone.
    EXPECT_EQ(any.size(), 1u);
}

// A file the programs rewrite is read strictly: what a save would drop or
// change makes it damaged, with the reason. Comments are read (a save drops
// them, the caller is told there were some).
TEST(StrCoding, FilesAreReadStrictly)
{
    // Lines and columns in a reason count from 1, bytes count from 0. In {"A":-} the minus is
    // column 6, while the bad byte in {"A":"…"} is byte 6, the seventh. CR, LF and CR LF each end
    // one line.
    const struct {
        const char* name;
        // Numbers must fit what jsoncpp can keep exactly or in range: 18446744073709551615 is the
        // largest unsigned 64-bit integer and is read, one more is refused, since it could only be
        // kept as a rounded double.
        std::string text;
        const char* why;   // part of the reason; null: read
        bool comments;
    } cases[] = {
        {"object", R"({"A":{"k":1},"B":[1.5,"中"]})", nullptr, false},
        {"blanks around it", " \n{\"A\":1}\n ", nullptr, false},
        {"comment after it", "{\"A\":1} // note", nullptr, true},
        {"comment inside", "{\"A\": /* one */ 1}", nullptr, true},
        {"comment before it", "// mine\n{\"A\":\"// no comment\"}", nullptr, true},
        {"slashes in a string only", R"({"A":"http://x/*y*/"})", nullptr, false},
        {"a comment not closed", "{\"A\":1} /* note", "Line 1, Column 9: a comment that is not closed", false},
        {"a lone slash", "{\"A\":1} / ", "Line 1, Column 9", false},
        // jsoncpp ends a line comment at a lone CR too: what follows is read.
        {"a comment ended by CR, a bare minus after it", "{\"A\": // note\r-}", "Line 2, Column 1: not a number",
         false},
        {"a comment ended by CR, a lone surrogate after it", "{\"A\":1, // note\r\"B\":\"\\udc00\"}",
         "Line 2, Column 6: a lone surrogate", false},
        {"CR line ends, a word on the second line", "// mine\r{\"A\":-}\r// end\r", "Line 2, Column 6: not a number",
         false},
        {"CR LF line ends, a word on the second line", "// mine\r\n{\"A\":-}\r\n", "Line 2, Column 6: not a number",
         false},
        {"CR line ends, comments around it", "// mine\r{\"A\": /* one */ 1}\r// end\r", nullptr, true},
        {"a name given twice", R"({"V612":{"k":1},"V618":{"k":2},"V612":{"k":3}})", "Duplicate key", false},
        {"a name given twice inside", R"({"A":{"k":1,"k":1}})", "Duplicate key", false},
        {"comma before the brace", R"({"A":1,})", "Line 1", false},
        {"cut short", R"({"A":{"k":)", "Line 1", false},
        {"second value after it", R"({"A":1} {"B":2})", "Line 1", false},
        {"array", R"([{"A":1}])", "not one object", false},
        {"string", R"("text")", "Line 1", false},
        {"bytes that are no UTF-8", "{\"A\":\"\xE4\xB8\"}", "not UTF-8 at byte 6", false},
        {"a lone continuation byte", "{\"A\":\"\x80\"}", "not UTF-8 at byte 6", false},
        {"a surrogate in UTF-8", "{\"A\":\"\xED\xA0\x80\"}", "not UTF-8", false},
        {"nested too deep", "{\"A\":" + std::string(5000, '[') + std::string(5000, ']') + "}", "stackLimit", false},
        // Words jsoncpp takes that would not come back the same.
        {"a surrogate pair", R"({"A":"\ud83d\ude00"})", nullptr, false},
        {"a lone low surrogate", R"({"DEV":{"Name":"a\udc00b"}})", "Line 1, Column 18: a lone surrogate", false},
        {"a lone high surrogate", R"({"A":"\ud800"})", "a lone surrogate", false},
        {"a high surrogate before no low one", R"({"A":"\ud800\u0041"})", "a lone surrogate", false},
        {"two high surrogates", R"({"A":"\ud800\ud800"})", "a lone surrogate", false},
        {"an escape cut short", R"({"A":"\u00"})", "four hex digits", false},
        {"an unknown escape", R"({"A":"\x41"})", "an unknown escape", false},
        {"a bare minus", "{\"KeyCfgGroupNum\":-}", "Line 1, Column 19: not a number", false},
        {"a plus", "{\"A\":+5}", "Line 1, Column 6", false},
        {"a leading zero", "{\"A\":05}", "a leading zero", false},
        {"a point without digits", "{\"A\":5.}", "without digits after its point", false},
        {"a point first", "{\"A\":.5}", "Line 1, Column 6", false},
        {"an exponent without digits", "{\"A\":1e+}", "without digits in its exponent", false},
        {"the largest integers", R"({"A":18446744073709551615,"B":-9223372036854775808,"C":-0})", nullptr, false},
        {"an integer beyond 64 bits", R"({"A":18446744073709551616})", "an integer beyond 64 bits", false},
        {"a negative integer beyond 64 bits", R"({"A":-9223372036854775809})", "an integer beyond 64 bits", false},
        {"reals at the ends of a double", R"({"A":1.7976931348623157e308,"B":-4.9e-324,"C":1e-400})", nullptr,
         false},
        {"a real beyond a double", R"({"A":1.8e308})", "beyond the range of a double", false},
        {"a long real beyond a double", R"({"A":1000e306})", "beyond the range of a double", false},
        {"a misspelt word", R"({"A":nul})", "Line 1, Column 6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value value("untouched");
        std::string why;
        // Starts as the opposite of what is expected, so the call has to set it in both cases.
        bool comments = !c.comments;
        const char* begin = c.text.data();
        EXPECT_EQ(ZStrCoding::ParseJsonFile(begin, begin + c.text.size(), value, &why, &comments), c.why == nullptr);
        if (c.why) {
            EXPECT_EQ(value, Json::Value("untouched"));
            // Only a part is searched for, so rows can name a position, a cause or both without
            // fixing the whole wording.
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        } else {
            EXPECT_TRUE(value.isObject());
            EXPECT_EQ(comments, c.comments);
        }
    }
    // Mails keep the lenient form.
    const std::string mail = R"({"cmd":1,"cmd":2} // sent)";
    Json::Value value;
    EXPECT_TRUE(ZStrCoding::ParseJsonObject(mail.data(), mail.data() + mail.size(), value));
}

TEST(StrCoding, CommandLineFormRoundTrip)
{
    // The path row puts backslashes right before a quote. The form then holds three backslashes
    // and an at sign, of which only the last backslash and the sign may turn back into a quote.
    const char* objects[] = {
        R"({"Brand":"Pellan","DataPath":"/Applications/Pellan/data"})",
        R"({"text":"\u4e2d \"quoted\" and \\ backslash","n":[1,2,{"k":null}]})",
        R"({"path":"C:\\dir\\","empty":""})",
        R"({"tail":"Json"})",
        "{}",
    };
    for (const char* json : objects) {
        SCOPED_TRACE(json);
        // Each quote becomes a backslash and an at sign, and the whole stands between "Json=" and
        // "JsonEnd", so the argument carries no quotes that a command line could strip.
        const QString form = ZStrCoding::JsonToCmdLineJson(QString::fromUtf8(json));
        ASSERT_TRUE(form.startsWith("Json=") && form.endsWith("JsonEnd"));
        EXPECT_FALSE(form.contains(QLatin1Char('"')));
        EXPECT_EQ(form.count("\\@"), QString::fromUtf8(json).count(QLatin1Char('"')));

        Json::Value back;
        // The first argument is the program's path; the form is looked for in the one after it.
        ASSERT_TRUE(ZStrCoding::GetJsonObjFromArgs({"/prog", form}, back));
        EXPECT_EQ(back, ZStrCoding::StringToJson(QString::fromUtf8(json)));
    }
}

TEST(StrCoding, CommandLineFormRefusesTextItCannotCarry)
{
    // Each of these would come back changed: a backslash and at sign already in the text would be
    // read as a quote, and "JsonEnd" inside it would cut the text short. An empty result is the
    // refusal.
    const char* refused[] = {
        R"({"mail":"a\\@b"})",          // backslash and at sign
        R"({"note":"JsonEnd here"})",   // the end marker
        "\\@",
    };
    for (const char* json : refused)
        EXPECT_TRUE(ZStrCoding::JsonToCmdLineJson(QString::fromUtf8(json)).isEmpty()) << json;
}

TEST(StrCoding, CommandLineFormReading)
{
    // Shared by all the rows, so each refused form must leave it as it was for the next one too.
    Json::Value value("untouched");
    const struct {
        QStringList args;
        bool ok;
        Json::Value expected;
    } cases[] = {
        {{"/prog"}, false, Json::Value("untouched")},
        {{}, false, Json::Value("untouched")},
        {{"/prog", "Json={\\@a\\@:1}"}, false, Json::Value("untouched")},     // no end marker
        {{"/prog", "{\\@a\\@:1}JsonEnd"}, false, Json::Value("untouched")},   // no start marker
        {{"/prog", "-x", "Json={}JsonEnd"}, false, Json::Value("untouched")}, // only the first argument
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZStrCoding::GetJsonObjFromArgs(c.args, value), c.ok) << c.args.join(' ').toStdString();
        EXPECT_EQ(value, c.expected);
    }
    // Text around the markers is ignored; an end marker before the start reads to the end.
    ASSERT_TRUE(ZStrCoding::GetJsonObjFromArgs({"/prog", "pre Json={\\@a\\@:2}JsonEnd post"}, value));
    // Reading starts after "Json=" and ends before "JsonEnd", which leaves {"a":2} once the quotes
    // are restored.
    EXPECT_EQ(value["a"], Json::Value(2));
    ASSERT_TRUE(ZStrCoding::GetJsonObjFromArgs({"/prog", "JsonEnd Json=[3]"}, value));
    // The function's name speaks of an object, but an array is accepted as well.
    EXPECT_EQ(value[0], Json::Value(3));
    EXPECT_FALSE(ZStrCoding::GetJsonObjFromArgs({"/prog", "Json={bad}JsonEnd"}, value));
    // Within the test program itself there is no form.
    EXPECT_FALSE(ZStrCoding::GetJsonObjFromCmdLine(value));
}

TEST(StrCoding, Numbers)
{
    // This is 2^53 + 1 with a minus sign, which a double cannot hold. A detour through floating
    // point would print a number ending in 992.
    EXPECT_EQ(ZStrCoding::LongToStr(-9007199254740993LL), "-9007199254740993");
    // The second number only chooses between two forms: above zero gives three digits, whether it
    // is 1 or 7, and zero or less gives six.
    const struct {
        float value;
        int decimals;
        const char* text;
    } floats[] = {
        {1.5f, 3, "1.500"}, {1.5f, 1, "1.500"}, {1.5f, 0, "1.500000"},
        {-0.25f, -2, "-0.250000"}, {2.0f, 7, "2.000"},
    };
    for (const auto& f : floats)
        EXPECT_EQ(ZStrCoding::FloatToStr(f.value, f.decimals), f.text) << f.text;
    EXPECT_FLOAT_EQ(ZStrCoding::StrToFloat("3.25"), 3.25f);
    // Text without a number gives 0, the same as the text "0", so a caller cannot see the failure
    // from the result.
    EXPECT_FLOAT_EQ(ZStrCoding::StrToFloat("x1"), 0.0f);
    EXPECT_FLOAT_EQ(ZStrCoding::StrToFloat(""), 0.0f);
}

TEST(StrCoding, SplitAndReplace)
{
    // Separators at the end or side by side give empty pieces: "a,b," has three. An empty text has
    // no pieces at all, and an empty separator returns the text whole. Case counts, so "A" does
    // not split at "a".
    const struct {
        QString text, sep;
        std::vector<QString> pieces;
    } splits[] = {
        {"", ",", {}},
        {"a,b", "", {"a,b"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {"a<>b<>c", "<>", {"a", "b", "c"}},
        {"aAb", "a", {"", "Ab"}},
    };
    for (const auto& s : splits)
        EXPECT_EQ(ZStrCoding::StrSplit(s.text, s.sep), s.pieces) << s.text.toStdString();

    // The search goes on behind the inserted text. Replacing "a" by "aa" in "aaa" therefore ends
    // with six letters instead of finding its own output again, and an empty search text changes
    // nothing.
    const struct {
        std::string text, from, to, result;
    } replaces[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abc", "", "x", "abc"},
        {"a.b.c", ".", "", "abc"},
        {"xyxy", "xy", "y", "yy"},
    };
    // A copy, because Replace works on the text in place and the rows are const.
    for (auto r : replaces) {
        ZStrCoding::Replace(r.text, r.from, r.to);
        EXPECT_EQ(r.text, r.result);
    }

    // The second argument is a set of single characters, not a text to look for as a whole.
    EXPECT_EQ(ZStrCoding::ReplaceChars("a/b\\c", "/\\", "_"), "a_b_c");
    EXPECT_EQ(ZStrCoding::ReplaceChars("ab", "ab", "b"), "bb");   // later chars act on inserted text
    EXPECT_EQ(ZStrCoding::ReplaceChars("Aa", "a", "-"), "A-");
}

TEST(StrCoding, PinyinInitials)
{
    // A code is the GB2312 zone times 100 plus the position, so 1601 is zone 16, position 1.
    // Characters from 1601 to 5589 are sorted by pinyin, which is why ranges can be used. The
    // pairs test both sides of a border; H is followed by J and T by W, as no syllable starts with
    // I, U or V.
    const struct {
        int code;
        char letter;
    } codes[] = {
        {1601, 'A'}, {1636, 'A'}, {1637, 'B'}, {2786, 'H'}, {2787, 'J'},
        {4557, 'T'}, {4558, 'W'}, {5589, 'Z'}, {1600, '-'}, {5590, '-'},
    };
    for (const auto& c : codes) {
        // Codes outside the sorted part, 1600 and 5590, must leave the letter as it was.
        char letter = '-';
        ZStrCoding::FirstLetter(c.code, letter);
        EXPECT_EQ(letter, c.letter) << c.code;
    }

    // D6 D0 is zone 54, position 48, hence 5448 and "Z". CE C4 is zone 46, position 36, hence 4636
    // and "W".
    const std::string zhongwen = Bytes({0xD6, 0xD0, 0xCE, 0xC4});   // 中文
    const struct {
        std::string text;
        // The size includes the closing zero: 2 leaves room for one initial, 1 for none.
        int size;
        std::string letters;
    } texts[] = {
        {zhongwen + "ab", 8, "ZW"},
        {"abc", 8, ""},
        {"x" + zhongwen + "y" + Bytes({0xB0, 0xA1}), 8, "ZWA"},
        {Bytes({0xA1, 0xA2}) + zhongwen, 8, "ZW"},   // a symbol adds nothing
        {zhongwen, 2, "Z"},                          // the buffer size is honoured
        {zhongwen, 1, ""},
    };
    for (const auto& t : texts) {
        char out[8];
        // The filler makes any byte written beyond the initials and their zero visible.
        std::memset(out, '#', sizeof out);
        ZStrCoding::GetFirstLetter(t.text.c_str(), out, t.size);
        EXPECT_STREQ(out, t.letters.c_str());
        // Starts one past the closing zero: for "ZW" the bytes 3 to 7 must still hold the filler.
        for (size_t i = t.letters.size() + 1; i < sizeof out; ++i)
            EXPECT_EQ(out[i], '#') << "wrote past the initials at " << i;
    }
    char untouched = '#';
    // With size 0 there is no room even for the closing zero, so nothing may be written.
    ZStrCoding::GetFirstLetter(zhongwen.c_str(), &untouched, 0);
    EXPECT_EQ(untouched, '#');

    // The argument is a short, so units from 0x8000 on arrive as negative numbers and must still
    // be recognised. Having two bytes in GBK is not enough, as the comma 0x3001 shows, and half of
    // a surrogate pair is refused too.
    EXPECT_TRUE(ZStrCoding::IsChinese(0x4E2D));
    EXPECT_TRUE(ZStrCoding::IsChinese(static_cast<short>(0x9F44)));   // high half of the unit range
    EXPECT_FALSE(ZStrCoding::IsChinese('A'));
    EXPECT_FALSE(ZStrCoding::IsChinese(0x3001));   // GBK A1 A2
    EXPECT_FALSE(ZStrCoding::IsChinese(static_cast<short>(0xD800)));
}

TEST(StrCoding, Base64)
{
    // The bytes 00 FF FE split into the six-bit values 0, 15, 63 and 62, which reaches "/" and
    // "+", the two signs at the end of the alphabet.
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {Bytes({0x00, 0xFF, 0xFE}), "AP/+"},
        {Bytes({0xE4, 0xB8, 0xAD}), "5Lit"},
    };
    for (const auto& c : cases) {
        // The encoder appends to what the string holds, so the prefix must survive.
        std::string out = "pre:";
        EXPECT_EQ(ZStrCoding::BASE64_Encode(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                            static_cast<int>(c.bytes.size()), out), 0);
        EXPECT_EQ(out, "pre:" + c.text);
        std::vector<unsigned char> back;
        EXPECT_EQ(ZStrCoding::BASE64_Decode(c.text, back), 0);
        EXPECT_EQ(back, Vec(c.bytes));
    }
    std::string out;
    EXPECT_EQ(ZStrCoding::BASE64_Encode(nullptr, 3, out), -1);
    EXPECT_EQ(ZStrCoding::BASE64_Encode(reinterpret_cast<const unsigned char*>("a"), 0, out), -1);
    // The refused calls, a null pointer and a length of 0, added nothing.
    EXPECT_TRUE(out.empty());

    // Line ends are dropped before the length is checked: the seven characters of "Zm\r\n9v\n"
    // leave four. No characters left gives -1, a number not divisible by four gives -2, and both
    // keep the old output. From the first group on, the output is replaced and a bad sign gives
    // -2, so the result must be checked and not only the bytes.
    const struct {
        std::string text;
        int result;
        std::string bytes;
    } decodes[] = {
        {"", -1, "kept"},
        {"\r\n\n", -1, "kept"},
        {"Zm9", -2, "kept"},
        {"Zm\r\n9v\n", 0, "foo"},
        {"Zg==Zm9v", 0, "f"},         // a padded group ends decoding
        {"Zm8=Zm9v", 0, "fo"},
        {"Zm9v*m9v", -2, "foo"},      // groups before the bad one stay
        {"=m9v", -2, ""},
        {"Z=9v", -2, ""},
        {"Zm*v", -2, ""},
        {"Zm9*", -2, ""},
    };
    for (const auto& d : decodes) {
        std::vector<unsigned char> v = Vec("kept");
        EXPECT_EQ(ZStrCoding::BASE64_Decode(d.text, v), d.result) << d.text;
        EXPECT_EQ(v, Vec(d.bytes)) << d.text;
    }
}

TEST(StrCoding, Hex)
{
    const std::string bytes = Bytes({0x00, 0x0A, 0xFF});
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const struct {
        // The prefix stands before every byte and the blank after every byte, the last one
        // included.
        bool prefix, space;
        const char* text;
    } encodes[] = {
        {false, false, "000aff"},
        {true, false, "0x000x0a0xff"},
        {false, true, "00 0a ff "},
        {true, true, "0x00 0x0a 0xff "},
    };
    for (const auto& e : encodes) {
        EXPECT_EQ(ZStrCoding::BinToHex(p, 3, e.prefix, e.space), e.text);
        std::vector<unsigned char> back;
        // Reading accepts all four forms: prefixes in lower case and blanks are skipped.
        EXPECT_TRUE(ZStrCoding::HexToBin(e.text, back));
        EXPECT_EQ(back, Vec(bytes)) << e.text;
    }
    EXPECT_EQ(ZStrCoding::BinToHex(nullptr, 3, true, true), "");
    EXPECT_EQ(ZStrCoding::BinToHex(p, 0, false, false), "");

    // The text is read in pairs, so an odd number of digits fails and adds nothing. True does not
    // mean that each sign was a hex digit: "1g" stops at the "g" and gives 1.
    const struct {
        std::string text;
        bool ok;
        std::string appended;
    } decodes[] = {
        {"", true, ""},
        {"  ", true, ""},
        {"AbCd", true, Bytes({0xAB, 0xCD})},
        {"abc", false, ""},
        {"0X0a", true, Bytes({0x00, 0x0A})},   // upper-case prefix stays and parses as 0
        {"g1", true, Bytes({0x00})},           // nothing parsed gives 0
        {"1g", true, Bytes({0x01})},
    };
    for (const auto& d : decodes) {
        // HexToBin appends behind the 0x55, unlike BASE64_Decode, which replaces what the vector
        // held.
        std::vector<unsigned char> v = {0x55};
        EXPECT_EQ(ZStrCoding::HexToBin(d.text, v), d.ok) << d.text;
        EXPECT_EQ(v, Vec(Bytes({0x55}) + d.appended)) << d.text;
    }
}

TEST(StrCoding, SubstitutionRestoresEveryByte)
{
    std::string all;
    // Zero is left out because Encrypt stops at the first one, as the "ab\0cd" check below shows.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string scrambled = ZStrCoding::Encrypt(all);
    // Each byte is replaced by one byte, so the length stays the same.
    EXPECT_EQ(scrambled.size(), all.size());
    EXPECT_NE(scrambled, all);
    EXPECT_EQ(ZStrCoding::Deciphering(scrambled), all);
    EXPECT_EQ(ZStrCoding::Encrypt(std::string("ab\0cd", 5)), ZStrCoding::Encrypt("ab"));
    EXPECT_EQ(ZStrCoding::Encrypt(""), "");
    // The two look-ups must undo each other for all 256 values, zero included. If two indexes
    // shared a code, at least one of them could not be found again.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(GetIndexOfCode(GetCodeOfIndex(static_cast<unsigned char>(b))), b);
}
