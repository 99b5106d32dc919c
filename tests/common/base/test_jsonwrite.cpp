// The one writer of the files the programs rewrite: the compact form is
// jsoncpp's stream writer form (no indentation, no comments, UTF-8 kept)
// byte for byte for every tree the reader gives; bytes that are no UTF-8
// and numbers that are not finite, which jsoncpp writes as no reader takes
// back, are written so that the text stays readable. Both forms read back
// with the same meaning.
#include "common/base/ZJsonKeeps.h"
#include "common/base/ZJsonWrite.h"
#include "common/text/ZStrCoding.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

std::string JsoncppText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

Json::Value Object(std::initializer_list<std::pair<std::string, Json::Value>> members)
{
    Json::Value object(Json::objectValue);
    for (const auto& m : members)
        object[m.first] = m.second;
    return object;
}

TEST(JsonWrite, GivesTheStreamWritersTextForEveryKindOfValue)
{
    std::string everyByte;
    for (int c = 1; c < 256; ++c)
        everyByte += char(c);
    Json::Value list(Json::arrayValue);
    list.append(1);
    list.append(Json::Value(Json::arrayValue));
    list.append(Json::Value(Json::objectValue));
    list.append("x");

    // Every byte, those that are no UTF-8 as U+FFFD.
    std::string everyByteWritten;
    for (int c = 1; c < 256; ++c)
        everyByteWritten += c < 0x80 ? std::string(1, char(c)) : std::string("\xEF\xBF\xBD");

    struct Case {
        const char* what;
        Json::Value value;
        const char* text;   // null: only as jsoncpp writes it
        Json::Value asJsoncppWrites = Json::Value();   // not null: jsoncpp's text of this value
    };
    const Case cases[] = {
        {"null", Json::Value(), "null"},
        {"empty object", Json::Value(Json::objectValue), "{}"},
        {"empty array", Json::Value(Json::arrayValue), "[]"},
        {"ints", Object({{"a", 0}, {"b", -7}, {"c", Json::Value::maxLargestInt}, {"d", Json::Value::minLargestInt}}),
         nullptr},
        {"unsigned", Json::Value(Json::Value::maxLargestUInt), "18446744073709551615"},
        {"doubles", Object({{"half", 0.5}, {"one", 1.0}, {"third", 1.0 / 3}, {"big", 1e300}, {"tiny", -2.5e-300}}),
         nullptr},
        {"not finite, which no reader takes", Object({{"nan", std::nan("")},
                                                       {"inf", std::numeric_limits<double>::infinity()},
                                                       {"-inf", -std::numeric_limits<double>::infinity()}}),
         "{\"-inf\":null,\"inf\":null,\"nan\":null}", Object({{"-inf", {}}, {"inf", {}}, {"nan", {}}})},
        {"bools", Object({{"t", true}, {"f", false}}), "{\"f\":false,\"t\":true}"},
        {"escapes", Json::Value("q\" b\\ \b\f\n\r\t / \x01\x1f\x7f"), nullptr},
        {"every byte in a name and a value", Object({{everyByte, everyByte}}), nullptr,
         Object({{everyByteWritten, everyByteWritten}})},
        {"UTF-8 kept", Json::Value("设备设置 é 😀"), "\"设备设置 é 😀\""},
        {"UTF-8 cut, a surrogate, an overlong form", Json::Value("é\xC3中\xED\xA0\x80\xC0\xAFx\xF0\x9F"), nullptr,
         Json::Value("é\uFFFD中\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDx\uFFFD\uFFFD")},
        {"zero inside a string", Json::Value(std::string("a\0b", 3)), "\"a\\u0000b\""},
        {"nesting and member order", Object({{"b", list}, {"a", Object({{"z", 1}, {"y", list}})}}),
         "{\"a\":{\"y\":[1,[],{},\"x\"],\"z\":1},\"b\":[1,[],{},\"x\"]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZJson::CompactText(c.value), JsoncppText(c.asJsoncppWrites.isNull() ? c.value : c.asJsoncppWrites));
        if (c.text) {
            EXPECT_EQ(ZJson::CompactText(c.value), c.text);
        }
    }
}

// Trees of every kind of value, nested, with names and strings of any bytes.
Json::Value RandomValue(std::mt19937& rng, int depth)
{
    // UTF-8, as every text the reader gives.
    auto text = [&rng] {
        static const char* const kWide[] = {"é", "中", "😀", "\xEF\xBF\xBF"};
        std::string s;
        for (int n = int(rng() % 12); n > 0; --n) {
            if (rng() % 4 == 0)
                s += kWide[rng() % 4];
            else
                s += char(rng() % 128);
        }
        return s;
    };
    switch (depth > 4 ? rng() % 6 : rng() % 9) {
    case 0: return Json::Value();
    case 1: return Json::Value(Json::Int(rng() % 2000000000u) - 1000000000);
    case 2: return Json::Value(Json::UInt64(rng()) * rng());
    case 3: return Json::Value((double(rng()) - 2e9) / (rng() % 1000 + 1));
    case 4: return Json::Value(rng() % 2 == 0);
    case 5: return Json::Value(text());
    case 6:
    case 7: {
        Json::Value object(Json::objectValue);
        for (int n = int(rng() % 6); n > 0; --n)
            object[text()] = RandomValue(rng, depth + 1);
        return object;
    }
    default: {
        Json::Value array(Json::arrayValue);
        for (int n = int(rng() % 20); n > 0; --n)
            array.append(RandomValue(rng, depth + 1));
        return array;
    }
    }
}

TEST(JsonWrite, GivesTheStreamWritersTextForRandomTrees)
{
    std::mt19937 rng(20240611);
    for (int i = 0; i < 500; ++i) {
        const Json::Value value = RandomValue(rng, 0);
        ASSERT_EQ(ZJson::CompactText(value), JsoncppText(value)) << "tree " << i;
    }
}

// A text that is asked whether to go on is the same text when it goes on,
// and stops at the first no, asked again never.
TEST(JsonWrite, ATextAskedWhetherToGoOnStopsAtTheFirstNo)
{
    Json::Value big(Json::objectValue);
    for (int i = 0; i < 2000; ++i)
        big["m" + std::to_string(i)]["list"].append(i);
    std::mt19937 rng(20261218);
    std::vector<Json::Value> trees{big};
    for (int i = 0; i < 50; ++i)
        trees.push_back(RandomValue(rng, 0));
    for (const Json::Value& tree : trees) {
        std::string text;
        ASSERT_TRUE(ZJson::AppendCompact(tree, text, [] { return true; }));
        ASSERT_EQ(text, ZJson::CompactText(tree));
    }
    int asked = 0;
    std::string part;
    EXPECT_FALSE(ZJson::AppendCompact(big, part, [&] { return ++asked < 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_LT(part.size(), ZJson::CompactText(big).size());
    EXPECT_EQ(ZJson::CompactText(big).compare(0, part.size(), part), 0) << "the part is the text's beginning";
}

// What the writer writes, in either form, the reader of the files reads back
// whole with the same meaning: the same types, strings and numbers.
TEST(JsonWrite, BothFormsReadBackWithTheSameMeaning)
{
    Json::Value list(Json::arrayValue);
    list.append(1);
    list.append("é");
    EXPECT_EQ(ZJson::IndentedText(Object({{"b", Object({{"x", Json::Value(Json::arrayValue)}})}, {"a", list}})),
              "{\n   \"a\" : [\n      1,\n      \"é\"\n   ],\n   \"b\" : {\n      \"x\" : []\n   }\n}\n");
    std::mt19937 rng(20251216);
    for (int i = 0; i < 500; ++i) {
        Json::Value value(Json::objectValue);
        value["tree"] = RandomValue(rng, 0);
        value["ends"] = Json::Value(Json::arrayValue);
        for (const Json::Value& end : {Json::Value(Json::Value::maxLargestUInt), Json::Value(Json::Value::minLargestInt),
                                       Json::Value(std::numeric_limits<double>::max()),
                                       Json::Value(std::numeric_limits<double>::denorm_min()), Json::Value(-0.0),
                                       Json::Value(1.0), Json::Value(0.1)})
            value["ends"].append(end);
        for (const std::string& text : {ZJson::CompactText(value), ZJson::IndentedText(value)}) {
            Json::Value back;
            std::string why;
            ASSERT_TRUE(ZStrCoding::ParseJsonFile(text.data(), text.data() + text.size(), back, &why)) << why;
            std::string where;
            ASSERT_TRUE(ZJson::SameMeaning(back, value, &where)) << where << " in " << text;
            ASSERT_EQ(back["ends"][4].asDouble(), 0.0);
            ASSERT_TRUE(std::signbit(back["ends"][4].asDouble())) << "-0 stays";
            ASSERT_EQ(back["ends"][5].type(), Json::realValue) << "a whole real stays real";
        }
    }
}

// The text of an object with some members replaced is the text of the
// object changed so, whatever the names' order and bytes: a replaced member
// in its place, an added one where the object would hold it, the object
// itself left as it was.
TEST(JsonWrite, AnObjectsTextWithMembersReplacedIsThatOfTheObjectChanged)
{
    const Json::Value object =
        Object({{"B", 1}, {"BB", Object({{"x", 2}})}, {"b", "three"}, {std::string("B\x01", 2), 4}});
    const struct {
        const char* what;
        Json::Value replacing;
    } rows[] = {
        {"a member replaced", Object({{"BB", Object({{"y", 5}})}})},
        {"added first", Object({{"A", 6}})},
        {"added last", Object({{"c", 7}})},
        {"added between a name and a longer one it begins", Object({{std::string("B\x00", 2), 8}})},
        {"added after a name's longer ones", Object({{"BC", 9}})},
        {"several, replaced and added", Object({{"0", 1}, {"B", Json::Value()}, {"bb", 2}})},
        {"none", Json::Value(Json::objectValue)},
    };
    const std::string before = ZJson::CompactText(object);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Json::Value changed = object;
        for (const std::string& name : row.replacing.getMemberNames())
            changed[name] = row.replacing[name];
        std::string text;
        ASSERT_TRUE(ZJson::AppendCompact(object, row.replacing, text, [] { return true; }));
        EXPECT_EQ(text, ZJson::CompactText(changed));
        EXPECT_EQ(ZJson::CompactText(object), before);
    }
}

} // namespace
