#include "tests/settings/store/StoreFixture.h"

namespace {

const QString kDev = QStringLiteral("DEV_A");

// Application paths of the device, untrimmed, as stored.
std::vector<std::string> StoredPaths(const char* dev = "DEV_A")
{
    std::vector<std::string> paths;
    for (const Json::Value& e : IEKeySetting::Root()[dev]["Apps"])
        paths.push_back(e["AppPath"].asString());
    return paths;
}

} // namespace

using StoreApps = StoreFixture;

TEST_F(StoreApps, PathQueries)
{
    Load(R"({"DEV_A": {"Apps": [
        {"AppPath": " /Applications/Paint.app "}, {"AppPath": "  "}, {"AppPath": 5},
        {"AppPath": "/Apps/Photo Studio.app"}, {"AppPath": "/applications/paint.APP"}]},
        "DEV_B": {"Apps": {"AppPath": "/x.app"}}, "DEV_C": {},
        "DEV_D": {"Apps": [{"AppPath": "/Applications/MSPaint.app"}, {"AppPath": "/Applications/Paint.app"}]}})");

    EXPECT_EQ(IEKeySetting::GetAllAppPath(kDev),
              QStringList({ "/Applications/Paint.app", "/Apps/Photo Studio.app", "/applications/paint.APP" }));
    for (const char* dev : { "DEV_B", "DEV_C", "DEV_X" })
        EXPECT_TRUE(IEKeySetting::GetAllAppPath(QString::fromLatin1(dev)).isEmpty()) << dev;

    // An application's configuration name is its entry's path; any path of
    // the application (its bundle, in any case, or a path inside it) finds
    // it; a file name alone names none.
    const struct {
        const char* dev;
        const char* app;
        const char* name; // nullptr: a null text
    } cfgName[] = {
        { "DEV_A", "  /APPLICATIONS/PAINT.APP ", "/Applications/Paint.app" },
        { "DEV_A", "/Apps/Photo Studio.app", "/Apps/Photo Studio.app" },
        { "DEV_A", "/Apps/Photo Studio.app/Contents/MacOS/studio", "/Apps/Photo Studio.app" },
        { "DEV_A", "Photo Studio.app", nullptr },
        { "DEV_A", "/Applications", nullptr }, // contained only
        { "DEV_A", "", nullptr },
        { "DEV_D", "/Applications/Paint.app", "/Applications/Paint.app" },
        { "DEV_D", "/Applications/MSPaint.app/Contents/MacOS/MSPaint", "/Applications/MSPaint.app" },
        { "DEV_D", "Paint.app", nullptr },
        { "DEV_B", "/x.app", nullptr },
        { "DEV_X", "/Apps/Photo Studio.app", nullptr },
    };
    for (const auto& c : cfgName) {
        const QString dev = QString::fromLatin1(c.dev), app = QString::fromUtf8(c.app);
        const QString name = IEKeySetting::GetAppCfgName(dev, app);
        EXPECT_EQ(name.isNull(), c.name == nullptr) << c.dev << " " << c.app;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.dev << " " << c.app;
        EXPECT_EQ(IEKeySetting::GetAppPathByCfgName(dev, app), name) << c.dev << " " << c.app;
    }
}

