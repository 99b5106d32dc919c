// The settings file's text: the compact writer gives jsoncpp's stream writer
// form (no indentation, no comments, UTF-8 kept) byte for byte.
#include "common/base/ZJsonWrite.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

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

    struct Case {
        const char* what;
        Json::Value value;
        const char* text;   // null: only as jsoncpp writes it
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
        {"not finite", Object({{"nan", std::nan("")}, {"inf", std::numeric_limits<double>::infinity()}}), nullptr},
        {"bools", Object({{"t", true}, {"f", false}}), "{\"f\":false,\"t\":true}"},
        {"escapes", Json::Value("q\" b\\ \b\f\n\r\t / \x01\x1f\x7f"), nullptr},
        {"every byte in a name and a value", Object({{everyByte, everyByte}}), nullptr},
        {"UTF-8 kept", Json::Value("设备设置 é"), "\"设备设置 é\""},
        {"zero inside a string", Json::Value(std::string("a\0b", 3)), "\"a\\u0000b\""},
        {"nesting and member order", Object({{"b", list}, {"a", Object({{"z", 1}, {"y", list}})}}),
         "{\"a\":{\"y\":[1,[],{},\"x\"],\"z\":1},\"b\":[1,[],{},\"x\"]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZJson::CompactText(c.value), JsoncppText(c.value));
        if (c.text) {
            EXPECT_EQ(ZJson::CompactText(c.value), c.text);
        }
    }
}

// Trees of every kind of value, nested, with names and strings of any bytes.
Json::Value RandomValue(std::mt19937& rng, int depth)
{
    auto text = [&rng] {
        std::string s(rng() % 12, ' ');
        for (char& c : s)
            c = char(rng() % 256);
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

} // namespace
