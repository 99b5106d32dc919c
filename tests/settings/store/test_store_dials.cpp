/*
 * Checks how dial records and a tablet's options pass between the store's JSON tree and the typed
 * records sUIMKeyInfo and sUITabletConfig. Reading tests load a tree from text, call the getter
 * and compare fields; writing tests call a Modify function and look at the tree or read it back.
 * Dials and keys sit in a key group, under the device or one of its applications, while the
 * options sit on the device itself. Reading dials can also write: records in the older-looking
 * short form are converted and saved.
 */
#include "tests/settings/store/StoreFixture.h"

#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUITabletConfig.h"

namespace {

// Stored and written values compare by their text: signed and unsigned spellings of a number are one value.
std::string Text(const Json::Value& v)
{
    return Json::FastWriter().write(v);
}

const QString kDev = QStringLiteral("DEV_A");

// The fields by which dials are compared, in the order the tables below spell them: { 3, 0, 2,
// false, 1 } is number 3, group 0, type 2, not reversed, sensibility 1. Comparing two maps of
// these needs the equality operator.
struct Dial {
    int number;
    int curGroup;
    unsigned type;
    bool reverse;
    int sensibility;
    bool operator==(const Dial& o) const
    {
        return number == o.number && curGroup == o.curGroup && type == o.type && reverse == o.reverse
            && sensibility == o.sensibility;
    }
};

std::map<QString, Dial> Dials(const std::map<QString, sUIMKeyInfo>& dials)
{
    std::map<QString, Dial> out;
    for (const auto& d : dials)
        out[d.first] = { d.second.Number, d.second.CurGroupIndex, d.second.MKeyType, d.second.Reverse,
                         d.second.Sensibility };
    return out;
}

} // namespace

using StoreDials = StoreFixture;

TEST_F(StoreDials, ReadDialRecords)
{
    const char* app = R"({"Number": 0, "CurGroupIndex": 1, "MKeyType": 4, "Reverse": true, "Sensibility": 2})";
    const char* tool = R"({"MKeyType": 2, "FuncGroupCount": 0})";
    // A record in the short form takes its number from its name: "MKey3" gives 3, and "MKeyx",
    // with no digits, gives 0. Its other fields become group 0, not reversed and sensibility 1.
    // One such record is enough to have the file saved, even beside one already in the full form.
    // "junk" and the bare number under "MKey5" are skipped and cause no save.
    const struct {
        std::string map; // the selected group's "MKeys"
        std::map<QString, Dial> dials;
        bool saved; // converted records are written back and saved
    } cases[] = {
        { std::string(R"({"MKey0": )") + app + "}", { { "MKey0", { 0, 1, 4, true, 2 } } }, false },
        { std::string(R"({"MKey3": )") + tool + R"(, "MKey0": )" + app + "}",
          { { "MKey0", { 0, 1, 4, true, 2 } }, { "MKey3", { 3, 0, 2, false, 1 } } }, true },
        { std::string(R"({"MKeyx": )") + tool + "}", { { "MKeyx", { 0, 0, 2, false, 1 } } }, true },
        { R"({"junk": {"a": 1}, "MKey5": 5})", {}, false },
        { "null", {}, false },
    };
    for (const auto& c : cases) {
        // "KeyCfgGroupNum" 1 makes "KeyGroup"/"1" the selected group, where the getter looks.
        Load(R"({"DEV_A": {"KeyCfgGroupNum": 1, "KeyGroup": {"1": {"MKeys": )" + c.map + "}}}}");
        // Taken before the getter runs, so an unwanted save shows as a difference.
        const QByteArray file = ReadAll(FilePath());
        std::map<QString, sUIMKeyInfo> dials;
        ASSERT_TRUE(IEKeySetting::GetMKeysSetting(kDev, QString(), dials)) << c.map;
        EXPECT_EQ(Dials(dials), c.dials) << c.map;
        if (!c.saved) {
            EXPECT_EQ(ReadAll(FilePath()), file) << c.map;
            continue;
        }
        // Reloading from disk makes the checks below see what was saved, not merely what was
        // changed in memory.
        ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath())) << c.map;
        const Json::Value& stored = IEKeySetting::Root()["DEV_A"]["KeyGroup"]["1"]["MKeys"];
        for (const auto& d : dials) // every record now in the application form
            EXPECT_EQ(Text(stored[d.first.toStdString()]), Text(d.second.ToJson())) << c.map;
        EXPECT_EQ(stored.size(), dials.size()) << c.map;
    }

    // The map starts with an entry to show that a failed read empties it rather than leaving old
    // dials behind.
    std::map<QString, sUIMKeyInfo> dials { { QStringLiteral("MKey9"), sUIMKeyInfo() } };
    EXPECT_FALSE(IEKeySetting::GetMKeysSetting(QStringLiteral("DEV_X"), QString(), dials));
    EXPECT_TRUE(dials.empty());
}

