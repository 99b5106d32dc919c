// The keyboard store with its file "vk.js" in a temporary data folder and a
// "data.rs" of our own in a throw-away bundle.
#include "common/base/ZJsonKeeps.h"
#include "common/files/ZBadFile.h"
#include "common/files/ZFileNotice.h"
#include "settings/store/LatestText.h"
#include "settings/store/StoreSaver.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/common/res/ResTestUtil.h"
#include "tests/support/NoticeCapture.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WaitUntil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <thread>

namespace {

const char kFactory[] = R"({"FACTORY": [{"LayoutType": 3, "GUID": "{f}", "CustomName": "F", "Keys": []}]})";
const char kUser[] = R"({"EMPTY": null,
    "USER": [{"LayoutType": 0, "GUID": "{a}", "CustomName": "A", "Keys": [{"EKFunc": 8, "AppPath": "/x"}]},
             {"LayoutType": 1, "GUID": "{b}", "CustomName": "B", "Size": 2, "Keys": []}]})";

using Notices = TestHelper::NoticeCapture;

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

    // Saving writes the lists read, and every device looked up meanwhile as null.
    ASSERT_TRUE(ZVKeyboardMng::Save());
    EXPECT_TRUE(ZBadFile::CopiesOf(File()).isEmpty());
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

