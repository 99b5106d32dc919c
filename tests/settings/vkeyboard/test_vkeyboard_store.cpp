// The keyboard store with its file "vk.js" in a temporary data folder and a
// "data.rs" of our own in a throw-away bundle.
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/common/res/ResTestUtil.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/LogCapture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

const char kFactory[] = R"({"FACTORY": [{"LayoutType": 3, "GUID": "{f}", "CustomName": "F", "Keys": []}]})";
const char kUser[] = R"({"EMPTY": null,
    "USER": [{"LayoutType": 0, "GUID": "{a}", "CustomName": "A", "Keys": [{"EKFunc": 8, "AppPath": "/x"}]},
             {"LayoutType": 1, "GUID": "{b}", "CustomName": "B", "Size": 2, "Keys": []}],
    "NOT_A_LIST": {"LayoutType": 0}})";

class VKeyboardStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_bundle.IsValid());
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(Folder());
    }
    void TearDown() override
    {
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(QString());
    }

    QString Folder() const { return m_data.path() + QStringLiteral("/Pellan/data"); }
    QString File() const { return Folder() + QStringLiteral("/vk.js"); }

    void WriteDataRs(const QString& entry, const QByteArray& content)
    {
        ASSERT_TRUE(m_bundle.WriteRes(QStringLiteral("data.rs"), ResTest::Zip({ { entry, content } })));
    }
    void WriteDataRs(const QByteArray& vk) { WriteDataRs(QStringLiteral("vk.js"), vk); }
    static bool Write(const QString& path, const QByteArray& data) { return ResTest::WriteFile(path, data); }
    static QByteArray Read(const QString& path) { return ResTest::ReadFile(path); }
    static Json::Value Parse(const QByteArray& text)
    {
        Json::Value v;
        EXPECT_TRUE(Json::Reader().parse(text.toStdString(), v)) << text.toStdString();
        return v;
    }
    static int Count(const char* dev) { return ZVKeyboardMng::GetZVKList(QString::fromLatin1(dev))->Count(); }

    QTemporaryDir m_data;
    BundleFixture m_bundle;
};

TEST_F(VKeyboardStore, LoadReadsEveryDeviceList)
{
    WriteDataRs(kFactory);
    ASSERT_TRUE(Write(File(), kUser));
    ASSERT_TRUE(ZVKeyboardMng::Load());

    EXPECT_EQ(Count("USER"), 2);
    ZVKeyboard* a = ZVKeyboardMng::FindVKeyboard(QStringLiteral("USER"), QStringLiteral("{a}"));
    ASSERT_TRUE(a);
    sUIShortkeyInfo key;
    ASSERT_TRUE(a->GetKeyCfg(0, key));
    EXPECT_EQ(key.AppPath, QStringLiteral("/x"));
    EXPECT_EQ(ZVKeyboardMng::FindVKeyboardByIndex(QStringLiteral("USER"), 1)->Size, 2);
    EXPECT_EQ(ZVKeyboardMng::FindVKeyboard(QStringLiteral("user"), QStringLiteral("{a}")), nullptr);
    EXPECT_EQ(ZVKeyboardMng::FindVKeyboard(QStringLiteral("FACTORY"), QStringLiteral("{f}")), nullptr);
    EXPECT_EQ(Read(File()), QByteArray(kUser)); // a good file is left alone

    // Saving writes the lists read, and every device looked up meanwhile as null;
    // a member that was no list has gone, kept in the file's copy.
    ASSERT_TRUE(ZVKeyboardMng::Save());
    EXPECT_EQ(Read(File() + ".bad"), QByteArray(kUser));
    const Json::Value saved = Parse(Read(File()));
    EXPECT_EQ(saved.getMemberNames(), (std::vector<std::string>{ "FACTORY", "USER", "user" }));
    EXPECT_TRUE(saved["FACTORY"].isNull());
    EXPECT_EQ(saved["USER"].size(), 2u);
    EXPECT_EQ(saved["USER"][0]["Keys"][0]["AppPath"].asString(), "/x");
    EXPECT_EQ(saved["USER"][1]["Keys"].size(), 24u);
}

