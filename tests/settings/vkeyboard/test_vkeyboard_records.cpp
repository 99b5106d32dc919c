/*
 * Checks how keyboards are read from JSON and written back, at three levels: a single ZVKeyboard,
 * a ZVKList of them, and the per-device store. Reading refuses a keyboard without a layout or a
 * key array, but fills in keys and members that are merely missing. The layout, not the array,
 * sets the number of keys, so an exported list may hold more than was read, and then stays the
 * same through another import and export.
 */
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <gtest/gtest.h>

namespace {

// A text that does not parse fails the test but still returns a value, since a fatal ASSERT cannot
// be used in a function that returns one.
Json::Value Parse(const char* text)
{
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

TEST(VKeyboardRecords, NewRectangleKeyboardHasTheDefaultKeys)
{
    ZVKeyboard kb(ZVKeyboard::Layout_Rect);
    ASSERT_EQ(kb.GetKeyCount(), 24);
    // Listed by key index. Each default is a single key with no combination mask, so the position
    // in this array is what is under test.
    const int expected[] = { 0x35, 0x4B, 0x43, 0x75, 0x30, 0x21, 0x1E, 0x33, 0x31, 0x1A, 0x1C, 0x19,
                             0x4E, 0x15, 0x17, 0x16, 0x45, 0x12, 0x13, 0x14, 0x32, 0x1D, 0x41, 0x24 };
    const Json::Value keys = kb.ToJson()["Keys"];
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(keys[i]["EKFunc"].asInt(), 1);
        EXPECT_EQ(keys[i]["CombKeyMask"].asInt(), 0);
        ASSERT_EQ(keys[i]["Keys"].size(), 1u);
        EXPECT_EQ(keys[i]["Keys"][0].asInt(), expected[i]) << i;
    }
}

TEST(VKeyboardRecords, ReadingKeyboards)
{
    // An empty key array is accepted, and the ring still has its four keys.
    std::unique_ptr<ZVKeyboard> ring(ZVKeyboard::FromJson(Parse(R"({"LayoutType": 0, "Keys": []})")));
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->GetKeyCount(), 4);
    EXPECT_EQ(ring->Size, 0);
    EXPECT_TRUE(ring->CustomName.isEmpty());

    // Twelve elements for a ten-key list: the first ten count.
    Json::Value vlist = Parse(R"({"LayoutType": 2, "Keys": []})");
    // Each element carries its own index in AppPath, so key 9 must read p9, while p10 and p11 are
    // dropped.
    for (int i = 0; i < 12; ++i) {
        Json::Value key(Json::objectValue);
        key["EKFunc"] = 8;
        key["AppPath"] = "p" + std::to_string(i);
        vlist["Keys"].append(key);
    }
    std::unique_ptr<ZVKeyboard> list(ZVKeyboard::FromJson(vlist));
    ASSERT_EQ(list->GetKeyCount(), 10);
    sUIShortkeyInfo key;
    EXPECT_TRUE(list->GetKeyCfg(9, key));
    EXPECT_EQ(key.AppPath, QStringLiteral("p9"));
    EXPECT_FALSE(list->GetKeyCfg(10, key));

    // Four refusals, each giving null: no Keys, Keys as an object, no LayoutType, and a top level
    // that is no object.
    EXPECT_EQ(ZVKeyboard::FromJson(Parse(R"({"LayoutType": 0})")), nullptr);
    EXPECT_EQ(ZVKeyboard::FromJson(Parse(R"({"LayoutType": 0, "Keys": {}})")), nullptr);
    EXPECT_EQ(ZVKeyboard::FromJson(Parse(R"({"Keys": []})")), nullptr);
    EXPECT_EQ(ZVKeyboard::FromJson(Parse(R"([1])")), nullptr);

    // Wrong-typed members read as absent.
    std::unique_ptr<ZVKeyboard> odd(
        ZVKeyboard::FromJson(Parse(R"({"LayoutType": 1, "Keys": [], "Size": "3", "CustomName": [1]})")));
    // The size given as the text "3" is not converted but read as 0, and the keyboard itself is
    // still accepted.
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->Size, 0);
    EXPECT_EQ(odd->GetKeyCount(), 24);
}

TEST(VKeyboardRecords, ListsAndStore)
{
    // The middle element has no Keys and is skipped without failing the whole list, so "b" moves
    // up to index 1.
    const Json::Value array = Parse(R"([{"LayoutType": 0, "Keys": [], "GUID": "a"},
                                        {"LayoutType": 3},
                                        {"LayoutType": 1, "Keys": [], "GUID": "b", "Size": 3}])");
    ZVKList list;
    ASSERT_TRUE(list.InitWithJson(array));
    EXPECT_EQ(list.Count(), 2);
    // A negative index gives the first keyboard, while one past the end gives null.
    EXPECT_EQ(list.FindVKByIndex(-3)->GUID, QStringLiteral("a"));
    EXPECT_EQ(list.FindVKByIndex(1)->GUID, QStringLiteral("b"));
    EXPECT_EQ(list.FindVKByIndex(2), nullptr);
    EXPECT_EQ(list.GetIndex(list.FindVK(QStringLiteral("b"))), 1);
    // A failed read also empties the list, so the two keyboards read before are gone, and an empty
    // list is written as null rather than as an empty array.
    EXPECT_FALSE(list.InitWithJson(Parse(R"({"a": 1})")));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.ToJson().isNull());

    // Round trip through the store, as the device export and import use it.
    ZVKeyboardMng::ResetDevVKeyboard(QStringLiteral("DEV_A"), array);
    // The rectangle was read with an empty key array and is exported with all 24 keys. Importing
    // that export for another device must give exactly the same JSON.
    const Json::Value exported = ZVKeyboardMng::GetZVKList(QStringLiteral("DEV_A"))->ToJson();
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(exported[1]["Size"].asInt(), 3);
    EXPECT_EQ(exported[1]["Keys"].size(), 24u);
    ZVKeyboardMng::ResetDevVKeyboard(QStringLiteral("DEV_B"), exported);
    EXPECT_EQ(ZVKeyboardMng::GetZVKList(QStringLiteral("DEV_B"))->ToJson(), exported);

    EXPECT_EQ(ZVKeyboardMng::FindVKeyboardByIndex(QStringLiteral("dev_a"), 0), nullptr); // case matters
    // A null value clears the device's keyboards, and GetZVKList still returns a list, now empty.
    ZVKeyboardMng::ResetDevVKeyboard(QStringLiteral("DEV_A"), Json::Value());
    EXPECT_EQ(ZVKeyboardMng::GetZVKList(QStringLiteral("DEV_A"))->Count(), 0);
    ZVKeyboardMng::Release();
}

} // namespace
