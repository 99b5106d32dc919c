/*
 * Loads small JSON texts into the settings store's tree and checks which node a device name and an
 * application path lead to, and what the store reads from it or builds in it. The device is looked
 * up first, then the application among its "Apps", and the device's own node stands in when no
 * entry matches. Under the node found, the current group number picks a member of "KeyGroup", with
 * the node's flat key maps as the source when that group is not made. The tests share the store's
 * one tree through IEKeySetting::Root(), so each loads or resets it before its checks on stored
 * data. Those that count change posts must turn the event loop before they look at the count.
 */
#include "tests/settings/store/StoreFixture.h"

#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUITabletConfig.h"

#include <QCoreApplication>
#include <functional>

namespace {

// Counts "UIConfigChanged" deliveries.
struct ChangeCounter : ICmdMsgHandler {
    int count = 0;
    void OnCmd(QString name, sCmdParam& param) override
    {
        // The parameter is compared too: a post of the same name with another payload is not
        // counted, so the expected counts also hold the payload to two zeros and a null value.
        if (name == ZMsg::UIConfigChanged && param == sCmdParam(0, 0, Json::Value()))
            ++count;
    }
};

void Deliver()
{
    // The tests run no event loop, so posted commands wait until it is turned here. Several passes
    // also take in what the handling of an earlier event posted.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

using StoreLookup = StoreFixture;

// Every node carries its own "Tag", so the tag of the returned node tells which one was picked.
// Where two entries match, the first wins: "/A/paint.app" fits both "/A/Paint.app" and
// "/a/PAINT.app" and gives 0.
TEST_F(StoreLookup, EntryLookup)
{
    // Entries are tagged by "Tag"; the lookup must pick the tagged one. An
    // application is named by its bundle's path or any path inside it
    // (its executable), in any case; a file name alone names none.
    const struct {
        // JSON text put in unquoted as the value of "Apps", so a row can also hold something other
        // than an array, as the last one does.
        const char* apps;
        const char* app;
        int tag; // -1: the device node
    } cases[] = {
        { R"([{"AppPath": "/A/Photo.app", "Tag": 0}, {"AppPath": " /B/PHOTO.app ", "Tag": 1}])", "/b/photo.app", 1 },
        { R"([{"AppPath": "/A/Photo.app", "Tag": 0}, {"AppPath": " /B/PHOTO.app ", "Tag": 1}])", " /A/Photo.app ", 0 },
        { R"([{"AppPath": "/A/Photo.app", "Tag": 0}, {"AppPath": " /B/PHOTO.app ", "Tag": 1}])",
          "/A/Photo.app/Contents/MacOS/Photo", 0 },
        { R"([{"AppPath": "/A/Photo.app", "Tag": 0}, {"AppPath": " /B/PHOTO.app ", "Tag": 1}])",
          "/B/Photo.app/Contents/MacOS/photo-bin", 1 },
        { R"([{"AppPath": "/A/Photo.app", "Tag": 0}, {"AppPath": " /B/PHOTO.app ", "Tag": 1}])", "photo.app", -1 },
        { R"([{"AppPath": "/A/Photo.app", "Tag": 0}])", "/A/Photo", -1 },
        { R"([{"AppPath": "/A/Photo.app.bak/x", "Tag": 0}, {"AppPath": " /B/PHOTO.app ", "Tag": 1}])",
          "/A/Photo.app.bak/x", 0 },
        { R"([{"AppPath": "/A/MSPaint.app", "Tag": 0}, {"AppPath": "/A/Paint.app", "Tag": 1}])", "/A/Paint.app", 1 },
        { R"([{"AppPath": "/A/Paint.app", "Tag": 0}, {"AppPath": "/a/PAINT.app", "Tag": 1}])", "/A/paint.app", 0 },
        { R"([{"AppPath": "/A/Paint.app", "Tag": 0}, {"AppPath": "/B/Paint.app", "Tag": 1}])",
          "\\B\\Paint.app\\Contents\\MacOS\\Paint", 1 },
        { R"([{"AppPath": "", "Tag": 0}, {"AppPath": "   ", "Tag": 1}])", "", -1 },
        { R"([{"AppPath": "", "Tag": 0}, {"AppPath": "   ", "Tag": 1}])", " ", -1 },
        { R"([{"AppPath": "/A/Photo.app", "Tag": 0}])", "", -1 },
        { R"([7, "x", {"Tag": 0}, {"AppPath": 5, "Tag": 1}, {"AppPath": "/x/5", "Tag": 2}])", "/x/5", 2 },
        { R"([7, "x", {"Tag": 0}, {"AppPath": 5, "Tag": 1}, {"AppPath": "/x/5", "Tag": 2}])", "5", -1 },
        { R"({"AppPath": "/A/Photo.app"})", "/A/Photo.app", -1 },
    };
    for (const auto& c : cases) {
        // The device has no "KeyCfgGroupNum", so the current group is 0, the one the write further
        // down goes to.
        Load(std::string(R"({"DEV": {"Tag": -1, "KeyGroup": {"0": {"HKeys": 1}}, "Apps": )") + c.apps + "}}");
        const QString app = QString::fromUtf8(c.app);
        // The pointer leads into the tree itself. A failed match still gives the device node, not
        // null, because "DEV" exists.
        Json::Value* node = IEKeySetting::GetAppCfgEx(QStringLiteral("DEV"), app);
        ASSERT_NE(node, nullptr) << c.apps << " / " << c.app;
        EXPECT_EQ((*node)["Tag"].asInt(), c.tag) << c.apps << " / " << c.app;

        // Reads go to the same node that changes go to.
        (*node)["KeyGroup"]["0"]["HKeys"] = "here";
        // Entries start without a "KeyGroup"; the write above creates the path. GetAppCfg must
        // then find the same entry by itself and read group 0 of it.
        EXPECT_EQ(IEKeySetting::GetAppCfg(QStringLiteral("DEV"), app)["HKeys"], Json::Value("here"))
            << c.apps << " / " << c.app;
    }
}

TEST_F(StoreLookup, AbsentDevice)
{
    EXPECT_EQ(IEKeySetting::GetAppCfgEx(QStringLiteral("DEV"), QString()), nullptr); // null tree
    EXPECT_TRUE(IEKeySetting::GetAppCfg(QStringLiteral("DEV"), QString()).isNull());
    // The group number has no failure value: an absent device reads as "0", just like a device
    // without a number.
    EXPECT_EQ(IEKeySetting::GetKeyCfgGroupNum_Str(QStringLiteral("DEV")), "0");

    Load(R"({"DEV": {}, "NUM": 3, "LIST": []})");
    // With the file gone, a save by one of the calls below would show as the file coming back.
    QFile::remove(FilePath());
    // "dev" differs from "DEV" only in case and is not found: device names are matched exactly,
    // unlike application paths. "NUM" and "LIST" exist but are not objects, and count as no
    // device.
    for (const char* dev : { "dev", "NUM", "LIST", "" }) {
        EXPECT_EQ(IEKeySetting::GetAppCfgEx(QString::fromUtf8(dev), QStringLiteral("x")), nullptr) << dev;
        EXPECT_TRUE(IEKeySetting::GetAppCfg(QString::fromUtf8(dev), QString()).isNull()) << dev;
        IEKeySetting::CreateCfgArea_KeyGroup(QString::fromUtf8(dev), QString());
    }
    // Indexing a jsoncpp object by a missing name adds a null member, so the comparison of the
    // whole tree shows that a failed lookup left none behind.
    EXPECT_EQ(IEKeySetting::Root(), Parse(R"({"DEV": {}, "NUM": 3, "LIST": []})"));
    EXPECT_FALSE(QFile::exists(FilePath()));
}

TEST_F(StoreLookup, GroupNumberAndCopies)
{
    // Only numbers count as a group number: the string "2" reads as 0, and the real 3.9 is cut to
    // 3.
    Load(R"({"DEV": {"KeyGroup": {"0": {"HKeys": {"key0": 1}, "MKeys": 2}}, "PenKeys": {"key1": 3}},
             "STR": {"KeyCfgGroupNum": "2"}, "REAL": {"KeyCfgGroupNum": 3.9}})");
    // A missing group number reads as 0 and is added as null, written by the next save.
    EXPECT_EQ(IEKeySetting::GetKeyCfgGroupNum_Str(QStringLiteral("DEV")), "0");
    EXPECT_TRUE(IEKeySetting::Root()["DEV"].isMember("KeyCfgGroupNum"));
    EXPECT_EQ(IEKeySetting::GetKeyCfgGroupNum_Str(QStringLiteral("STR")), "0");
    EXPECT_EQ(IEKeySetting::GetKeyCfgGroupNum_Str(QStringLiteral("REAL")), "3");

    Json::Value cfg = IEKeySetting::GetAppCfg(QStringLiteral("DEV"), QStringLiteral("any"));
    // The result is put together from two places: the three key maps come from group 0, "PenKeys"
    // from the node itself. "SKeys", missing in the group, comes out as null.
    EXPECT_EQ(cfg, Parse(R"({"HKeys": {"key0": 1}, "MKeys": 2, "SKeys": null, "PenKeys": {"key1": 3}})"));
    cfg["HKeys"]["key0"] = 9; // a copy
    EXPECT_EQ(IEKeySetting::Root()["DEV"]["KeyGroup"]["0"]["HKeys"]["key0"], 1);

    IEKeySetting::Save();
    EXPECT_TRUE(ReadAll(FilePath()).contains("\"KeyCfgGroupNum\":null"));
}

TEST_F(StoreLookup, KeyGroupCreatedFromFlatMapsOnce)
{
    ZCmd::InitCmdObj();
    // No call registers the counter; constructing it is enough for it to receive commands, so it
    // has to exist before the first post.
    ChangeCounter counter;
    // The number 2 stands on the device alone, yet it names the group made in the entries too. The
    // first entry already has a group "0", which must not pass for the missing group "2".
    Load(R"({"DEV": {"KeyCfgGroupNum": 2, "HKeys": {"key0": {"EKFunc": 1}}, "Apps": [
                {"AppPath": "/A/One.app", "KeyGroup": {"0": {}}, "HKeys": {"key1": 1}, "MKeys": {"MKey0": 2}},
                {"AppPath": "/A/Two.app", "SKeys": {"key2": 3}}]}})");
    QFile::remove(FilePath());

    IEKeySetting::CreateCfgArea_KeyGroup(QStringLiteral("DEV"), QStringLiteral("/a/one.app"));
    // Through a const reference, indexing a missing member gives null without adding it, so the
    // checks below do not alter the entry.
    const Json::Value& one = IEKeySetting::Root()["DEV"]["Apps"][0];
    // The new group gets its three maps from the entry's flat ones, not from the device's "key0".
    // "SKeys", which the entry lacks, is stored as null.
    EXPECT_EQ(one["KeyGroup"]["2"], Parse(R"({"HKeys": {"key1": 1}, "SKeys": null, "MKeys": {"MKey0": 2}})"));
    EXPECT_EQ(one["HKeys"], Parse(R"({"key1": 1})")); // the flat maps stay
    EXPECT_FALSE(one.isMember("SKeys"));
    ASSERT_TRUE(QFile::exists(FilePath())); // saved
    Json::Value saved;
    ASSERT_TRUE(ZGlobal::JsonFromFile(FilePath(), saved, 1));
    // The whole tree went to the file, not just the new group.
    EXPECT_EQ(saved, IEKeySetting::Root());

    // A second application before the first post is delivered: one delivery.
    IEKeySetting::CreateCfgArea_KeyGroup(QStringLiteral("DEV"), QStringLiteral("/A/Two.app"));
    EXPECT_TRUE(IEKeySetting::Root()["DEV"]["Apps"][1]["KeyGroup"].isMember("2"));
    Deliver();
    EXPECT_EQ(counter.count, 1);

    // Existing groups: neither saved nor posted.
    QFile::remove(FilePath());
    IEKeySetting::CreateCfgArea_KeyGroup(QStringLiteral("DEV"), QStringLiteral("/a/one.app"));
    IEKeySetting::CreateCfgArea_KeyGroup(QStringLiteral("DEV"), QStringLiteral("/A/Two.app"));
    Deliver();
    EXPECT_EQ(counter.count, 1);
    EXPECT_FALSE(QFile::exists(FilePath()));

    // The device's own configuration.
    IEKeySetting::CreateCfgArea_KeyGroup(QStringLiteral("DEV"), QString());
    // An empty application name leads to the device's node, whose groups are separate from those
    // of its entries, so this one still had to be made and is posted once more.
    EXPECT_EQ(IEKeySetting::Root()["DEV"]["KeyGroup"]["2"]["HKeys"], Parse(R"({"key0": {"EKFunc": 1}})"));
    Deliver();
    EXPECT_EQ(counter.count, 2);
}