// A keyboard that a save would not write back whole (another layout, more
// keys than its layout has, a member renamed or of another type) is never
// cut: its file is kept aside as it is at the load, before any save, the
// user is told, and the lists that read whole are used.
TEST_F(VKeyboardStore, ListsASaveWouldCutAreKeptAsideAtTheLoad)
{
    // A rectangle keyboard whose 24 keys all have a function, and a ring.
    QStringList keys;
    for (int k = 0; k < 24; ++k)
        keys << QStringLiteral("{\"EKFunc\": 1, \"Keys\": [%1]}").arg(k + 10);
    const QString rect = QStringLiteral(R"({"LayoutType": 1, "Size": 2, "Transparency": 10, "CustomName": "Mine",
        "GUID": "{r}", "Keys": [%1]})").arg(keys.join(QStringLiteral(", ")));
    const QString ring = QStringLiteral(R"({"LayoutType": 0, "CustomName": "R", "GUID": "{g}", "Keys": [%1]})");
    const QString oneKey = QStringLiteral(R"({"EKFunc": 1, "Keys": [4]})");
    const auto file = [&](const QString& first) {
        return QStringLiteral(R"({"DEV": [%1], "OTHER": [%2]})").arg(first, ring.arg(oneKey)).toUtf8();
    };
    const auto changed = [&](const char* from, const char* to) {
        QString r = rect;
        r.replace(QLatin1String(from), QLatin1String(to));
        return file(r);
    };
    QStringList sixKeys;
    for (int k = 0; k < 6; ++k)
        sixKeys << oneKey;
    const struct {
        const char* note;
        QByteArray text;
    } cases[] = {
        {"rectangle to horizontal list", changed("\"LayoutType\": 1", "\"LayoutType\": 3")},
        {"rectangle to ring", changed("\"LayoutType\": 1", "\"LayoutType\": 0")},
        {"an unknown layout", changed("\"LayoutType\": 1", "\"LayoutType\": 9")},
        {"the layout as text", changed("\"LayoutType\": 1", "\"LayoutType\": \"1\"")},
        {"the name renamed", changed("\"CustomName\"", "\"CustomNbme\"")},
        {"the identity renamed", changed("\"GUID\"", "\"GUIE\"")},
        {"a size that is no whole number", changed("\"Size\": 2", "\"Size\": 2.5")},
        {"a ring with six keys", file(ring.arg(sixKeys.join(QStringLiteral(", "))))},
        {"a list that is no array", R"({"DEV": {"LayoutType": 0}, "OTHER": []})"},
        {"a keyboard without keys", file(QStringLiteral(R"({"LayoutType": 1})"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        ZVKeyboardMng::Release();
        for (const QString& copy : ZBadFile::CopiesOf(File()))
            QFile::remove(copy);
        ASSERT_TRUE(Write(File(), c.text));
        Notices notices;
        EXPECT_FALSE(ZVKeyboardMng::Load());
        EXPECT_EQ(Read(File() + ".bad"), c.text);   // before any save
        EXPECT_EQ(Read(File()), c.text);
        ASSERT_EQ(notices.told.size(), 1u);
        EXPECT_EQ(notices.told[0].kind, sFileNotice::Damaged);
        EXPECT_EQ(notices.told[0].copy, File() + ".bad");
        EXPECT_EQ(notices.told[0].then, sFileNotice::ReadPartUsed);
        EXPECT_EQ(Count("DEV"), 0);
        const int others = Count("OTHER");

        ASSERT_TRUE(ZVKeyboardMng::Save());
        EXPECT_EQ(Read(File() + ".bad"), c.text);
        EXPECT_EQ(ZBadFile::CopiesOf(File()).size(), 1);
        // What is saved is read whole at the next start.
        ZVKeyboardMng::Release();
        ASSERT_TRUE(ZVKeyboardMng::Load());
        EXPECT_EQ(Count("OTHER"), others);
    }
    // The same file as written: every key is written back.
    ZVKeyboardMng::Release();
    ASSERT_TRUE(Write(File(), file(rect)));
    ASSERT_TRUE(ZVKeyboardMng::Load());
    ASSERT_TRUE(ZVKeyboardMng::Save());
    EXPECT_TRUE(ZJson::Keeps(Parse(Read(File())), Parse(file(rect))));
}

// No copy can be kept (a full disk): nothing is saved over the file; once
// there is room, the copy comes first.
TEST_F(VKeyboardStore, NoSaveDropsWhatDidNotReadWhenItsCopyCannotBeKept)
{
    const QByteArray text = R"({"A": [{"LayoutType": 0, "Keys": []}, {"LayoutType": 1}], "B": [)"
        + QByteArray(8192, ' ') + "]}";
    ASSERT_TRUE(Write(File(), text));
    {
        TestHelper::FileSizeLimit full(4096);
        EXPECT_FALSE(ZVKeyboardMng::Load());
        EXPECT_FALSE(ZVKeyboardMng::Save());
    }
    EXPECT_EQ(Read(File()), text);
    EXPECT_TRUE(ZBadFile::CopiesOf(File()).isEmpty());
    ASSERT_TRUE(QDir().mkpath(File() + ".bad/taken"));   // a folder where the first copy would go
    ASSERT_TRUE(ZVKeyboardMng::Save());
    EXPECT_EQ(Read(File() + ".bad.2"), text);
    EXPECT_FALSE(Parse(Read(File())).isMember("A"));   // in the copy, whole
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
        { "a list given twice", true, R"({"USER": [], "USER": null})", true },
    };
    WriteDataRs(kFactory);
    for (const Fallback& c : cases) {
        ZVKeyboardMng::Release();
        QFile::remove(File());
        QFile::remove(File() + ".bad");
        if (c.present) {
            ASSERT_TRUE(Write(File(), c.content)) << c.note;
        }
        // True when the file itself held no user text.
        EXPECT_EQ(ZVKeyboardMng::Load(), !c.keptAside) << c.note;
        EXPECT_EQ(Read(File()), QByteArray(kFactory)) << c.note;
        EXPECT_EQ(Count("FACTORY"), 1) << c.note;
        EXPECT_EQ(QFile::exists(File() + ".bad"), c.keptAside) << c.note;
        if (c.keptAside) {
            EXPECT_EQ(Read(File() + ".bad"), c.content) << c.note;
        }
    }
}

// A first start on a disk that refuses the default file (full): the user
// is told, the store holds the defaults, and their text waits: the
// program's end writes it once the disk takes writes again, or the next
// save of the keyboards carries it.
TEST_F(VKeyboardStore, DefaultsThatCannotBeWrittenAreToldAndWrittenLater)
{
    WriteDataRs(kFactory);
    const struct {
        const char* what;
        std::function<void()> later;
    } ways[] = {
        {"the end", [] { LatestText::WriteAllAtTheEnd(); }},
        {"the next save", [] { ZVKeyboardMng::SaveChange(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ZVKeyboardMng::Release();
        QFile::remove(File());
        {
            Notices notices;
            TestHelper::FileSizeLimit full(16);
            EXPECT_TRUE(ZVKeyboardMng::Load());
            ASSERT_EQ(notices.told.size(), 1u);
            EXPECT_EQ(notices.told[0].kind, sFileNotice::NotWritten);
            EXPECT_EQ(notices.told[0].file, File());
        }
        EXPECT_FALSE(QFile::exists(File()));
        EXPECT_EQ(Count("FACTORY"), 1);
        EXPECT_TRUE(LatestText::Waits(File()));

        way.later();
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        EXPECT_FALSE(LatestText::Waits(File()));
        const Json::Value saved = Parse(Read(File()));
        EXPECT_EQ(saved.getMemberNames(), std::vector<std::string>{"FACTORY"});
        EXPECT_EQ(saved["FACTORY"][0]["GUID"].asString(), "{f}");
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