TEST_F(StoreApps, CreateAppConfig)
{
    // The factory default knows DEV_A only.
    WriteFactory(R"({"DEV_A": {"TabFuncOpts": 87, "HKeys": {"key0": {"EKFunc": 1}}}})");
    const char* tree = R"({
        "DEV_A": {"TabFuncOpts": 1},
        "DEV_B": {"KeyCfgGroupNum": 1, "HKeys": {"key0": {"EKFunc": 4}}, "PenKeys": {"key0": {"EKFunc": 2}},
                  "KeyGroup": {"1": {"HKeys": {"key1": {"EKFunc": 8}}, "MKeys": {"MKey0": {}}}}}})";
    const struct {
        const char* dev;
        const char* entry; // the new entry, AppPath left out
    } cases[] = {
        // The factory node as it is: both programs read a group not made
        // as its flat maps, so no group is copied into each new entry.
        { "DEV_A", R"({"TabFuncOpts": 87, "HKeys": {"key0": {"EKFunc": 1}}})" },
        // No factory node: the current keys of the selected group, flat and
        // as group "0".
        { "DEV_B", R"({"HKeys": {"key1": {"EKFunc": 8}}, "SKeys": null, "MKeys": {"MKey0": {}},
                       "PenKeys": {"key0": {"EKFunc": 2}},
                       "KeyGroup": {"0": {"HKeys": {"key1": {"EKFunc": 8}}, "SKeys": null, "MKeys": {"MKey0": {}}}}})" },
        // Neither: the device node is created with null maps.
        { "DEV_N", R"({"HKeys": null, "SKeys": null, "MKeys": null,
                       "KeyGroup": {"0": {"HKeys": null, "SKeys": null, "MKeys": null}}})" },
    };
    for (const auto& c : cases) {
        Load(tree);
        const QString dev = QString::fromLatin1(c.dev);
        EXPECT_EQ(IEKeySetting::CreateAppConfig(dev, QStringLiteral(" /Applications/Paint.app")),
                  "/Applications/Paint.app");

        Json::Value expected = Parse(c.entry);
        expected["AppPath"] = " /Applications/Paint.app"; // untrimmed
        ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath())) << c.dev; // saved
        const Json::Value& apps = IEKeySetting::Root()[c.dev]["Apps"];
        ASSERT_EQ(apps.size(), 1u) << c.dev;
        EXPECT_EQ(apps[0], expected) << c.dev;
    }

    // No test for an existing entry: the same path twice makes two entries.
    Load(tree);
    IEKeySetting::CreateAppConfig(kDev, QStringLiteral("/A/Paint.app"));
    IEKeySetting::CreateAppConfig(kDev, QStringLiteral("/A/Paint.app"));
    EXPECT_EQ(StoredPaths(), std::vector<std::string>({ "/A/Paint.app", "/A/Paint.app" }));

    // A device node whose "Apps" cannot hold entries is left alone.
    Load(R"({"DEV_A": {"Apps": {"AppPath": "/x.app"}}})");
    EXPECT_TRUE(IEKeySetting::CreateAppConfig(kDev, QStringLiteral("/y.app")).isNull());
    EXPECT_EQ(IEKeySetting::Root()["DEV_A"]["Apps"], Parse(R"({"AppPath": "/x.app"})"));
}

TEST_F(StoreApps, RemoveAppConfig)
{
    // Pen settings named by the entries' paths, and by file name from an
    // earlier version.
    const char* tree = R"({"DEV_A": {
        "Apps": [{"AppPath": "/A/Paint.app"}, {"AppPath": "/B/Photo.app"}, {"AppPath": "/C/Paint.app"}],
        "DPens": {"PenID_1": {"/A/Paint.app": 1, "/C/Paint.app": 5, "Photo": 2, "DefaultSetting": 3},
                  "PenID_2": {"Photo": 4, "/B/Photo.app": 6}, "PenID_3": 7}}})";
    const struct {
        const char* app;
        const char* result; // nullptr: nothing removed
        std::vector<std::string> paths;
        const char* pens;
    } cases[] = {
        { "/B/Photo.app", "/B/Photo.app", { "/A/Paint.app", "/C/Paint.app" },
          R"({"PenID_1": {"/A/Paint.app": 1, "/C/Paint.app": 5, "DefaultSetting": 3}, "PenID_2": {}, "PenID_3": 7})" },
        // Of two copies the other keeps its settings.
        { " /C/Paint.app/Contents/MacOS/Paint ", "/C/Paint.app", { "/A/Paint.app", "/B/Photo.app" },
          R"({"PenID_1": {"/A/Paint.app": 1, "Photo": 2, "DefaultSetting": 3},
              "PenID_2": {"Photo": 4, "/B/Photo.app": 6}, "PenID_3": 7})" },
        // Any case names the entry.
        { "/b/photo.app", "/B/Photo.app", { "/A/Paint.app", "/C/Paint.app" },
          R"({"PenID_1": {"/A/Paint.app": 1, "/C/Paint.app": 5, "DefaultSetting": 3}, "PenID_2": {}, "PenID_3": 7})" },
        { "/B", nullptr, { "/A/Paint.app", "/B/Photo.app", "/C/Paint.app" },
          R"({"PenID_1": {"/A/Paint.app": 1, "/C/Paint.app": 5, "Photo": 2, "DefaultSetting": 3},
              "PenID_2": {"Photo": 4, "/B/Photo.app": 6}, "PenID_3": 7})" },
        { "Photo.app", nullptr, { "/A/Paint.app", "/B/Photo.app", "/C/Paint.app" },
          R"({"PenID_1": {"/A/Paint.app": 1, "/C/Paint.app": 5, "Photo": 2, "DefaultSetting": 3},
              "PenID_2": {"Photo": 4, "/B/Photo.app": 6}, "PenID_3": 7})" },
    };
    for (const auto& c : cases) {
        Load(tree);
        const QByteArray before = ReadAll(FilePath());
        const QString result = IEKeySetting::RemoveAppConfig(kDev, QString::fromUtf8(c.app));
        EXPECT_EQ(result.isNull(), c.result == nullptr) << c.app;
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.app;
        if (c.result)
            ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath())) << c.app; // saved
        else
            EXPECT_EQ(ReadAll(FilePath()), before) << c.app;
        EXPECT_EQ(StoredPaths(), c.paths) << c.app;
        EXPECT_EQ(IEKeySetting::Root()["DEV_A"]["DPens"], Parse(c.pens)) << c.app;
    }

    Load(R"({"DEV_A": {}})");
    EXPECT_TRUE(IEKeySetting::RemoveAppConfig(QStringLiteral("DEV_X"), QStringLiteral("/A/Paint.app")).isNull());
    EXPECT_TRUE(IEKeySetting::RemoveAppConfig(kDev, QStringLiteral("/A/Paint.app")).isNull());
    EXPECT_EQ(IEKeySetting::Root(), Parse(R"({"DEV_A": {}})"));
}

