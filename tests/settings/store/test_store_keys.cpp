/*
 * Checks how the settings tree gives and takes key maps and dial steps by device, application and
 * selected group. The tests load a small JSON tree through the fixture, call the store, and then
 * compare the shared tree from Root(), and in places the file, with what is expected. Since that
 * tree is static state, the tests and the looped cases load it afresh, so one change cannot show
 * up in the next check. Reads must leave tree and file alone, key map writes reach the tree alone,
 * and a new device's node must reach the file too.
 */
#include "tests/settings/store/StoreFixture.h"

namespace {

const QString kDev = QStringLiteral("DEV_A");

// Device with group 1 selected: the device node, an entry with its groups and
// an entry that has only flat maps.
const char kTree[] = R"({"DEV_A": {"KeyCfgGroupNum": 1,
    "HKeys": {"key0": {"EKFunc": 64}},
    "PenKeys": {"key1": {"EKFunc": 2}},
    "KeyGroup": {"0": {"HKeys": {"key3": {"EKFunc": 1}}},
                 "1": {"HKeys": {"key0": {"EKFunc": 1}, "key50": {"EKFunc": 1}, "other": {"EKFunc": 1}},
                       "SKeys": {"key2": {"EKFunc": 16}}}},
    "Apps": [{"AppPath": "/A/Paint.app", "KeyGroup": {"1": {"HKeys": {"key4": {"EKFunc": 8}}}}},
             {"AppPath": "/B/Photo.app", "HKeys": {"key5": {"EKFunc": 4}}}]}})";

// Key name -> EKFunc.
std::map<QString, uint32_t> Funcs(const std::map<QString, sUIShortkeyInfo>& keys)
{
    // Keeps EKFunc alone, so comparisons made through this map say nothing about an entry's other
    // fields.
    std::map<QString, uint32_t> out;
    for (const auto& k : keys)
        out[k.first] = k.second.EKFunc;
    return out;
}

sUIShortkeyInfo Func(uint32_t kind)
{
    sUIShortkeyInfo info;
    info.EKFunc = kind;
    return info;
}

} // namespace

using StoreKeys = StoreFixture;

TEST_F(StoreKeys, ReadKeyMaps)
{
    // The group's map wins over the flat one: key0 reads as 1 from group 1, not 64 from the device
    // node. Pen keys come from the flat map even with a group selected. An application with an
    // entry gets its own maps, empty if it has none (Photo.app, type 2), while one without an
    // entry (Draw.app) gets the device's. Paths match whatever their case.
    const struct {
        const char* dev;
        const char* app;
        int type;
        bool ok;
        std::map<QString, uint32_t> funcs;
    } cases[] = {
        { "DEV_A", "", 0, true, { { "key0", 1 } } }, // key50 and other names are not read
        { "DEV_A", "", 1, true, { { "key2", 16 } } },
        { "DEV_A", "", 2, true, { { "key1", 2 } } },
        { "DEV_A", "/a/paint.app", 0, true, { { "key4", 8 } } },
        { "DEV_A", "/B/Photo.app", 0, true, { { "key5", 4 } } }, // no group yet: the flat map
        { "DEV_A", "/B/Photo.app", 2, true, {} },
        { "DEV_A", "/C/Draw.app", 0, true, { { "key0", 1 } } },
        { "DEV_A", "", 3, false, {} },
        { "DEV_X", "", 0, false, {} },
    };
    for (const auto& c : cases) {
        Load(kTree);
        // A copy, not a reference; otherwise the comparison after the read would hold the tree
        // against itself.
        const Json::Value tree = IEKeySetting::Root();
        const QByteArray file = ReadAll(FilePath());
        // The stale key must be gone afterwards, even when the call returns false: the output map
        // is emptied before anything is filled in.
        std::map<QString, sUIShortkeyInfo> keys { { QStringLiteral("stale"), Func(1) } };
        EXPECT_EQ(IEKeySetting::GetEKeysSetting(QString::fromLatin1(c.dev), QString::fromUtf8(c.app),
                                                EKeyType(c.type), keys),
                  c.ok)
            << c.dev << " " << c.app << " " << c.type;
        EXPECT_EQ(Funcs(keys), c.funcs) << c.dev << " " << c.app << " " << c.type;
        // Reading changes neither the tree nor the file.
        EXPECT_EQ(IEKeySetting::Root(), tree) << c.dev << " " << c.app << " " << c.type;
        EXPECT_EQ(ReadAll(FilePath()), file) << c.dev << " " << c.app << " " << c.type;
    }
}

