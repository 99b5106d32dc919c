// Plugin folders in a throw-away bundle's resource folder, with description
// packages made from given members.
#pragma once

#include "services/plugins/ZPluginMng.h"
#include "tests/common/res/ResTestUtil.h"
#include "tests/support/BundleFixture.h"

#include <gtest/gtest.h>
#include <map>

// Shared base of the plugin tests. Each test gets its own bundle in m_bundle, and the folder
// helpers write only below that bundle's Plugin directory.
class PluginFixture : public ::testing::Test {
public:
    using Members = std::map<QString, QByteArray>;

    // Together with kLang this covers both translation outcomes: Draw has a CN and an English
    // text, while Erase has no entry and must come back as it is.
    static constexpr const char* kDescrip =
        R"({"PluginName": "Tool", "FuncItems": [{"FuncName": "Draw", "cmd": "draw"}, {"FuncName": "Erase", "cmd": "erase"}]})";
    static constexpr const char* kVersion =
        R"({"PluginID": "TOOL000000000001", "PluginName": "Tool V", "Summary": "S", "Version": "1.2.3.4"})";
    static constexpr const char* kLang = R"({"Tool": {"CN": "工具"}, "Draw": {"CN": "画", "English": "Draw!"}})";

    static Members Valid()
    {
        return { { "Descrip.js", kDescrip }, { "Version.js", kVersion }, { "Lang.js", kLang }, { "Icon.png", "png" } };
    }

protected:
    void SetUp() override { ASSERT_TRUE(m_bundle.IsValid()); }
    // The registry list is static and outlives the fixture. Left uncleared, it would carry paths
    // of this test's bundle into the next test of the same process.
    void TearDown() override { PluginMng::ZPluginMng::m_vectPlugin.clear(); }

    static QByteArray Zip(const Members& members)
    {
        std::vector<ResTest::Entry> entries;
        for (const auto& m : members)
            entries.push_back({ m.first, m.second });
        return ResTest::Zip(entries);
    }

    QString PluginDir() const { return m_bundle.TabletRes() + "/Plugin"; }

    // Plugin folder `folder` with the program `exe` (none when empty) and the
    // package (none when `desc` is empty).
    void AddFolder(const QString& folder, const QString& exe, const QByteArray& desc)
    {
        // ASSERT_TRUE returns from this helper only, so a failed write is recorded as fatal while
        // the calling test continues.
        if (!exe.isEmpty()) {
            ASSERT_TRUE(m_bundle.WriteRes("Plugin/" + folder + "/" + exe, "program"));
        } else {
            ASSERT_TRUE(QDir().mkpath(PluginDir() + "/" + folder));
        }
        if (!desc.isEmpty()) {
            ASSERT_TRUE(m_bundle.WriteRes("Plugin/" + folder + "/desc.rs", desc));
        }
    }
    // The program takes the folder's name, which the registry needs to list it: folder Good must
    // hold Good.exe.
    void AddPlugin(const QString& name, const Members& members = Valid())
    {
        AddFolder(name, name + ".exe", Zip(members));
    }

    static std::vector<QString> ListedPaths()
    {
        std::vector<PluginMng::sPluginInfo> list;
        PluginMng::ZPluginMng::GetPlugins(list);
        std::vector<QString> paths;
        for (const auto& p : list)
            paths.push_back(p.AppPath);
        return paths;
    }

    BundleFixture m_bundle;
};