TEST_F(VKeyboardStore, SaveAndReloadKeepsEveryKeyboard)
{
    const QString dev = QStringLiteral("DEV_名");
    const QString guid = ZVKeyboardMng::CreateVKeyboard(dev, ZVKeyboard::Layout_Rect);
    ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(dev, guid);
    kb->Size = 4;
    kb->Transparency = 30;
    kb->CustomName = QStringLiteral("名字");
    sUIShortkeyInfo key;
    key.EKFunc = 8;
    key.AppPath = QStringLiteral("/Applications/Draw.app");
    ASSERT_TRUE(kb->SetKeyCfg(23, key));
    ZVKeyboardMng::CreateVKeyboard(dev, ZVKeyboard::Layout_Ring);
    const Json::Value before = ZVKeyboardMng::GetDevVKListJson(dev);

    ASSERT_TRUE(ZVKeyboardMng::Save());
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{ "vk.js" }); // no temporary left
    ZVKeyboardMng::Release();
    EXPECT_EQ(Count("DEV_名"), 0);
    ASSERT_TRUE(ZVKeyboardMng::LoadCfg(File()));
    EXPECT_EQ(ZVKeyboardMng::GetDevVKListJson(dev), before);
    EXPECT_EQ(ZVKeyboardMng::FindVKeyboardByIndex(dev, 0)->CustomName, QStringLiteral("名字"));
}

TEST_F(VKeyboardStore, WhatDoesNotReadIsLoggedAndKeptAsideBeforeTheFirstSaveDropsIt)
{
    const struct {
        const char* note;
        QByteArray text;
        QStringList skipped;
    } cases[] = {
        {"a list that is no array", R"({"A": [], "B": {"LayoutType": 0}, "C": 7})", {"B", "C"}},
        {"keyboards that do not read", R"({"A": [{"LayoutType": 0, "Keys": []}, {"LayoutType": 1}, 5,
            {"LayoutType": 2, "Keys": {}}]})", {"A[1]", "A[2]", "A[3]"}},
        {"nothing: an empty list as saved", R"({"A": null, "B": [{"LayoutType": 0, "Keys": []}]})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        ZVKeyboardMng::Release();
        QFile::remove(File() + ".bad");
        ASSERT_TRUE(Write(File(), c.text));
        LogCapture log;
        ASSERT_TRUE(log.IsOpen());
        ASSERT_TRUE(ZVKeyboardMng::LoadCfg(File()));
        const QStringList told = log.Lines().filter("do not read");
        if (c.skipped.isEmpty()) {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        } else {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].endsWith(c.skipped.join(", "))) << told[0].toStdString();
        }
        EXPECT_EQ(Read(File()), c.text);   // loading writes nothing

        ASSERT_TRUE(ZVKeyboardMng::Save());
        EXPECT_EQ(QFile::exists(File() + ".bad"), !c.skipped.isEmpty());
        if (!c.skipped.isEmpty()) {
            EXPECT_EQ(Read(File() + ".bad"), c.text);
        }
        // Only the first save: nothing of the file it writes is left out.
        QFile::remove(File() + ".bad");
        ASSERT_TRUE(ZVKeyboardMng::Save());
        EXPECT_FALSE(QFile::exists(File() + ".bad"));
    }
}

TEST_F(VKeyboardStore, NoSaveDropsWhatDidNotReadWhenItsCopyCannotBeKept)
{
    const QByteArray text = R"({"A": [{"LayoutType": 0, "Keys": []}, {"LayoutType": 1}]})";
    ASSERT_TRUE(Write(File(), text));
    ASSERT_TRUE(ZVKeyboardMng::LoadCfg(File()));
    ASSERT_TRUE(QDir().mkpath(File() + ".bad/taken"));   // a folder where the copy goes
    EXPECT_FALSE(ZVKeyboardMng::Save());
    EXPECT_EQ(Read(File()), text);
    ASSERT_TRUE(QDir(File() + ".bad").removeRecursively());
    ASSERT_TRUE(ZVKeyboardMng::Save());
    EXPECT_EQ(Read(File() + ".bad"), text);
}

struct Fallback {
    const char* note;
    bool present;
    QByteArray content;
    bool keptAside;
};