TEST_F(StoreKeys, WriteKeyMaps)
{
    // Photo.app has no KeyGroup in the loaded tree, so its write has to make group 1 rather than
    // go to a flat map. Pen keys again stay outside the groups.
    const struct {
        const char* app;
        int type;
        const char* where; // member of the tree that holds the map, below "DEV_A"
    } cases[] = {
        { "", 0, "KeyGroup/1/HKeys" },
        { "", 1, "KeyGroup/1/SKeys" },
        { "", 2, "PenKeys" },
        { "/A/Paint.app", 0, "Apps/0/KeyGroup/1/HKeys" },
        { "/A/Paint.app", 2, "Apps/0/PenKeys" },
        { "/B/Photo.app", 1, "Apps/1/KeyGroup/1/SKeys" },
    };
    // Walks the path one part at a time. A number is an index only inside an array: "0" below Apps
    // picks the first entry, but "1" below KeyGroup is a member name. A member that does not exist
    // comes back as null.
    const auto at = [](const char* where) {
        Json::Value* v = &IEKeySetting::Root()["DEV_A"];
        for (const QString& part : QString::fromLatin1(where).split('/')) {
            bool index = false;
            const int i = part.toInt(&index);
            v = index && v->isArray() ? &(*v)[i] : &(*v)[part.toStdString()];
        }
        return *v;
    };
    for (const auto& c : cases) {
        Load(kTree);
        const QString app = QString::fromUtf8(c.app);
        std::map<QString, sUIShortkeyInfo> keys { { QStringLiteral("key7"), Func(0x400) } };
        IEKeySetting::ModifyEKeysSetting(kDev, app, EKeyType(c.type), keys);
        // A write replaces the whole map: key0, key50 and "other" of group 1 must not survive
        // beside key7.
        Json::Value expected;
        expected["key7"] = Func(0x400).ToJson();
        EXPECT_EQ(at(c.where), expected) << c.app << " " << c.type;
        std::map<QString, sUIShortkeyInfo> back;
        ASSERT_TRUE(IEKeySetting::GetEKeysSetting(kDev, app, EKeyType(c.type), back));
        EXPECT_EQ(Funcs(back), Funcs(keys)) << c.app << " " << c.type;

        // An empty map is stored as null.
        keys.clear();
        IEKeySetting::ModifyEKeysSetting(kDev, app, EKeyType(c.type), keys);
        EXPECT_TRUE(at(c.where).isNull()) << c.app << " " << c.type;
    }

    // Not saved; an unknown kind or device changes nothing.
    Load(kTree);
    const QByteArray file = ReadAll(FilePath());
    const Json::Value tree = IEKeySetting::Root();
    std::map<QString, sUIShortkeyInfo> keys { { QStringLiteral("key0"), Func(2) } };
    // These two calls come before the valid one, because the tree has to be compared while it
    // should still be untouched.
    IEKeySetting::ModifyEKeysSetting(kDev, QString(), EKeyType(3), keys);
    IEKeySetting::ModifyEKeysSetting(QStringLiteral("DEV_X"), QString(), EKeyType_HKey, keys);
    EXPECT_EQ(IEKeySetting::Root(), tree);
    IEKeySetting::ModifyEKeysSetting(kDev, QString(), EKeyType_HKey, keys);
    EXPECT_EQ(ReadAll(FilePath()), file);
}