// jsoncpp throws when a string or number is indexed by name. A "KeyGroup" or a group of the wrong
// type therefore has to be replaced before it is filled. A null device node counts as an empty
// one, unlike the number and the list in AbsentDevice.
TEST_F(StoreLookup, KeyGroupOverWrongTypedMembers)
{
    ZCmd::InitCmdObj();
    const struct {
        const char* node;
        const char* group;
    } cases[] = {
        { R"({"KeyGroup": "x", "HKeys": 1})", R"({"HKeys": 1, "SKeys": null, "MKeys": null})" },
        { R"({"KeyGroup": {"0": 5}, "HKeys": 1})", R"({"HKeys": 1, "SKeys": null, "MKeys": null})" },
        { R"({"KeyGroup": {"0": null}, "HKeys": 1})", R"({"HKeys": 1, "SKeys": null, "MKeys": null})" },
        { R"(null)", R"({"HKeys": null, "SKeys": null, "MKeys": null})" },
    };
    for (const auto& c : cases) {
        Load(std::string(R"({"DEV": )") + c.node + "}");
        EXPECT_NO_THROW(IEKeySetting::CreateCfgArea_KeyGroup(QStringLiteral("DEV"), QStringLiteral("a")));
        // The flat value is copied whatever its type: the 1 under "HKeys" arrives in the group as
        // it is.
        EXPECT_EQ(IEKeySetting::Root()["DEV"]["KeyGroup"]["0"], Parse(c.group)) << c.node;
        EXPECT_NO_THROW(IEKeySetting::GetAppCfg(QStringLiteral("DEV"), QStringLiteral("a")));
    }
    // Takes in what the creations above posted, so that it does not reach a handler of a later
    // test.
    Deliver();
}

