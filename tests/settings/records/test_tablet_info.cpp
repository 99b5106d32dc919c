// Connected-device record: multimedia key table and product name by language.
#include "settings/records/sTabletInfo.h"

#include "common/text/ZTextConvert.h"

#include <gtest/gtest.h>

namespace {

// Returns whatever root the text has, so rows can hold an array or null in place of a table.
Json::Value Parse(const char* text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

TEST(TabletInfo, MultimediaFuncType)
{
    // KeyCount 3 covers Key0 to Key2. Key1 is missing, yet code 12 is found in Key2, so a gap does
    // not end the search. "Key1x" and "Key01" are not taken for Key1, and Key4, which repeats code
    // 12, lies beyond the count.
    const char* table = R"({"KeyCount": 3, "Key0": {"KeyCode": 10, "FuncType": 4},
        "Key2": {"KeyCode": 12, "FuncType": 6}, "Key3": {"KeyCode": 13, "FuncType": 7},
        "Key1x": {"KeyCode": 11, "FuncType": 5}, "Key01": {"KeyCode": 14, "FuncType": 8},
        "Key4": {"KeyCode": 12, "FuncType": 9}})";
    // The largest int as KeyCount must still give Key0's answer, and a count written as text finds
    // nothing. When two keys share a code the lower one wins, here 4 over 5.
    const struct { const char* multimedia; int code; bool found; int func; } cases[] = {
        {table, 10, true, 4},
        {table, 12, true, 6},
        {table, 13, false, -1},   // Key3 lies beyond KeyCount
        {table, 11, false, -1},
        {table, 14, false, -1},
        {R"({"KeyCount": 0, "Key0": {"KeyCode": 10, "FuncType": 4}})", 10, false, -1},
        {R"({"KeyCount": 2147483647, "Key0": {"KeyCode": 10, "FuncType": 4}})", 10, true, 4},
        {R"({"KeyCount": "2", "Key0": {"KeyCode": 10, "FuncType": 4}})", 10, false, -1},
        {R"({"KeyCount": 2, "Key0": {"KeyCode": 10, "FuncType": 4}, "Key1": {"KeyCode": 10, "FuncType": 5}})", 10, true, 4},
        {R"([1, 2])", 10, false, -1},
        {"null", 10, false, -1},
    };
    for (const auto& c : cases) {
        sTabletInfo info;
        info.Multimedia = Parse(c.multimedia);
        // Starts at -1, which the rows without a match expect back: a failed lookup leaves it
        // unwritten.
        emMultimedia func = emMultimedia(-1);
        EXPECT_EQ(info.GetMultimediaFuncType(c.code, func), c.found) << c.multimedia << " " << c.code;
        EXPECT_EQ(func, c.func) << c.multimedia << " " << c.code;
    }
}

TEST(TabletInfo, ProductNameByLanguage)
{
    // "CN" takes the domestic name and "English" the one for abroad, falling back to the domestic
    // name when that is empty. The language is compared with its case, so "cn" counts as another
    // language.
    const struct { const char* lang; const char* domestic; const char* abroad; const char* name; } cases[] = {
        {"CN", "D", "X", "D"},
        {"TCN", "", "X", "X"},
        {"English", "D", "X", "X"},
        {"English", "D", "", "D"},
        {"cn", "D", "X", "X"},
        {"", "D", "X", "X"},
    };
    // The current language is shared by the whole program; it is kept here and put back after the
    // loop.
    const QString before = ZTextConvert::GetCurLangName();
    for (const auto& c : cases) {
        sTabletInfo info;
        info.sProductName = c.domestic;
        info.sProductName_Abroad = c.abroad;
        EXPECT_EQ(info.GetProductName(c.lang), c.name) << c.lang;
        // The empty name is tried as an argument but not made the current language.
        if (*c.lang) {
            ZTextConvert::SetCurLangName(c.lang);
            EXPECT_EQ(info.GetProductName(), c.name) << "current language " << c.lang;
        }
    }
    ZTextConvert::SetCurLangName(before);
}

} // namespace
