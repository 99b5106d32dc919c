/*
 * Checks how ZTestCfg turns a JSON configuration into two switches and a URL. The first test puts
 * values straight into the static m_vCfg to try the getters alone; the second goes through Init,
 * which reads TestCfg.js from the resource folder. Each Init must replace the value left by the
 * one before.
 */
#include "common/res/ZTestCfg.h"
#include "tests/support/BundleFixture.h"

#include <gtest/gtest.h>

namespace {

Json::Value Parse(const char* text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

} // namespace

TEST(ZTestCfg, ReadsSwitches)
{
    struct Case { const char* json; bool show; bool update; const char* url; };
    // Numbers count as switches, 1 on and 0 off; strings and arrays count as off. A URL that is
    // not a string, or a root that is not an object, gives the defaults.
    const Case cases[] = {
        {"{\"ShowSaveEKeyCfgBtn\": true, \"EnableAppUpdateTest\": 1, \"TestFileUrl\": \"http://t/x\"}",
         true, true, "http://t/x"},
        {"{\"EnableAppUpdateTest\": true}", false, true, nullptr},
        {"{\"ShowSaveEKeyCfgBtn\": 0, \"EnableAppUpdateTest\": false}", false, false, nullptr},
        {"{\"ShowSaveEKeyCfgBtn\": \"yes\", \"EnableAppUpdateTest\": [1], \"TestFileUrl\": 5}",
         false, false, nullptr},
        {"[true]", false, false, nullptr},
        {"null", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ZTestCfg::m_vCfg = Parse(c.json);
        EXPECT_EQ(ZTestCfg::IsShowExportEKeyCfgBtn(), c.show);
        EXPECT_EQ(ZTestCfg::IsEnableAppUpdateTest(), c.update);
        EXPECT_EQ(ZTestCfg::GetTestFileUrl().isNull(), c.url == nullptr);
        if (c.url) {
            EXPECT_EQ(ZTestCfg::GetTestFileUrl(), c.url);
        }
    }
}

TEST(ZTestCfg, ReadsTheResourceFolderFile)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    ZTestCfg::Init();
    EXPECT_TRUE(ZTestCfg::m_vCfg.isNull());
    ASSERT_TRUE(bundle.WriteRes("TestCfg.js", "{\"ShowSaveEKeyCfgBtn\": true, \"TestFileUrl\": \"http://t\"}"));
    ZTestCfg::Init();
    EXPECT_TRUE(ZTestCfg::IsShowExportEKeyCfgBtn());
    EXPECT_EQ(ZTestCfg::GetTestFileUrl(), "http://t");
    // The text breaks off after the colon. Init must then fall back to off and no URL, not keep
    // the values it read before.
    ASSERT_TRUE(bundle.WriteRes("TestCfg.js", "{\"ShowSaveEKeyCfgBtn\": "));
    ZTestCfg::Init();
    EXPECT_FALSE(ZTestCfg::IsShowExportEKeyCfgBtn());
    EXPECT_TRUE(ZTestCfg::GetTestFileUrl().isNull());
}
