// What the store reads of "EKeySetting.dt" and writes back: every text it
// reads whole comes back with the same meaning in valid UTF-8, every other
// one is kept aside with a word to the user; numbers are held within the
// range their member allows, so a save never writes one no reader takes.
#include "StoreFixture.h"

#include "common/base/ZJsonKeeps.h"
#include "common/base/ZJsonWrite.h"
#include "common/text/ZStrCoding.h"
#include "settings/records/sPreciseModeCfg.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUIPenConfig.h"
#include "tests/support/FileTexts.h"
#include "tests/support/NoticeCapture.h"

#include <QDir>
#include <cmath>
#include <limits>

namespace {

class StoreTexts : public StoreFixture {
protected:
    // The file as it is, read strictly; null when it is not whole.
    Json::Value FileNow()
    {
        const QByteArray text = ReadAll(FilePath());
        const int end = text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0');
        Json::Value value;
        std::string why;
        EXPECT_TRUE(ZStrCoding::ParseJsonFile(text.constData(), text.constData() + end, value, &why)) << why;
        return value;
    }
    void StartWith(const QByteArray& text)
    {
        ASSERT_TRUE(QDir(DataFolder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
        ASSERT_TRUE(WriteAll(FilePath(), text));
        IEKeySetting::Root() = Json::Value();
    }
};

} // namespace

// Each text through the store's start, a save of a change and a start again.
TEST_F(StoreTexts, EveryTextComesBackWithTheSameMeaningOrIsKeptAside)
{
    WriteFactory();
    for (const auto& row : TestHelper::FileTexts()) {
        SCOPED_TRACE(row.what);
        const QByteArray text = QByteArray(R"({"DEV_A": {"Probe": )") + row.value.c_str() + "\n, \"Brightness\": 1}}";
        const Json::Value meaning = TestHelper::MeaningOf(row);
        EXPECT_EQ(meaning.isNull(), !row.whole);
        StartWith(text);
        TestHelper::NoticeCapture notices;
        ASSERT_TRUE(IEKeySetting::LoadConfig());
        if (!row.whole) {
            // The factory settings in its place, its text aside, the user told.
            EXPECT_EQ(ReadAll(FilePath() + ".bad"), text);
            EXPECT_EQ(notices.told.size(), 1u);
            EXPECT_TRUE(!notices.told.empty() && notices.told[0].kind == sFileNotice::Damaged);
            EXPECT_EQ(IEKeySetting::Root(), Parse(kFactory));
            continue;
        }
        std::string where;
        EXPECT_TRUE(ZJson::SameMeaning(IEKeySetting::Root()["DEV_A"]["Probe"], meaning, &where)) << where;
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root()["DEV_A"]["Brightness"] = 2;
        }
        ASSERT_TRUE(IEKeySetting::Save());
        const Json::Value saved = FileNow();
        EXPECT_TRUE(ZJson::SameMeaning(saved["DEV_A"]["Probe"], meaning, &where)) << where;
        EXPECT_EQ(saved["DEV_A"]["Brightness"], 2);
        // Comments go with the save: the text that held them stays aside,
        // without a word.
        EXPECT_EQ(ReadAll(FilePath() + ".bad"), row.comments ? text : QByteArray());
        EXPECT_TRUE(notices.told.empty());
        // Text in the file's one form: UTF-8, not escaped.
        if (row.value.find("设备") != std::string::npos) {
            EXPECT_TRUE(ReadAll(FilePath()).contains("设备 é 😀"));
        }
        IEKeySetting::Root() = Json::Value();
        ASSERT_TRUE(IEKeySetting::LoadConfig());
        EXPECT_TRUE(ZJson::SameMeaning(IEKeySetting::Root()["DEV_A"]["Probe"], meaning, &where)) << where;
    }
}

// The store writes the file in one form whatever tree it holds: UTF-8,
// bytes that are no UTF-8 (a name a mail brought) as U+FFFD, never a number
// no reader takes.
TEST_F(StoreTexts, ASaveAlwaysWritesATextThatReadsWhole)
{
    Load(R"({"DEV_A": {"Name": "设备"}})");
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        IEKeySetting::Root()["DEV\xED\xA0\x80"]["Name"] = "a\xC3";
        IEKeySetting::Root()["DEV_A"]["Speed"] = std::numeric_limits<double>::infinity();
    }
    ASSERT_TRUE(IEKeySetting::Save());
    const QByteArray text = ReadAll(FilePath());
    EXPECT_TRUE(text.contains("\"设备\""));
    const Json::Value saved = FileNow();
    EXPECT_EQ(saved["DEV\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"]["Name"], "a\xEF\xBF\xBD");
    EXPECT_TRUE(saved["DEV_A"]["Speed"].isNull());
}