// A group that is not in the file (absent, null, of another type, or under
// a "KeyGroup" of another type) reads as the node's flat maps, as the driver
// reads it; reading adds nothing and writes nothing.
TEST_F(StoreLookup, AGroupNotMadeReadsAsTheFlatMaps)
{
    const struct {
        const char* groups;
        const char* hkeys;   // what group 1 reads
    } cases[] = {
        { R"({"0": {"HKeys": 7}})", "3" },
        { R"({"1": null})", "3" },
        { R"({"1": [5]})", "3" },
        { R"("x")", "3" },
        { R"({"1": {"HKeys": 8}})", "8" },
        { R"({"1": {"Name": "Draw"}})", "null" },   // made with a name only: no keys
    };
    for (const auto& c : cases) {
        // Each source has its own number: 3 is the device's flat map, 4 the entry's, 7 group 0 and
        // 8 group 1. The value read tells where it came from.
        Load(std::string(R"({"DEV": {"KeyCfgGroupNum": 1, "HKeys": 3, "KeyGroup": )") + c.groups
             + R"(, "Apps": [{"AppPath": "/A/Paint.app", "HKeys": 4}]}})");
        QFile::remove(FilePath());
        const Json::Value before = IEKeySetting::Root();
        EXPECT_EQ(IEKeySetting::GetAppCfg(QStringLiteral("DEV"), QString())["HKeys"], Parse(c.hkeys)) << c.groups;
        // The entry has no groups of its own and falls back to its own flat map, even in the row
        // where the device's group 1 holds 8.
        EXPECT_EQ(IEKeySetting::GetAppCfg(QStringLiteral("DEV"), QStringLiteral("/A/Paint.app"))["HKeys"], 4)
            << "the entry's flat map";
        // Here the number is present, so reading it adds no null member as it does in
        // GroupNumberAndCopies.
        IEKeySetting::GetKeyCfgGroupNum_Str(QStringLiteral("DEV"));
        EXPECT_EQ(IEKeySetting::Root(), before) << c.groups;
        EXPECT_FALSE(QFile::exists(FilePath()));
    }
}