TEST_F(StoreApps, RemovingAnEntryLeavesTheDevicesOwnPenSettings)
{
    // An entry whose file name is empty (a "/" at the end) or is the device's
    // own name, or in the other Unicode form; beside it another entry, and
    // an earlier version's member named by a file name.
    const struct {
        const char* stored;
        const char* app;   // as the user's program names it
        const char* left;  // the first pen's members afterwards
    } cases[] = {
        { "/A/Krita.app/", "/A/Krita.app/Contents/MacOS/krita", R"({"DefaultSetting": 1, "/B/Photo.app": 3})" },
        { "/A/DefaultSetting.app", "/A/DefaultSetting.app",
          R"({"DefaultSetting": 1, "/B/Photo.app": 3, "Krita": 6})" },
        { "/A/Cafe\xCC\x81.app", "/A/Caf\xC3\xA9.app", R"({"DefaultSetting": 1, "/B/Photo.app": 3, "Krita": 6})" },
    };
    for (const auto& c : cases) {
        const std::string stored = c.stored;
        Load(R"({"DEV_A": {"Apps": [{"AppPath": ")" + stored + R"("}, {"AppPath": "/B/Photo.app"}],
            "DPens": {"PenID_1": {"DefaultSetting": 1, ")" + stored + R"(": 2, "/B/Photo.app": 3, "Krita": 6},
                      "PenID_3": {"DefaultSetting": 5}}}})");
        EXPECT_EQ(IEKeySetting::RemoveAppConfig(kDev, QString::fromUtf8(c.app)), QString::fromUtf8(c.stored)) << c.app;
        EXPECT_EQ(IEKeySetting::GetAllAppPath(kDev), QStringList({ "/B/Photo.app" })) << c.app;
        EXPECT_EQ(IEKeySetting::Root()["DEV_A"]["DPens"]["PenID_1"], Parse(c.left)) << c.app;
        EXPECT_EQ(IEKeySetting::Root()["DEV_A"]["DPens"]["PenID_3"], Parse(R"({"DefaultSetting": 5})")) << c.app;
    }
}

