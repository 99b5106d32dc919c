// The program's own settings files ("Setting.json", "pen.json", "vk.js")
// changed on the window's thread: the change is in memory at once, its file
// is written by the store's thread with the text of the moment it was made,
// in order, and a write that fails is told.
#include "common/base/ZJsonWrite.h"
#include "common/files/ZFileNotice.h"
#include "common/files/ZUserFile.h"
#include "common/ipc/ZLockObj.h"
#include "model/ZPenList.h"
#include "model/ZSystemSetting.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/LatestText.h"
#include "settings/store/StoreSaver.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/app/JsonFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StoreThreadHold.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WindowThread.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

const char kKeyboardDev[] = "DEV";

struct FileOwner {
    const char* file;
    std::function<void(const QString& folder)> use;
    // Change number `n`, saved as the program saves it.
    std::function<void(int n)> change;
    // A change in memory that no save carries.
    std::function<void()> touch;
    // What memory holds, as its file would read back.
    std::function<Json::Value()> memory;
    std::function<void()> read;
    std::function<void()> done;
};

// `value` as written and read back: numbers read as the reader types them.
Json::Value AsRead(const Json::Value& value)
{
    Json::Value back;
    Json::Reader().parse(ZJson::IndentedText(value), back);
    return back;
}

Json::Value OneKeyboardList(const char* name)
{
    Json::Value kb;
    kb["LayoutType"] = 0;
    kb["GUID"] = "{a}";
    kb["CustomName"] = name;
    kb["Keys"] = Json::Value(Json::arrayValue);
    Json::Value list(Json::arrayValue);
    list.append(kb);
    return list;
}

std::vector<FileOwner> FileOwners()
{
    return {
        {"Setting.json", [](const QString& folder) { ZSystemSetting::SetFilePath(folder + "/Setting.json"); },
         [](int n) { ZSystemSetting::SetLanguage(QStringLiteral("L%1").arg(n)); },
         [] { ZSystemSetting::m_vParam["Language"] = "unsaved"; },
         [] { return AsRead(ZSystemSetting::m_vParam); },
         [] { ZSystemSetting::Init(); },
         [] {
             ZSystemSetting::SetFilePath(QString());
             ZSystemSetting::m_vParam = Json::Value();
         }},
        {"pen.json", [](const QString& folder) { ZPenList::SetFilePath(folder + "/pen.json"); },
         [](int n) { ZPenList::AddPen(QStringLiteral("M"), n); },
         [] { ZPenList::m_vList["M"]["Pens"]["99"] = 99; },
         [] { return AsRead(ZPenList::m_vList); },
         [] { ZPenList::Init(); },
         [] {
             ZPenList::SetFilePath(QString());
             ZPenList::m_vList = Json::Value();
         }},
        {"vk.js", [](const QString& folder) { ZVKeyboardMng::SetDataFolder(folder); },
         [](int n) {
             ZVKeyboardMng::ResetDevVKeyboard(kKeyboardDev, OneKeyboardList(QStringLiteral("K%1").arg(n).toUtf8().constData()));
             ZVKeyboardMng::SaveChange();
         },
         [] { ZVKeyboardMng::FindVKeyboard(kKeyboardDev, QStringLiteral("{a}"))->CustomName = QStringLiteral("unsaved"); },
         [] {
             Json::Value root;
             root[kKeyboardDev] = ZVKeyboardMng::GetDevVKListJson(kKeyboardDev);
             return AsRead(root);
         },
         [] { ZVKeyboardMng::Load(); },
         [] {
             ZVKeyboardMng::Release();
             ZVKeyboardMng::SetDataFolder(QString());
         }},
    };
}

class FilesOffTheWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        IEKeySetting::KeepFileOff(std::this_thread::get_id());
        m_work = IEKeySetting::FileWorkOnKeptThread();
    }
    void TearDown() override
    {
        IEKeySetting::KeepFileOff(std::thread::id());
        StoreSaver::WaitIdle(TestHelper::kWaitMs);
    }
    QString Path(const FileOwner& o) const { return m_dir.path() + "/" + o.file; }
    int Work() const { return IEKeySetting::FileWorkOnKeptThread() - m_work; }

    QTemporaryDir m_dir;
    int m_work = 0;
};

// The store's thread is held while two changes are made: neither is written
// on this thread, and once it goes on the second one is what the file holds,
// as it was when it was made. A read on this thread is counted.
TEST_F(FilesOffTheWindow, ChangesLandInOrderWithTheirTextOfTheMoment)
{
    for (const FileOwner& o : FileOwners()) {
        SCOPED_TRACE(o.file);
        o.use(m_dir.path());
        TestHelper::StoreThreadHold hold;
        EXPECT_TRUE(hold.Asked());
        o.change(1);
        o.change(2);
        const Json::Value second = o.memory();
        o.touch();
        EXPECT_FALSE(QFile::exists(Path(o)));
        EXPECT_EQ(Work(), 0);
        hold.Release();
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        EXPECT_EQ(ReadJsonFile(Path(o)), second);
        EXPECT_NE(o.memory(), second);

        o.read();
        EXPECT_EQ(Work(), 1);
        EXPECT_EQ(o.memory(), second);
        o.done();
        m_work = IEKeySetting::FileWorkOnKeptThread();
    }
}

