/*
 * Checks the shortcut key record: its JSON form, how unusual input is read, and what counts as
 * equal. Reading does not refuse: a missing or wrongly typed member gets a fixed value, and even
 * input that is no object returns true and resets the kind. The reader may also add members to the
 * JSON it is given, so callers pass a variable they can afford to see changed. Equality is
 * narrower than the set of stored members, which is why the round trip compares some fields one by
 * one.
 */
#include "settings/records/sUIShortkeyInfo.h"


#include <gtest/gtest.h>

namespace {

Json::Value Parse(const char* text)
{
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

// Builds a record of the key combination kind, EKFunc 1, the one kind whose keys take part in the
// comparison tests.
sUIShortkeyInfo Comb(uint16_t mask, std::vector<int> keys)
{
    sUIShortkeyInfo k;
    k.EKFunc = sUIShortkeyInfo::Func_KeyComb;
    k.CombKeyMask = mask;
    k.Keys = std::move(keys);
    return k;
}

// ---- JSON form ----

TEST(ShortkeyJson, NewRecordWritesEveryKeyWithNullKeys)
{
    const Json::Value json = sUIShortkeyInfo().ToJson();
    // The count includes "Keys", which is written as null when there are no keys, so a new record
    // still shows every member name.
    EXPECT_EQ(json.size(), 18u);
    EXPECT_TRUE(json["Keys"].isNull());
    EXPECT_EQ(json["ShowFunc"].asInt(), 2);
    EXPECT_EQ(json["Text"].asString(), "");

    const Json::Value comb = Comb(3, { 6 }).ToJson();
    EXPECT_EQ(comb["EKFunc"].asUInt(), 1u);
    EXPECT_EQ(comb["CombKeyMask"].asInt(), 3);
    ASSERT_TRUE(comb["Keys"].isArray());
    EXPECT_EQ(comb["Keys"][0].asInt(), 6);
}

TEST(ShortkeyJson, RoundTripOfEveryKind)
{
    // Single-bit kinds, up to the top bit. 0x80000000 does not fit a signed 32-bit number, so it
    // would come back altered if it were written as a signed int.
    const uint32_t kinds[] = { 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400,
                               0x10000, 0x20000, 0x10000000, 0x20000000, 0x40000000, 0x80000000u };
    for (uint32_t kind : kinds) {
        sUIShortkeyInfo in;
        in.EKFunc = kind;
        in.MouseKeyFun = 5;
        in.ModifyKeyForMouse = 0xFFFF;
        in.ToolFun = 4;
        in.Multimedia = 3;
        in.ShowFunc = 1;
        in.PreciseV = 7;
        in.ScrollV = -2;
        in.KeyGroupNum = 3;
        in.VKeyBoardNum = 2;
        in.mekIndex = 1;
        in.CombKeyMask = 0xF;
        in.Keys = { 6, 55, 200 };
        in.Text = QString::fromUtf8("文本 \U0001F600");
        in.AppPath = QStringLiteral("/Applications/A b.app");
        in.CustomName = QString::fromUtf8("名字");
        in.PluginAppPath = QStringLiteral("plug");
        in.PluginCmd = QStringLiteral("cmd \"x\"");

        Json::Value json = in.ToJson();
        // Survives the text form too.
        Json::Value reparsed = Parse(Json::FastWriter().write(json).c_str());
        sUIShortkeyInfo out;
        out.InitWithJson(reparsed);
        EXPECT_EQ(out, in) << std::hex << kind;
        // Keys and Text are compared separately because the operator used above ignores Text, and
        // looks at Keys for kind 1 alone, and then not at every key.
        EXPECT_EQ(out.Keys, in.Keys);
        EXPECT_EQ(out.Text, in.Text);
        EXPECT_EQ(out.EKFunc, kind);
    }
}

TEST(ShortkeyJson, ReadingEdgeCases)
{
    sUIShortkeyInfo k;
    Json::Value json = Parse(R"({"EKFunc": 8})");
    k.InitWithJson(json);
    EXPECT_EQ(k.ShowFunc, 0); // absent reads 0, not the new record's 2
    // Looking up a missing member on a non-const Json::Value inserts it as null. The object grows
    // from one member to 17, the full 18 without "Keys", which the reader leaves out.
    EXPECT_EQ(json.size(), 17u);
    EXPECT_FALSE(json.isMember("Keys"));
    EXPECT_TRUE(json["ToolFun"].isNull());

    // Both numbers have the same low 32 bits, so the signed and the unsigned spelling of the top
    // bit read as one kind. It is written back in the unsigned form.
    for (const char* text : { R"({"EKFunc": 2147483648})", R"({"EKFunc": -2147483648})" }) {
        Json::Value v = Parse(text);
        k.InitWithJson(v);
        EXPECT_EQ(k.EKFunc, 0x80000000u) << text;
        EXPECT_EQ(k.ToJson()["EKFunc"].asUInt64(), 2147483648ull);
    }

    // The kind keeps its low 32 bits, a mask its low 16; a number beyond
    // 64 bits reads as absent.
    const struct {
        const char* text;
        uint32_t kind;
        uint16_t comb;
        uint16_t mouse;
    } cut[] = {
        { R"({"CombKeyMask": 65537, "ModifyKeyForMouse": 65538, "Keys": null})", 0, 1, 2 },
        { R"({"EKFunc": 4294967297, "CombKeyMask": -1, "ModifyKeyForMouse": 131080.9})", 1, 0xFFFF, 8 },
        { R"({"EKFunc": -2147483649, "CombKeyMask": 4294967298, "ModifyKeyForMouse": -65535})", 0x7FFFFFFF, 2, 1 },
        { R"({"EKFunc": 9223372036854775807, "CombKeyMask": -9223372036854775808})", 0xFFFFFFFF, 0, 0 },
        { R"({"EKFunc": 9223372036854775808, "CombKeyMask": 1e19, "ModifyKeyForMouse": -1e19})", 0, 0, 0 },
    };
    for (const auto& c : cut) {
        Json::Value v = Parse(c.text);
        k.InitWithJson(v);
        EXPECT_EQ(k.EKFunc, c.kind) << c.text;
        EXPECT_EQ(k.CombKeyMask, c.comb) << c.text;
        EXPECT_EQ(k.ModifyKeyForMouse, c.mouse) << c.text;
    }
    EXPECT_TRUE(k.Keys.empty());
    EXPECT_TRUE(k.ToJson()["Keys"].isNull());
}

TEST(ShortkeyJson, WrongTypedMembersReadAsAbsent)
{
    Json::Value json = Parse(R"({"EKFunc": "1", "Keys": {"a": 1}, "ShowFunc": [2], "Text": [1],
                                 "AppPath": {"x": 1}, "mekIndex": "x", "CombKeyMask": 1e20})");
    sUIShortkeyInfo k;
    // Gives the record a key beforehand, so the empty list below shows that an object in place of
    // "Keys" clears the old keys and does not keep them.
    k.Keys = { 1 };
    EXPECT_TRUE(k.InitWithJson(json));
    // The text "1" is not converted to a number; it gives 0 as if the member were absent.
    EXPECT_EQ(k.EKFunc, 0u);
    EXPECT_TRUE(k.Keys.empty());
    EXPECT_EQ(k.ShowFunc, 0);
    EXPECT_TRUE(k.Text.isEmpty());
    EXPECT_TRUE(k.AppPath.isEmpty());
    EXPECT_EQ(k.CombKeyMask, 0);

    // A key that reads as absent is no key (-1), not key 0.
    Json::Value keysWithJunk = Parse(R"({"EKFunc": 1, "Keys": [6, "x", 7, 4294967302]})");
    k.InitWithJson(keysWithJunk);
    // The bad entries keep their places, so the keys after them do not shift. 4294967302 is 2^32 +
    // 6 and must not be cut down to a second key 6.
    EXPECT_EQ(k.Keys, (std::vector<int>{ 6, -1, 7, -1 }));

    // jsoncpp raises an error on a lookup by name in an array, so the reader has to keep away from
    // this value. It leaves the array as it is and still resets the record, whose kind was 1 until
    // now.
    Json::Value notObject = Parse("[1, 2]");
    EXPECT_TRUE(k.InitWithJson(notObject));
    EXPECT_TRUE(notObject.isArray());
    EXPECT_EQ(k.EKFunc, 0u);
}

TEST(ShortkeyCompare, Table)
{
    // For kind 1 the keys count by their number and the first of them: {6, 7} equals {6, 8} but
    // {6} does not equal {6, 7}. Kind 3 contains bit 1 but is not equal to 1, so its keys are
    // ignored. Two empty lists must compare equal without reading a first key.
    struct Case {
        const char* what;
        sUIShortkeyInfo a, b;
        bool equal;
    };
    // Takes the record by value and returns the changed copy, so base stays a new record for the
    // rows that follow.
    auto with = [](sUIShortkeyInfo k, auto change) { change(k); return k; };
    const sUIShortkeyInfo base;
    const Case cases[] = {
        { "kind 1, same first key", Comb(0, { 6, 7 }), Comb(0, { 6, 8 }), true },
        { "kind 1, other first key", Comb(0, { 6 }), Comb(0, { 7 }), false },
        { "kind 1, other length", Comb(0, { 6 }), Comb(0, { 6, 7 }), false },
        { "kind 1, both empty", Comb(0, {}), Comb(0, {}), true },
        { "kind 3 ignores keys", with(Comb(0, { 1 }), [](auto& k) { k.EKFunc = 3; }),
          with(Comb(0, { 2, 3 }), [](auto& k) { k.EKFunc = 3; }), true },
        { "text not compared", base, with(base, [](auto& k) { k.Text = "x"; }), true },
        { "extra not compared", base, with(base, [](auto& k) { k.Extra = "x"; }), true },
        { "app path case", with(base, [](auto& k) { k.AppPath = "a"; }),
          with(base, [](auto& k) { k.AppPath = "A"; }), false },
        { "custom name", base, with(base, [](auto& k) { k.CustomName = "n"; }), false },
        { "plugin cmd", base, with(base, [](auto& k) { k.PluginCmd = "c"; }), false },
        { "show func", base, with(base, [](auto& k) { k.ShowFunc = 0; }), false },
        { "mouse modifiers", base, with(base, [](auto& k) { k.ModifyKeyForMouse = 1; }), false },
        { "dial index", base, with(base, [](auto& k) { k.mekIndex = 1; }), false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // Checked against the opposite result so that the two operators cannot drift apart.
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
    }
}

} // namespace