TEST_F(StoreApps, DigitalPenRemoveUsesTheEntrysPenSettings)
{
    const char* tree = R"({"DEV_A": {"Apps": [{"AppPath": "/Applications/Paint.app"}],
        "DPens": {"PenID_1": {"/Applications/Paint.app": 0, "Paint": 1, "DefaultSetting": 2}}}})";
    const struct {
        const char* app;
        const char* left;
    } cases[] = {
        { "/Applications/Paint.app", R"({"DefaultSetting": 2})" },
        { "/applications/paint.app/Contents/MacOS/Paint", R"({"DefaultSetting": 2})" },
        { "", R"({"/Applications/Paint.app": 0, "Paint": 1})" },
        { "/Other/Photo.app", R"({"/Applications/Paint.app": 0, "Paint": 1, "DefaultSetting": 2})" },
    };
    for (const auto& c : cases) {
        Load(tree);
        IEKeySetting::DigitalPen_RemoveAppConfig(kDev, QString::fromUtf8(c.app));
        EXPECT_EQ(IEKeySetting::Root()["DEV_A"]["DPens"]["PenID_1"], Parse(c.left)) << c.app;
    }
}

TEST_F(StoreApps, KeyGroupSelection)
{
    Load(R"({"DEV_A": {"KeyCfgGroupNum": 3}, "DEV_B": {}})");
    EXPECT_EQ(IEKeySetting::GetKeyCfgGroupNum(kDev), 3);
    EXPECT_EQ(IEKeySetting::GetKeyCfgGroupNum(QStringLiteral("DEV_B")), 0);
    EXPECT_EQ(IEKeySetting::GetKeyCfgGroupNum(QStringLiteral("DEV_X")), 0);

    IEKeySetting::SelectKeyCfgGroup(kDev, 1);
    IEKeySetting::SelectKeyCfgGroup(QStringLiteral("DEV_X"), 2);
    ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath()));
    EXPECT_EQ(IEKeySetting::GetKeyCfgGroupNum(kDev), 1);
    EXPECT_FALSE(IEKeySetting::Root().isMember("DEV_X"));
}

TEST_F(StoreApps, KeyGroupNames)
{
    const char* tree = R"({"DEV_A": {"HKeys": {"key0": {"EKFunc": 1}},
        "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 4}}, "Name": "Draw"}},
        "Apps": [{"AppPath": "/A/Paint.app", "SKeys": {"key1": {"EKFunc": 8}}}]}})";
    const struct {
        const char* app;
        int index;
        const char* path;  // of the group in the tree, below the device node
        const char* group; // after naming it "草图"
    } cases[] = {
        // A group that exists keeps its keys.
        { "", 0, "", R"({"HKeys": {"key0": {"EKFunc": 4}}, "Name": "草图"})" },
        // A missing group is made from the flat maps first.
        { "", 2, "", R"({"HKeys": {"key0": {"EKFunc": 1}}, "SKeys": null, "MKeys": null, "Name": "草图"})" },
        { "/A/Paint.app", 0, "Apps",
          R"({"HKeys": null, "SKeys": {"key1": {"EKFunc": 8}}, "MKeys": null, "Name": "草图"})" },
    };
    for (const auto& c : cases) {
        Load(tree);
        const QString app = QString::fromUtf8(c.app);
        const QString name = QStringLiteral("草图");
        IEKeySetting::SetKeyGroupName(kDev, app, c.index, name);
        ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath())) << c.app; // saved
        Json::Value& dev = IEKeySetting::Root()["DEV_A"];
        const Json::Value& owner = *c.path ? dev["Apps"][0] : dev;
        EXPECT_EQ(owner["KeyGroup"][std::to_string(c.index)], Parse(c.group)) << c.app << c.index;
        EXPECT_EQ(IEKeySetting::GetKeyGroupName(kDev, app, c.index), name);
    }

    // Reading a name creates nothing.
    Load(tree);
    const Json::Value before = IEKeySetting::Root();
    EXPECT_EQ(IEKeySetting::GetKeyGroupName(kDev, QString(), 0), "Draw");
    const QString missing = IEKeySetting::GetKeyGroupName(kDev, QString(), 5);
    EXPECT_TRUE(missing.isEmpty() && !missing.isNull());
    EXPECT_TRUE(IEKeySetting::GetKeyGroupName(kDev, QStringLiteral("/A/Paint.app"), 0).isEmpty());
    EXPECT_TRUE(IEKeySetting::GetKeyGroupName(QStringLiteral("DEV_X"), QString(), 0).isNull());
    EXPECT_EQ(IEKeySetting::Root(), before);

    IEKeySetting::SetKeyGroupName(QStringLiteral("DEV_X"), QString(), 0, QStringLiteral("x"));
    EXPECT_EQ(IEKeySetting::Root(), before);
}
