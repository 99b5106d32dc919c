/*
 * Loads colour tables into ZColorCfg, from JSON values and from files, and checks both ways of
 * reading them: GetColor by name and the cached dwColor members. Both are static state shared by
 * all tests here, so each test calls Init before it checks anything. An Init that gets a table
 * replaces what was there, while a failed load from a file may keep or clear it, depending on the
 * failure.
 */
#include "common/res/ZColorCfg.h"
#include "tests/common/res/ResTestUtil.h"

#include <gtest/gtest.h>

using namespace ResTest;

TEST(ZColorCfg, ParsesColourTexts)
{
    Json::Value table(Json::objectValue);
    struct Case { const char* name; Json::Value stored; unsigned int expect; };
    // Digits are read as hex up to the first other character, so "0x1g" gives 1. The number 16
    // gives 0x16, which is 22, as if its decimal digits were hex text. "ffffff" has no alpha
    // digits, so alpha stays 0. "0x1ffffffff" needs 33 bits and gives 0xffffffff.
    const Case cases[] = {
        {"upper", "0xffEA4F17", 0xffea4f17u},
        {"prefix", "0XFFea4f17", 0xffea4f17u},
        {"half alpha", "0x80FFFFFF", 0x80ffffffu},
        {"no prefix", "ffffff", 0x00ffffffu},
        {"blanks", "  0x1f", 0x1fu},
        {"stops at non-digit", "0x1g", 0x1u},
        {"not hex", "zz", 0u},
        {"empty", "", 0u},
        {"too long", "0x1ffffffff", 0xffffffffu},
        {"number", 16, 0x16u},
        {"boolean", true, 0u},
        {"array", Json::Value(Json::arrayValue), 0u},
        {"object", Json::Value(Json::objectValue), 0u},
    };
    for (const Case& c : cases)
        table[c.name] = c.stored;
    ZColorCfg::Init(table);
    for (const Case& c : cases)
        EXPECT_EQ(ZColorCfg::GetColor(c.name), c.expect) << c.name;
    EXPECT_EQ(ZColorCfg::GetColor("missing"), 0u);

    // An array is not a table of names, yet it still replaces the old one: "upper" had a colour a
    // moment ago and now reads 0.
    ZColorCfg::Init(Json::Value(Json::arrayValue));
    EXPECT_EQ(ZColorCfg::GetColor("upper"), 0u);
    ZColorCfg::Init(Json::Value("0xffffffff"));
    EXPECT_EQ(ZColorCfg::dwColor_Text, 0u);
}

TEST(ZColorCfg, FillsTheCachedMembersFromTheDarkSkin)
{
    // This is the skin file in the source tree, so a colour edited there has to be changed in the
    // cases below too.
    const QString path = PELLAN_SOURCE_DIR "/resources/Res/skin/UI/Color.json";
    ASSERT_TRUE(ZColorCfg::Init(path));
    struct Case { unsigned int& member; unsigned int expect; };
    const Case cases[] = {
        {ZColorCfg::dwColor_Pellan, 0xffEA4F17}, {ZColorCfg::dwColor_MainWindow_Bk, 0xff15151a},
        {ZColorCfg::dwColor_Text, 0xffffffff}, {ZColorCfg::dwColor_TipText, 0xff969899},
        {ZColorCfg::dwColor_SettingPageBK, 0xff212127}, {ZColorCfg::dwColor_ParagraphBK, 0xff2c2c32},
        {ZColorCfg::dwColor_HLine, 0xff4c4c4d}, {ZColorCfg::dwColor_SwitchOptBK, 0xff212126},
        {ZColorCfg::dwColor_SwitchOptHotBK, 0xff142629}, {ZColorCfg::dwColor_Edit_BD, 0xff4c4c4d},
        {ZColorCfg::dwColor_SliderBK, 0xff98989c}, {ZColorCfg::dwColor_BtnBD, 0xff454545},
        {ZColorCfg::dwColor_BtnHotBD, 0xff0bbcd0}, {ZColorCfg::dwColor_BtnBK, 0xff969899},
        {ZColorCfg::dwColor_BtnHotBK, 0xff142629},
    };
    // A failure prints the index into cases: 0 is dwColor_Pellan, 2 is dwColor_Text.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].member, cases[i].expect) << i;

    // A table without "Text" clears that member; the others follow the table.
    Json::Value table = ZColorCfg::m_vColorCfg;
    // Works on a copy of the stored table; ZColorCfg sees the removal only through the Init that
    // follows.
    table.removeMember("Text");
    ZColorCfg::Init(table);
    EXPECT_EQ(ZColorCfg::dwColor_Text, 0u);
    EXPECT_EQ(ZColorCfg::dwColor_Pellan, 0xffEA4F17u);
}

TEST(ZColorCfg, FileForms)
{
    QTemporaryDir tmp;
    Json::Value table(Json::objectValue);
    table["Text"] = "0xff010203";
    // Sets a known colour first, so the failed loads below show whether they keep it.
    ZColorCfg::Init(table);

    // A file that is not there returns false and leaves both the table and the members as they
    // were.
    EXPECT_FALSE(ZColorCfg::Init(tmp.path() + "/missing.json"));
    EXPECT_EQ(ZColorCfg::dwColor_Text, 0xff010203u);
    EXPECT_EQ(ZColorCfg::GetColor("Text"), 0xff010203u);

    // The byte order mark in front of the JSON must not stop the load.
    WriteFile(tmp.path() + "/c.json", "\xEF\xBB\xBF{\"Text\": \"0xff0a0b0c\"}");
    EXPECT_TRUE(ZColorCfg::Init(tmp.path() + "/c.json"));
    EXPECT_EQ(ZColorCfg::dwColor_Text, 0xff0a0b0cu);

    WriteFile(tmp.path() + "/bad.json", "{\"Text\": ");
    // Broken JSON also returns false but, unlike a missing file, clears the colour loaded before.
    EXPECT_FALSE(ZColorCfg::Init(tmp.path() + "/bad.json"));
    EXPECT_EQ(ZColorCfg::dwColor_Text, 0u);
}
