// The driver's key function record reads the store's JSON with the
// application's reader: both keep the same "Keys", and only values of the
// key table become key codes to post.
#include "driver/records/sEKInfo.h"
#include "settings/records/sUIShortkeyInfo.h"

#include <gtest/gtest.h>

namespace {

Json::Value Parse(const std::string& text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

TEST(KeyFunctionRecord, ReadsWhatTheApplicationReadsAndPostsOnlyKeyTableCodes)
{
    const struct {
        const char* json;
        std::vector<uint8_t> codes;   // what a press posts
    } cases[] = {
        {R"({"EKFunc": 1, "CombKeyMask": 3, "Keys": [6]})", {6}},
        {R"({"EKFunc": 1, "Keys": [262, 8]})", {8}},           // 262 names no key; it is not key 6
        {R"({"EKFunc": 1, "Keys": [-248, 8]})", {8}},          // nor is -248 key 8
        {R"({"EKFunc": 1, "Keys": [255, 0]})", {255, 0}},
        {R"({"EKFunc": 1, "Keys": ["x", 4.7, 9]})", {4, 9}},             // "x" is no key, not key 0
        {R"({"EKFunc": 1, "Keys": [4294967302, 2147483648, 9]})", {9}},  // nor is a number beyond 32 bits
        {R"({"EKFunc": 1, "Keys": null})", {}},
        {R"({"EKFunc": 2147483648, "Keys": 5, "AppPath": "/A.app"})", {}},
    };
    for (const auto& c : cases) {
        Json::Value json = Parse(c.json);
        sEKInfo driver;
        EXPECT_TRUE(driver.InitWithJson(json));
        sUIShortkeyInfo app;
        app.InitWithJson(json);
        EXPECT_EQ(driver.Keys, app.Keys) << c.json;
        EXPECT_EQ(driver.EKFunc, app.EKFunc) << c.json;
        EXPECT_EQ(driver.CombKeyMask, app.CombKeyMask) << c.json;
        EXPECT_EQ(driver.AppPath, app.AppPath) << c.json;
        EXPECT_EQ(driver.KeyCodes(), c.codes) << c.json;
        // Written back, the record reads the same.
        sEKInfo again;
        again.InitWithJson(driver.ToJson());
        EXPECT_EQ(again, driver) << c.json;
    }
}

} // namespace