// Numbers at and beyond the range of float and int through the store's
// readers, a save and a read again: each is held within what its member
// allows (the mouse speed within its slider's share, 0 to 1, the tablet's
// fractions within it too, a display within those there may be, a dial
// group within its four), so no page computes with an infinity or
// overflows, and the file stays readable.
TEST_F(StoreTexts, NumbersAreHeldWithinTheRangeOfTheirMember)
{
    const struct {
        const char* what;
        const char* speed;
        const char* left;
        const char* screen;
        const char* group;
        float heldSpeed;
        float heldLeft;
        int heldScreen;
        int heldGroup;
    } rows[] = {
        {"beyond a float", "1e39", "1e39", "2147483647", "2147483647", 1.0f, 1.0f, 0, 0},
        {"below a float", "-1e39", "-1e39", "-2147483648", "-2147483648", 0.0f, 0.0f, 0, 0},
        {"the largest float", "3.4028234663852886e38", "3.4028234663852886e38", "2147483648", "4", 1.0f, 1.0f,
         0, 0},
        {"within", "0.25", "-0.1", "-1", "3", 0.25f, 0.0f, -1, 3},
        {"within the fractions", "0.75", "0.75", "0", "3", 0.75f, 0.75f, 0, 3},
        {"tiny", "1e-300", "1e-300", "63", "0", 0.0f, 0.0f, 63, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Load(std::string(R"({"DEV_A": {"KeyCfgGroupNum": 0, "AreaModel": 2, "MouseSpeed": )") + row.speed
             + R"(, "Left": )" + row.left + R"(, "Top": 0.0, "ScreenNum": )" + row.screen
             + R"(, "KeyGroup": {"0": {"MKeys": {"MKey0": {"Number": 0, "CurGroupIndex": )" + row.group
             + R"(, "MKeyType": 4, "Reverse": false, "Sensibility": 1}}}}}})");
        sUIPenConfig pen;
        ASSERT_TRUE(IEKeySetting::GetDigitalPenCfg("DEV_A", 0, QString(), pen));
        EXPECT_EQ(pen.MouseSpeed, row.heldSpeed);
        sUIAreaConfig area;
        ASSERT_TRUE(IEKeySetting::GetAreaConfig("DEV_A", area));
        EXPECT_EQ(area.Left, row.heldLeft);
        EXPECT_EQ(area.ScreenNum, row.heldScreen);
        std::map<QString, sUIMKeyInfo> dials;
        ASSERT_TRUE(IEKeySetting::GetMKeysSetting("DEV_A", QString(), dials));
        EXPECT_EQ(dials["MKey0"].CurGroupIndex, row.heldGroup);

        IEKeySetting::ModifyPenCfg("DEV_A", 0, QString(), pen);
        IEKeySetting::ModifyConfig("DEV_A", area);
        const Json::Value saved = FileNow()["DEV_A"];
        EXPECT_EQ(saved["MouseSpeed"].asDouble(), double(row.heldSpeed));
        EXPECT_EQ(float(saved["Left"].asDouble()), row.heldLeft);
        EXPECT_EQ(saved["ScreenNum"], row.heldScreen);
    }
}

// The precise mode's area as its record reads and sends it: a number beyond
// a float is held within one (an area no longer valid, refused), never
// written as an infinity no reader takes.
TEST(PreciseModeNumbers, ANumberBeyondAFloatIsNeverWrittenAsAnInfinity)
{
    Json::Value json;
    json["fScreenMapAreaLeft"] = 1e39;
    json["fScreenMapAreaRight"] = -1e39;
    json["fScreenMapAreaTop"] = 0.0;
    json["fScreenMapAreaBottom"] = 1.0;
    json["ScreenName"] = "0";
    sPreciseModeCfg cfg;
    ASSERT_TRUE(cfg.InitWithJson(json));
    EXPECT_TRUE(std::isfinite(cfg.fScreenMapAreaLeft));
    EXPECT_TRUE(std::isfinite(cfg.fScreenMapAreaRight));
    EXPECT_FALSE(cfg.IsValidArea());
    const std::string text = ZJson::CompactText(cfg.ToJson());
    Json::Value back;
    ASSERT_TRUE(ZStrCoding::ParseJsonFile(text.data(), text.data() + text.size(), back)) << text;
    EXPECT_EQ(back["fScreenMapAreaLeft"].asDouble(), double(std::numeric_limits<float>::max()));
}