TEST_F(StoreDials, WriteDialRecords)
{
    // The application has no "KeyGroup" yet, so the write has to build the path. The group number
    // 2 comes from the device, even for an application's dials.
    Load(R"({"DEV_A": {"KeyCfgGroupNum": 2, "Apps": [{"AppPath": "/A/Paint.app"}]}})");
    sUIMKeyInfo dial;
    dial.Number = 1;
    dial.Sensibility = 3;
    std::map<QString, sUIMKeyInfo> dials { { QStringLiteral("MKey1"), dial } };
    ASSERT_TRUE(IEKeySetting::ModifyMKeysSetting(kDev, QStringLiteral("/A/Paint.app"), dials));
    EXPECT_EQ(IEKeySetting::Root()["DEV_A"]["Apps"][0]["KeyGroup"]["2"]["MKeys"]["MKey1"], dial.ToJson());

    dials.clear();
    ASSERT_TRUE(IEKeySetting::ModifyMKeysSetting(kDev, QString(), dials));
    // Holds whether the member is null or absent, because looking up a missing member also yields
    // null.
    EXPECT_TRUE(IEKeySetting::Root()["DEV_A"]["KeyGroup"]["2"]["MKeys"].isNull());
    EXPECT_FALSE(IEKeySetting::ModifyMKeysSetting(QStringLiteral("DEV_X"), QString(), dials));
}

TEST_F(StoreDials, TabletConfigOptions)
{
    // A missing "TabFuncOpts" adds 0x57 to the bits the record already has: 0x100 becomes 0x157. A
    // stored number replaces them, so 3 gives 3 and the 0x100 is lost. Null reads as 0, also for
    // "Brightness", whose default is otherwise 1. Wrong types and numbers beyond 32 bits give the
    // defaults; 4294967296 is one more than an unsigned 32-bit value holds.
    const struct {
        const char* node;
        unsigned recordBits;
        unsigned bits;
        int brightness;
        int dormant;
    } cases[] = {
        { "{}", 0, 0x57, 1, 0 },
        { "{}", 0x100, 0x157, 1, 0 },
        { R"({"TabFuncOpts": null, "Brightness": null, "DormantTime": null})", 0x100, 0, 0, 0 },
        { R"({"TabFuncOpts": "x", "Brightness": "y", "DormantTime": [1]})", 0, 0x57, 1, 0 },
        { R"({"TabFuncOpts": 3, "Brightness": 9, "DormantTime": 30})", 0x100, 3, 9, 30 },
        { R"({"TabFuncOpts": 0, "Brightness": 0})", 0, 0, 0, 0 },
        { R"({"TabFuncOpts": 4294967296, "Brightness": 2147483648, "DormantTime": -2147483649})", 0, 0x57, 1, 0 },
    };
    for (const auto& c : cases) {
        Load(std::string(R"({"DEV_A": )") + c.node + "}");
        sUITabletConfig config;
        config.TabFuncOpts = c.recordBits;
        ASSERT_TRUE(IEKeySetting::GetTabletConfig(kDev, QString(), config)) << c.node;
        EXPECT_EQ(config.TabFuncOpts, c.bits) << c.node;
        EXPECT_EQ(config.Brightness, c.brightness) << c.node;
        EXPECT_EQ(config.DormantTime, c.dormant) << c.node;
    }

    sUITabletConfig config;
    config.Brightness = 4;
    EXPECT_FALSE(IEKeySetting::GetTabletConfig(QStringLiteral("DEV_X"), QString(), config));
    // A failed read leaves this record as it was, unlike GetMKeysSetting, which empties its map.
    EXPECT_EQ(config.Brightness, 4);
}

TEST_F(StoreDials, TabletConfigRoundTrip)
{
    Load(R"({"DEV_A": {"Apps": [{"AppPath": "/A/Paint.app"}]}})");
    sUITabletConfig config;
    config.TabFuncOpts = 0x41;
    config.Brightness = 5;
    config.DormantTime = 10;
    config.HKeys[QStringLiteral("key1")].EKFunc = 0x8;
    config.SKeys[QStringLiteral("key0")].EKFunc = 0x10;
    config.MKeys[QStringLiteral("MKey0")].Sensibility = 4;
    IEKeySetting::ModifyConfig(kDev, QStringLiteral("/A/Paint.app"), config);
    ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath())); // saved

    // Options belong to the device; keys and dials to the application.
    const Json::Value& dev = IEKeySetting::Root()["DEV_A"];
    EXPECT_EQ(dev["TabFuncOpts"], 0x41);
    EXPECT_EQ(dev["Brightness"], 5);
    EXPECT_EQ(dev["DormantTime"], 10);
    // The tree has no "KeyCfgGroupNum", so the keys land in group "0".
    EXPECT_EQ(Text(dev["Apps"][0]["KeyGroup"]["0"]["HKeys"]["key1"]), Text(config.HKeys[QStringLiteral("key1")].ToJson()));

    sUITabletConfig back;
    ASSERT_TRUE(IEKeySetting::GetTabletConfig(kDev, QStringLiteral("/A/Paint.app"), back));
    EXPECT_EQ(back.TabFuncOpts, 0x41u);
    EXPECT_EQ(back.HKeys, config.HKeys);
    EXPECT_EQ(back.SKeys, config.SKeys);
    EXPECT_EQ(Dials(back.MKeys), Dials(config.MKeys));

    sUITabletConfig own;
    // An empty application path reads the device's own group. The application's keys must not
    // appear there, while the brightness is shared.
    ASSERT_TRUE(IEKeySetting::GetTabletConfig(kDev, QString(), own));
    EXPECT_TRUE(own.HKeys.empty());
    EXPECT_EQ(own.Brightness, 5);

    // A full copy of the tree, to show that an unknown device gets no node of its own.
    const Json::Value before = IEKeySetting::Root();
    IEKeySetting::ModifyConfig(QStringLiteral("DEV_X"), QString(), config);
    EXPECT_EQ(IEKeySetting::Root(), before);
}
