/*
 * Checks the readers that take a named member out of a parsed JSON value, in three groups. The
 * lenient ones convert between types and fall back to the caller's default when they cannot. The
 * strict ones fall back likewise but refuse to convert. The checked ones report success as their
 * result and write the target only then. The tables run the same kinds of value, such as
 * fractions, null, arrays and numbers too large, through each group.
 */
#include "common/base/ZJsonRead.h"

#include <gtest/gtest.h>

namespace {

Json::Value Parse(const char* text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

// An expected -7 means the member read as absent, since no row holds -7 as its value.
struct IntCase {
    const char* json; // {"v": ...}
    int expected;
};

class JsonReadInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(JsonReadInt, ConvertsLikeTheLibraryOrReadsAsAbsent)
{
    const Json::Value obj = Parse(GetParam().json);
    // Fractions are cut towards zero, 3.9 to 3, and true gives 1. The string "12" is not
    // converted, and 4294967295 is beyond the int maximum of 2147483647, so both give the default.
    EXPECT_EQ(ZJson::Int(obj, "v", -7), GetParam().expected) << GetParam().json;
}

// Rows are named by index because a test name may not hold the braces and quotes of the JSON text.
INSTANTIATE_TEST_SUITE_P(Table, JsonReadInt, ::testing::Values(
    IntCase{ R"({"v": 5})", 5 },
    IntCase{ R"({"v": -5})", -5 },
    IntCase{ R"({"v": 3.9})", 3 },
    IntCase{ R"({"v": true})", 1 },
    IntCase{ R"({"v": null})", -7 },
    IntCase{ R"({})", -7 },
    IntCase{ R"({"v": "12"})", -7 },
    IntCase{ R"({"v": [1]})", -7 },
    IntCase{ R"({"v": {"a": 1}})", -7 },
    IntCase{ R"({"v": 4294967295})", -7 },
    IntCase{ R"({"v": 1e300})", -7 },
    IntCase{ R"([1, 2])", -7 }),
    [](const ::testing::TestParamInfo<IntCase>& info) { return std::to_string(info.index); });

TEST(JsonRead, WideAndUnsignedValues)
{
    const Json::Value obj = Parse(R"({"big": 2147483648, "neg": -2147483648, "huge": 18446744073709551615})");
    EXPECT_EQ(ZJson::Int64(obj, "big"), 2147483648LL);
    // The cast keeps the low 32 bits: -2147483648 becomes 4294967296 - 2147483648 = 2147483648,
    // which is 0x80000000.
    EXPECT_EQ(static_cast<uint32_t>(ZJson::Int64(obj, "neg")), 0x80000000u);
    EXPECT_EQ(ZJson::Int64(obj, "huge", -1), -1);
    EXPECT_EQ(ZJson::UInt(obj, "big"), 2147483648u);
    // A negative number gives the default instead of wrapping round to 2147483648.
    EXPECT_EQ(ZJson::UInt(obj, "neg", 9), 9u);
}

// Reals at the edges of each integer type: one past the edge reads as absent
// instead of being converted out of range.
TEST(JsonRead, RealsAtTheEdgesOfTheRange)
{
    // Just below 2^63 doubles lie 1024 apart, so below63 is the largest one that fits. INT64_MAX
    // as a double rounds up to 2^63, so a plain "not greater than" test against it would let p63
    // through.
    const Json::Value obj = Parse(R"({
        "p63": 9223372036854775808.0, "n63": -9223372036854775808.0, "below63": 9223372036854774784.0,
        "p31": 2147483648.0, "n31": -2147483648.0, "p32": 4294967296.0, "max32": 4294967295.0})");
    EXPECT_EQ(ZJson::Int64(obj, "p63", 7), 7);
    EXPECT_EQ(ZJson::Int64(obj, "n63", 7), INT64_MIN);
    EXPECT_EQ(ZJson::Int64(obj, "below63", 7), 9223372036854774784LL);
    EXPECT_EQ(ZJson::Int(obj, "p31", 7), 7);
    EXPECT_EQ(ZJson::Int(obj, "n31", 7), INT32_MIN);
    EXPECT_EQ(ZJson::UInt(obj, "p32", 7), 7u);
    EXPECT_EQ(ZJson::UInt(obj, "max32", 7), UINT32_MAX);
}

TEST(JsonRead, StringsAndBooleans)
{
    const Json::Value obj = Parse(R"({"s": "\u6587\u672c", "n": 12, "b": false, "a": [], "o": {}})");
    EXPECT_EQ(ZJson::String(obj, "s"), QString::fromUtf8("文本"));
    EXPECT_EQ(ZJson::String(obj, "n"), QStringLiteral("12"));
    EXPECT_EQ(ZJson::String(obj, "b"), QStringLiteral("false"));
    // Arrays and objects have no text form here, unlike numbers and booleans.
    EXPECT_EQ(ZJson::String(obj, "a", QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(ZJson::String(obj, "o", QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_TRUE(ZJson::Bool(obj, "n"));
    // The default is true, so false can only come from the member itself.
    EXPECT_FALSE(ZJson::Bool(obj, "b", true));
    EXPECT_TRUE(ZJson::Bool(obj, "s", true));
}

// The strict readers: a value of another type, a fraction or a number out of
// the type's range reads as absent where the lenient readers would convert it.
struct StrictCase {
    const char* json; // {"v": ...}
    QString text;     // ZJson::Text with "-" absent
    int exactInt;     // ZJson::ExactInt with -7 absent
    // The default is 7 here, as an unsigned result cannot be -7.
    unsigned exactUInt; // ZJson::ExactUInt with 7 absent
    int64_t exactInt64; // ZJson::ExactInt64 with -7 absent
};

class JsonReadStrict : public ::testing::TestWithParam<StrictCase> {};

TEST_P(JsonReadStrict, ReadsOnlyItsOwnType)
{
    const StrictCase& c = GetParam();
    const Json::Value obj = Parse(c.json);
    EXPECT_EQ(ZJson::Text(obj, "v", QStringLiteral("-")), c.text) << c.json;
    // What counts is the number, not how it is spelled: 4.0 is taken as 4, while 4.5 is refused.
    EXPECT_EQ(ZJson::ExactInt(obj, "v", -7), c.exactInt) << c.json;
    EXPECT_EQ(ZJson::ExactUInt(obj, "v", 7), c.exactUInt) << c.json;
    EXPECT_EQ(ZJson::ExactInt64(obj, "v", -7), c.exactInt64) << c.json;
}

INSTANTIATE_TEST_SUITE_P(Table, JsonReadStrict, ::testing::Values(
    StrictCase{ R"({"v": "abc"})", QStringLiteral("abc"), -7, 7, -7 },
    StrictCase{ R"({"v": "a\u0000b"})", QStringLiteral("a"), -7, 7, -7 },
    StrictCase{ R"({"v": ""})", QString(""), -7, 7, -7 },
    StrictCase{ R"({"v": 12})", QStringLiteral("-"), 12, 12, 12 },
    StrictCase{ R"({"v": -3})", QStringLiteral("-"), -3, 7, -3 },
    StrictCase{ R"({"v": 4.0})", QStringLiteral("-"), 4, 4, 4 },
    StrictCase{ R"({"v": 4.5})", QStringLiteral("-"), -7, 7, -7 },
    StrictCase{ R"({"v": true})", QStringLiteral("-"), -7, 7, -7 },
    StrictCase{ R"({"v": 4294967295})", QStringLiteral("-"), -7, 4294967295u, 4294967295LL },
    StrictCase{ R"({"v": 18446744073709551615})", QStringLiteral("-"), -7, 7, -7 },
    StrictCase{ R"({"v": null})", QStringLiteral("-"), -7, 7, -7 },
    StrictCase{ R"({"v": [1]})", QStringLiteral("-"), -7, 7, -7 },
    StrictCase{ R"({"v": {"a": 1}})", QStringLiteral("-"), -7, 7, -7 },
    StrictCase{ R"(["v"])", QStringLiteral("-"), -7, 7, -7 }),
    [](const ::testing::TestParamInfo<StrictCase>& info) { return std::to_string(info.index); });

} // namespace

// Checked reads take a value only of their own type and leave the target
// untouched otherwise, also for members of what is no object.
TEST(JsonRead, CheckedReadsTakeOnlyTheirOwnType)
{
    struct Case {
        const char* value;
        bool text;
        bool int64;
        // Compared only where int64 is true; otherwise the target must keep its preset -9.
        qint64 intValue;
        bool boolean;
        bool number;
    } cases[] = {
        {R"("abc")", true, false, 0, false, false},
        {"12", false, true, 12, false, true},
        {"-3.0", false, true, -3, false, true},
        {"2.5", false, false, 0, false, true},
        {"18446744073709551615", false, false, 0, false, true},
        {"true", false, false, 0, true, false},
        {"null", false, false, 0, false, false},
        {"[1]", false, false, 0, false, false},
        {R"({"v": 1})", false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The joined string is a temporary that lives until the end of this statement, so its
        // c_str() stays valid throughout Parse.
        const Json::Value obj = Parse((std::string(R"({"v": )") + c.value + "}").c_str());
        QString text = QStringLiteral("kept");
        qint64 n = -9;
        bool b = false;
        double d = -9.5;
        EXPECT_EQ(ZJson::GetText(obj, "v", text), c.text);
        EXPECT_EQ(ZJson::GetInt64(obj, "v", n), c.int64);
        EXPECT_EQ(ZJson::GetBool(obj, "v", b), c.boolean);
        EXPECT_EQ(ZJson::GetNumber(obj, "v", d), c.number);
        EXPECT_EQ(text, c.text ? QStringLiteral("abc") : QStringLiteral("kept"));
        EXPECT_EQ(n, c.int64 ? c.intValue : -9);
        // One column serves as both result and value, which works because the only boolean row is
        // true and b starts as false.
        EXPECT_EQ(b, c.boolean);
        if (!c.number) {
            EXPECT_EQ(d, -9.5);
        }
    }
    QString text = QStringLiteral("kept");
    // The array holds "v" as an element, which must not pass for a member of that name.
    EXPECT_FALSE(ZJson::GetText(Parse(R"(["v"])"), "v", text));
    EXPECT_EQ(text, QStringLiteral("kept"));
}
