/*
 * Compares pairs of JSON texts, the one a save writes and the one that was read, to see what the
 * writing loses. Extra members or elements in the written text are no loss, nor is leaving out
 * null or empty values. A changed type or value is a loss, and its place is given as a path.
 */
#include "common/base/ZJsonKeeps.h"

#include <gtest/gtest.h>

namespace {

Json::Value Parse(const char* text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

} // namespace

// What a save writes back keeps all a read text held, or names where not.
TEST(JsonKeeps, TellsWhetherASaveLosesAnything)
{
    const struct {
        const char* written;
        const char* read;
        const char* lost;   // null: kept
    } cases[] = {
        {R"({"a":1,"b":"x","more":2})", R"({"a":1,"b":"x"})", nullptr},
        {R"({"a":1})", R"({"a":1.0})", nullptr},
        {R"({"k":[1,2,3]})", R"({"k":[1,2]})", nullptr},
        {R"({"k":[1,2]})", R"({"k":[1,2,3]})", "/k[2]"},
        {R"({"CustomName":""})", R"({"CustomNbme":"Mine"})", "/CustomNbme"},
        {R"({"LayoutType":-1})", R"({"LayoutType":"1"})", "/LayoutType"},
        {R"({"Size":1})", R"({"Size":1.5})", "/Size"},
        {R"({"on":1})", R"({"on":true})", "/on"},
        {R"({"n":4000000000})", R"({"n":4000000000})", nullptr},
        {R"({"n":-1})", R"({"n":18446744073709551615})", "/n"},
        {R"({"a":[{"x":1}]})", R"({"a":[{"x":2}]})", "/a[0]/x"},
        {R"({"other":1})", R"({"empty":"","none":null,"list":[],"map":{}})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        // Preset so that a kept pair shows the path is written only on a loss.
        std::string where = "untouched";
        EXPECT_EQ(ZJson::Keeps(Parse(c.written), Parse(c.read), &where), c.lost == nullptr);
        EXPECT_EQ(where, c.lost ? c.lost : "untouched");
    }
}
