// The shared checks of mapping numbers: fractions and calibration values.
#include "settings/records/MapNumbers.h"
#include "settings/records/sPreciseModeCfg.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

// The range is closed at both ends, and -0.0 passes because it compares equal to 0.0. The values
// -1e-9 and 1.0000001 lie just outside, so a tolerance added to the check would break these rows.
// NaN answers false to every ordered comparison, so a check written as "not below 0 and not above
// 1" would let it in.
TEST(MapNumbers, Fractions)
{
    const struct {
        double v;
        bool ok;
    } cases[] = {
        {0.0, true}, {1.0, true}, {0.5, true}, {-0.0, true}, {-1e-9, false}, {1.0000001, false}, {-1.0, false},
        {1e12, false}, {-1e30, false}, {std::numeric_limits<double>::infinity(), false},
        {std::nan(""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapNumbers::IsFraction(c.v), c.ok) << c.v;
}

TEST(MapNumbers, Calibration)
{
    // The values column is empty for the refused rows because a refusal must also leave the output
    // empty. 3000000000 needs more than 32 bits, while 1e30 is whole but beyond int64_t, as is
    // 18446744073709551615.
    const struct {
        const char* json;
        bool ok;
        std::vector<int64_t> values;
    } cases[] = {
        {"[65536, 0, 0, 0, 65536, 0, 65536]", true, {65536, 0, 0, 0, 65536, 0, 65536}},
        {"[]", true, {}},
        {"[1, -2, 3000000000]", true, {1, -2, 3000000000LL}},
        {"[9223372036854775807, -9223372036854775808]", true, {INT64_MAX, INT64_MIN}},
        {"[100000000000000000.0]", true, {100000000000000000LL}},   // a whole real
        {"[1.5]", false, {}},
        {"[1e30]", false, {}},
        {"[18446744073709551615]", false, {}},
        {"[1, \"2\"]", false, {}},
        {"[1, null]", false, {}},
        {"[true]", false, {}},
        {"5", false, {}},
        {"{\"a\": 1}", false, {}},
    };
    for (const auto& c : cases) {
        Json::Value list;
        ASSERT_TRUE(Json::Reader().parse(c.json, list)) << c.json;
        // Starts with an old entry so that a read which appends, or one that fails without
        // clearing, shows up in the comparison below.
        std::vector<int64_t> values = {7};
        EXPECT_EQ(MapNumbers::ReadCalibration(list, values), c.ok) << c.json;
        EXPECT_EQ(values, c.values) << c.json;
    }
}

TEST(MapNumbers, PreciseModeAreaFromAMail)
{
    const struct {
        const char* right;
        bool valid;
    } cases[] = {
        {"0.75", true}, {"1", true}, {"1.5", false}, {"-1", false}, {"1e12", false}, {"1e300", false},
        {"\"0.5\"", true},   // a text reads as 0
    };
    for (const auto& c : cases) {
        Json::Value mail;
        const std::string text = std::string(R"({"fScreenMapAreaLeft": 0.25, "fScreenMapAreaTop": 0,
            "fScreenMapAreaBottom": 1, "ScreenName": "0", "fScreenMapAreaRight": )") + c.right + "}";
        ASSERT_TRUE(Json::Reader().parse(text, mail)) << c.right;
        sPreciseModeCfg cfg;
        // Reading accepts out-of-range numbers; the judgement falls to IsValidArea afterwards, so
        // a right edge of 1.5 passes here and fails on the next line.
        ASSERT_TRUE(cfg.InitWithJson(mail)) << c.right;
        EXPECT_EQ(cfg.IsValidArea(), c.valid) << c.right;
    }
}