// A configuration stored whole (as the brightness and sleep time are) makes
// a group not made yet only when its keys or dials differ from what the
// group reads as: the device settings' first opening stores the brightness,
// and that left the device's flat maps copied into a group.
TEST_F(StoreLookup, StoringTheSameKeysLeavesAGroupNotMade)
{
    const QString dev = QStringLiteral("DEV");
    const struct {
        const char* what;
        std::function<void(sUITabletConfig&)> change;
        bool made;
    } cases[] = {
        { "the brightness only", [](sUITabletConfig& c) { c.Brightness = 3; }, false },
        { "a key", [](sUITabletConfig& c) { c.HKeys[QStringLiteral("key0")].Keys = { 7 }; }, true },
        { "a dial", [](sUITabletConfig& c) { c.MKeys[QStringLiteral("MKey0")].Reverse = true; }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sUIShortkeyInfo key;
        key.Keys = { 6 };
        std::map<QString, sUIShortkeyInfo> keys{ { QStringLiteral("key0"), key } };
        Json::Value node(Json::objectValue);
        node["KeyCfgGroupNum"] = 0;
        // The flat maps are written by the store's own converters, so an unchanged configuration
        // turns back into the same JSON and does not look like a changed key or dial.
        node["HKeys"] = IEKeySetting::GetEKeysJS(keys);
        node["MKeys"]["MKey0"] = sUIMKeyInfo().ToJson();
        // Starts each row from an empty tree; a group made by the row before would make
        // IsKeyGroupMade true.
        IEKeySetting::Root() = Json::Value(Json::objectValue);
        IEKeySetting::Root()["DEV"] = node;

        sUITabletConfig config;
        ASSERT_TRUE(IEKeySetting::GetTabletConfig(dev, QString(), config));
        c.change(config);
        IEKeySetting::ModifyConfig(dev, QString(), config);
        EXPECT_EQ(IEKeySetting::IsKeyGroupMade(dev, QString()), c.made);
        sUITabletConfig read;
        ASSERT_TRUE(IEKeySetting::GetTabletConfig(dev, QString(), read));
        // What was stored must read back whether or not a group was made: from the flat maps in
        // the first row, from the new group in the others.
        EXPECT_EQ(IEKeySetting::GetEKeysJS(read.HKeys), IEKeySetting::GetEKeysJS(config.HKeys));
        EXPECT_EQ(read.MKeys[QStringLiteral("MKey0")].ToJson(), config.MKeys[QStringLiteral("MKey0")].ToJson());
        EXPECT_EQ(read.Brightness, config.Brightness);
    }
}