// The disk is full when the store's thread writes a change: the file stays
// as it was, the change stays in memory, and the user is told from that
// thread (the window's listener takes it over). The change waits: the
// program's end writes it once the disk takes writes again, and so does
// the next change.
TEST_F(FilesOffTheWindow, AWriteThatFailsIsToldFromTheStoresThread)
{
    for (const FileOwner& o : FileOwners()) {
        SCOPED_TRACE(o.file);
        o.use(m_dir.path());
        o.change(1);
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        const QByteArray before = TestHelper::ReadFile(Path(o));
        ASSERT_FALSE(before.isEmpty());

        std::vector<std::pair<sFileNotice, std::thread::id>> told;
        ZFileNotice::Reset();
        ZFileNotice::Listen([&told](const sFileNotice& n) { told.emplace_back(n, std::this_thread::get_id()); });
        {
            TestHelper::FileSizeLimit full(16);
            o.change(2);
            EXPECT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        }
        ZFileNotice::Listen(nullptr);
        EXPECT_EQ(TestHelper::ReadFile(Path(o)), before);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first.kind, sFileNotice::NotWritten);
        EXPECT_EQ(told[0].first.file, Path(o));
        EXPECT_NE(told[0].second, std::this_thread::get_id());
        EXPECT_EQ(Work(), 0);

        // It waits: with nothing else changed, the program's end writes it
        // once the disk takes writes again.
        const Json::Value refused = o.memory();
        EXPECT_TRUE(LatestText::Waits(Path(o)));
        LatestText::WriteAllAtTheEnd();
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        EXPECT_FALSE(LatestText::Waits(Path(o)));
        EXPECT_EQ(ReadJsonFile(Path(o)), refused);

        // The next change carries it.
        o.change(3);
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        EXPECT_EQ(ReadJsonFile(Path(o)), o.memory());
        o.done();
    }
}

// Off the window's thread (tools, tests, the store's own thread) a change is
// written at once, as before.
TEST_F(FilesOffTheWindow, OnAnyOtherThreadAChangeIsWrittenAtOnce)
{
    IEKeySetting::KeepFileOff(std::thread::id());
    for (const FileOwner& o : FileOwners()) {
        SCOPED_TRACE(o.file);
        o.use(m_dir.path());
        TestHelper::StoreThreadHold hold;
        EXPECT_TRUE(hold.Asked());
        o.change(1);
        EXPECT_EQ(ReadJsonFile(Path(o)), o.memory());
        hold.Release();
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        o.done();
    }
}

} // namespace

// Every piece of file work on the window's thread counts once, with what it
// does inside: the settings file's, any user file's, an export and a
// backup's read, and a wait for the store's lock.
TEST_F(FilesOffTheWindow, EachFileWorkOnTheWindowsThreadCountsOnce)
{
    IEKeySetting::SetDataFolder(m_dir.path());
    ZVKeyboardMng::SetDataFolder(m_dir.path());
    const Json::Value before = IEKeySetting::Root();
    Json::Value root(Json::objectValue);
    root["DEV"]["KeyCfgGroupNum"] = 1;
    IEKeySetting::Root() = root;
    const QString backup = m_dir.path() + "/dev.ek";
    const struct {
        const char* what;
        std::function<void()> work;
    } cases[] = {
        {"a save", [] { EXPECT_TRUE(IEKeySetting::Save()); }},
        {"an export", [&] { EXPECT_TRUE(IEKeySetting::SaveDevEKeyCfg("DEV", backup, Json::Value())); }},
        {"a backup read", [&] {
             IEKeySetting::sBackup read;
             EXPECT_TRUE(IEKeySetting::ReadBackup("DEV", backup, read));
         }},
        {"a copy of the settings", [&] { EXPECT_TRUE(IEKeySetting::SaveAs(m_dir.path() + "/copy.dt")); }},
        {"another file written", [&] { EXPECT_TRUE(ZUserFile::Write(m_dir.path() + "/other.json", "{}")); }},
        {"another file read", [&] { EXPECT_EQ(ZUserFile::Read(m_dir.path() + "/other.json").state, ZUserFile::State::Whole); }},
        {"a wait for the store's lock", [] { EXPECT_TRUE(ZAutomLock(&IEKeySetting::StoreLock(), 5000).Held()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int work = Work();
        c.work();
        EXPECT_EQ(Work() - work, 1);
    }
    IEKeySetting::Root() = before;
    ZVKeyboardMng::Release();
    ZVKeyboardMng::SetDataFolder(QString());
    IEKeySetting::SetDataFolder(QString());
}