TEST_F(StoreKeys, ParseAndWriteKeyMapJson)
{
    Json::Value map = Parse(R"({"key0": {"EKFunc": 1}, "key49": {"EKFunc": 2}, "key50": {"EKFunc": 4},
                                "key07": {"EKFunc": 8}, "Key1": {"EKFunc": 8}, "key1": 5})");
    // Parsing merges into the map it is given: key0 goes from 16 to 1 and x stays. Names count
    // from key0 to key49, without leading zeros and in lower case. A value that is no object, such
    // as the 5 of key1, still makes an entry, with EKFunc 0.
    std::map<QString, sUIShortkeyInfo> keys { { QStringLiteral("key0"), Func(16) }, { QStringLiteral("x"), Func(16) } };
    EXPECT_TRUE(IEKeySetting::ParseEKeysJS(map, keys));
    EXPECT_EQ(Funcs(keys), (std::map<QString, uint32_t> { { "key0", 1 }, { "key1", 0 }, { "key49", 2 }, { "x", 16 } }));

    Json::Value notMap = 7;
    keys.clear();
    EXPECT_TRUE(IEKeySetting::ParseEKeysJS(notMap, keys));
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(IEKeySetting::GetEKeysJS(keys).isNull());
}

TEST_F(StoreKeys, DialGroupInForce)
{
    // Group 1 is selected, but the Paint.app entry has group 0 alone, and no flat MKeys exist
    // anywhere, so a step written to the wrong place would show up as a new member.
    const char* tree = R"({"DEV_A": {"KeyCfgGroupNum": 1,
        "KeyGroup": {"1": {"MKeys": {"MKey1": {"Number": 1}}}},
        "Apps": [{"AppPath": "/A/Paint.app", "KeyGroup": {"0": {}}}]}})";
    const struct {
        const char* app;
        int dial;
        const char* where; // path of "CurGroupIndex" below "DEV_A"
    } cases[] = {
        { "", 1, R"(["KeyGroup", "1", "MKeys", "MKey1"])" },
        { "/C/Draw.app", 2, R"(["KeyGroup", "1", "MKeys", "MKey2"])" },
        // The entry's selected group does not exist yet: it is made, and
        // the step goes there.
        { "/a/paint.app", 1, R"(["Apps", 0, "KeyGroup", "1", "MKeys", "MKey1"])" },
    };
    for (const auto& c : cases) {
        Load(tree);
        IEKeySetting::SetMKeyMuxFuncIndex(kDev, QString::fromUtf8(c.app), c.dial, 3);
        const Json::Value path = Parse(c.where);
        Json::Value v = IEKeySetting::Root()["DEV_A"];
        // Strings in the path name members and numbers index arrays, so "1" is a group and 0 an
        // application entry.
        for (const Json::Value& p : path)
            v = p.isString() ? v[p.asString()] : v[p.asUInt()];
        EXPECT_EQ(v["CurGroupIndex"], 3) << c.app;
        // Never into the flat maps that the groups not made read.
        EXPECT_FALSE(IEKeySetting::Root()["DEV_A"].isMember("MKeys")) << c.app;
        EXPECT_FALSE(IEKeySetting::Root()["DEV_A"]["Apps"][0].isMember("MKeys")) << c.app;
    }
    // An unknown device must not be made by setting a step on it.
    Load(tree);
    const Json::Value before = IEKeySetting::Root();
    IEKeySetting::SetMKeyMuxFuncIndex(QStringLiteral("DEV_X"), QString(), 1, 3);
    EXPECT_EQ(IEKeySetting::Root(), before);
}

TEST_F(StoreKeys, AddNewTabletConfig)
{
    Load(R"({"DEV_A": {"Brightness": 2}})");
    Json::Value node = Parse(R"({"Brightness": 3})");
    IEKeySetting::AddNewTabletConfig(kDev, node);
    IEKeySetting::AddNewTabletConfig(QStringLiteral("DEV_B"), node);
    // Nothing calls Save here: reading the file back shows that adding a device writes it. The
    // node given replaces that of a known device (Brightness 2 becomes 3) and is added for a new
    // one.
    ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath()));
    EXPECT_EQ(IEKeySetting::Root(), Parse(R"({"DEV_A": {"Brightness": 3}, "DEV_B": {"Brightness": 3}})"));
}
