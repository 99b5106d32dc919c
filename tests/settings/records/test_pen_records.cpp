/*
 * Checks the pen settings and the screen area of the precise mode. The pen part works in memory:
 * options are bits in one number, and shortcut keys are stored and fetched by a name that is
 * adjusted on the way in. The precise mode part goes through JSON, where a missing member refuses
 * the whole object but a member of the wrong type does not.
 */
#include "settings/records/sPreciseModeCfg.h"
#include "settings/records/sUIPenConfig.h"

#include <gtest/gtest.h>

namespace {

sUIShortkeyInfo Key(uint32_t kind)
{
    sUIShortkeyInfo k;
    k.EKFunc = kind;
    return k;
}

} // namespace

TEST(PenConfig, DefaultsOptionsAndKeys)
{
    sUIPenConfig p;
    EXPECT_EQ(p.PenFuncOpt, 3u);
    EXPECT_TRUE(p.IsEnable(sUIPenConfig::PenOpt_Tilt));
    EXPECT_TRUE(p.IsEnable(sUIPenConfig::PenOpt_Pressure));
    EXPECT_FLOAT_EQ(p.MouseSpeed, 0.5f);
    EXPECT_EQ(p.MaxPressSensitivity, 1);
    EXPECT_EQ(p.Ctr0X | p.Ctr0Y | p.Ctr1X | p.Ctr1Y | p.Ctr2X | p.Ctr2Y, 0);

    // The enum value is a bit position, not a mask: option 3 sets 1 << 3, which is 8. Starting
    // from 0 shows that no other bit is touched.
    for (int opt = 0; opt < 6; ++opt) {
        sUIPenConfig q;
        q.PenFuncOpt = 0;
        q.Enable(sUIPenConfig::emPenFuncOpt(opt), true);
        EXPECT_EQ(q.PenFuncOpt, 1u << opt);
    }
    // Bit 6 is set in 0xFF, yet option 6 is past the last one: it reads as disabled, and switching
    // it off must leave the bit alone.
    p.PenFuncOpt = 0xFF;
    EXPECT_FALSE(p.IsEnable(sUIPenConfig::emPenFuncOpt(6)));
    p.Enable(sUIPenConfig::emPenFuncOpt(6), false);
    EXPECT_EQ(p.PenFuncOpt, 0xFFu);

    // No prefix test: "HKey" becomes "key", other names stay as they are.
    p.SetShortkeyInfo(QStringLiteral("HKey1"), Key(0x2));
    p.SetShortkeyInfo(QStringLiteral("pen"), Key(0x4));
    sUIShortkeyInfo out;
    EXPECT_TRUE(p.GetShortkeyInfo(QStringLiteral("key1"), out));
    EXPECT_EQ(out.EKFunc, 0x2u);
    EXPECT_TRUE(p.GetShortkeyInfo(QStringLiteral("pen"), out));
    EXPECT_EQ(out.EKFunc, 0x4u);
    EXPECT_FALSE(p.GetShortkeyInfo(QStringLiteral("SKey1"), out));
}

TEST(PreciseMode, JsonForm)
{
    sPreciseModeCfg in;
    in.fScreenMapAreaLeft = 0.25f;
    in.fScreenMapAreaRight = 0.75f;
    in.fScreenMapAreaTop = 0.0f;
    in.fScreenMapAreaBottom = 1.0f;
    in.ScreenName = QStringLiteral("显示器 2");
    const Json::Value json = in.ToJson();
    EXPECT_TRUE(json["fScreenMapAreaBottom"].isDouble());
    EXPECT_TRUE(json["fScreenMapAreaTop"].isDouble());

    sPreciseModeCfg out;
    ASSERT_TRUE(out.InitWithJson(json));
    EXPECT_EQ(out.ToJson(), json);
    EXPECT_EQ(out.ScreenName, in.ScreenName);

    // All five members or nothing.
    for (const std::string& key : json.getMemberNames()) {
        Json::Value partial = json;
        partial.removeMember(key);
        // Starts with 0.5 where the JSON holds 0.25, so a reader that copied members before
        // finding one missing would be caught.
        sPreciseModeCfg kept;
        kept.fScreenMapAreaLeft = 0.5f;
        EXPECT_FALSE(kept.InitWithJson(partial)) << key;
        EXPECT_FLOAT_EQ(kept.fScreenMapAreaLeft, 0.5f) << key;
    }
    Json::Value odd = json;
    odd["fScreenMapAreaLeft"] = "left";
    odd["ScreenName"] = Json::Value(Json::arrayValue);
    EXPECT_NO_THROW(EXPECT_TRUE(out.InitWithJson(odd)));
    // Presence is what counts for acceptance; the text in place of a number reads as 0 and
    // replaces the earlier 0.25.
    EXPECT_FLOAT_EQ(out.fScreenMapAreaLeft, 0.0f);
    EXPECT_TRUE(out.ScreenName.isEmpty());
    EXPECT_FALSE(out.InitWithJson(Json::Value()));
    EXPECT_FALSE(out.InitWithJson(Json::Value(Json::arrayValue)));
}