TEST_F(VKeyboardStore, UnreadableFileFallsBackToTheDefault)
{
    const std::vector<Fallback> cases = {
        { "missing", false, {}, false },
        { "empty", true, "", false },
        { "text null (an empty store saved)", true, "null", false },
        { "array root", true, R"([{"LayoutType": 0, "Keys": []}])", true },
        { "cut short", true, R"({"USER": [{"LayoutType": 0, "Ke)", true },
        { "not JSON", true, "\x01\x02garbage", true },
    };
    WriteDataRs(kFactory);
    for (const Fallback& c : cases) {
        ZVKeyboardMng::Release();
        QFile::remove(File());
        QFile::remove(File() + ".bad");
        if (c.present) {
            ASSERT_TRUE(Write(File(), c.content)) << c.note;
        }
        ASSERT_TRUE(ZVKeyboardMng::Load()) << c.note;
        EXPECT_EQ(Read(File()), QByteArray(kFactory)) << c.note;
        EXPECT_EQ(Count("FACTORY"), 1) << c.note;
        EXPECT_EQ(QFile::exists(File() + ".bad"), c.keptAside) << c.note;
        if (c.keptAside) {
            EXPECT_EQ(Read(File() + ".bad"), c.content) << c.note;
        }
    }
}

TEST_F(VKeyboardStore, NothingToLoadLeavesTheStoreEmpty)
{
    // No "data.rs", then one without "vk.js", then a default that is no object.
    EXPECT_FALSE(ZVKeyboardMng::Load());
    EXPECT_FALSE(QFile::exists(File()));
    WriteDataRs(QStringLiteral("other.js"), "{}");
    EXPECT_FALSE(ZVKeyboardMng::Load());
    WriteDataRs("[1, 2]");
    EXPECT_FALSE(ZVKeyboardMng::Load());
    EXPECT_EQ(Count("FACTORY"), 0);

    // A file that cannot be read leaves what the store holds.
    ZVKeyboardMng::CreateVKeyboard(QStringLiteral("KEEP"), ZVKeyboard::Layout_Ring);
    EXPECT_FALSE(ZVKeyboardMng::LoadCfg(File() + ".none"));
    EXPECT_EQ(Count("KEEP"), 1);
}

TEST_F(VKeyboardStore, ResetOfOneDeviceLeavesTheOthers)
{
    ASSERT_TRUE(Write(File(), kUser));
    ASSERT_TRUE(ZVKeyboardMng::LoadCfg(File()));
    ZVKeyboardMng::CreateVKeyboard(QStringLiteral("OTHER"), ZVKeyboard::Layout_HList);

    ZVKeyboardMng::ResetDevVKeyboard(QStringLiteral("USER"), Parse(kFactory)["FACTORY"]);
    EXPECT_EQ(Count("USER"), 1);
    EXPECT_EQ(ZVKeyboardMng::FindVKeyboardByIndex(QStringLiteral("USER"), 0)->GUID, QStringLiteral("{f}"));
    EXPECT_EQ(Count("OTHER"), 1);
    // An import whose list is null empties the device; the file keeps the old
    // keyboards until the next save.
    ZVKeyboardMng::ResetDevVKeyboard(QStringLiteral("USER"), Json::Value());
    EXPECT_EQ(Count("USER"), 0);
    EXPECT_EQ(Read(File()), QByteArray(kUser));
    ASSERT_TRUE(ZVKeyboardMng::Save());
    EXPECT_TRUE(Parse(Read(File()))["USER"].isNull());
}

TEST_F(VKeyboardStore, SaveFailsWhenTheFolderCannotBeWritten)
{
    ASSERT_TRUE(Write(m_data.path() + "/blocker", "x"));
    ZVKeyboardMng::SetDataFolder(m_data.path() + "/blocker/data");
    ZVKeyboardMng::CreateVKeyboard(QStringLiteral("D"), ZVKeyboard::Layout_Ring);
    EXPECT_FALSE(ZVKeyboardMng::Save());
    EXPECT_EQ(Count("D"), 1);
}

TEST_F(VKeyboardStore, ExportsFromAnotherThreadWhileTheMainThreadReplaces)
{
    const Json::Value two = Parse(kUser)["USER"];
    std::atomic<bool> stop{ false };
    std::atomic<int> bad{ 0 };
    std::thread exporter([&] {
        while (!stop) {
            const Json::Value list = ZVKeyboardMng::GetDevVKListJson(QStringLiteral("RACE"));
            if (!list.isNull() && list.size() != 2)
                ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i)
        ZVKeyboardMng::ResetDevVKeyboard(QStringLiteral("RACE"), i % 2 ? two : Json::Value());
    stop = true;
    exporter.join();
    EXPECT_EQ(bad, 0);
}

} // namespace
