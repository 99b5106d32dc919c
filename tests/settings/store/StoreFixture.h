// A settings store working in a temporary data folder, with a "data.rs" of
// our own in a throw-away bundle.
#pragma once

#include "settings/store/IEKeySetting.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"
#include "tests/support/ZipData.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Base for tests of the static settings store. The store's state outlives a test, so SetUp points
// it at a fresh folder with an empty tree, and TearDown undoes both.
class StoreFixture : public ::testing::Test {
protected:
    // A small default for one device; 87 is 0x57, the option bits 0x40, 0x10, 0x4, 0x2 and 0x1.
    static constexpr const char* kFactory =
        R"({"DEV_A":{"KeyCfgGroupNum":0,"HKeys":{"key0":{"EKFunc":1}},"TabFuncOpts":87}})";

    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test's body, so no test runs without its
        // folders.
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_bundle.IsValid());
        IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("ekcfg")));
        IEKeySetting::SetDataFolder(DataFolder());
        IEKeySetting::Root() = Json::Value();
    }

    void TearDown() override
    {
        // Must happen here, while the folder still exists: m_data deletes it when the fixture is
        // destroyed, after TearDown.
        IEKeySetting::SetDataFolder(QString());
        IEKeySetting::Root() = Json::Value();
    }

    QString DataFolder() const { return m_data.path() + QStringLiteral("/Pellan/data"); }
    QString FilePath() const { return DataFolder() + QStringLiteral("/EKeySetting.dt"); }

    // Puts "data.rs" with the given entries into the bundle's resource folder.
    void WriteDataRs(const std::map<QString, QByteArray>& entries)
    {
        ASSERT_TRUE(m_bundle.WriteRes(QStringLiteral("data.rs"), ZipData(entries)));
    }
    void WriteFactory(const QByteArray& text = kFactory)
    {
        WriteDataRs({ { QStringLiteral("EKeySetting.dt"), text } });
    }

    static QByteArray ReadAll(const QString& path) { return TestHelper::ReadFile(path); }
    static bool WriteAll(const QString& path, const QByteArray& data) { return TestHelper::WriteFile(path, data); }

    static Json::Value Parse(const std::string& text)
    {
        Json::Value v;
        EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
        return v;
    }

    // Loads `text` as the whole tree.
    void Load(const std::string& text)
    {
        // Goes through the file, so a test can compare or reload it later. A failed ASSERT leaves
        // this function but not the test that called it.
        ASSERT_TRUE(WriteAll(FilePath(), QByteArray::fromStdString(text)));
        ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath()));
    }

    QTemporaryDir m_data;
    BundleFixture m_bundle;
};
