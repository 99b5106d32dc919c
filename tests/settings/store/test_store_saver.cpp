#include "tests/settings/store/StoreFixture.h"

#include "common/files/ZUserFile.h"
#include "settings/store/StoreSaver.h"
#include "tests/support/StoreLockHolder.h"
#include "tests/support/WaitUntil.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

using StoreSaverTest = StoreFixture;

// A save asked for while another program holds the store's lock waits for
// it without the tree: the window's thread changes the tree meanwhile (it
// would wait here for the tree until the save gave up), and the save that
// lands holds that change too; what is changed after it lands with the
// next one. Nothing is lost.
TEST_F(StoreSaverTest, TheTreeStaysFreeWhileASaveWaitsAndEveryChangeLands)
{
    Load(R"({"DEV": {"k": 1}})");
    std::atomic<int> results{0};
    std::atomic<int> saved{0};
    const auto count = [&](bool ok) {
        saved += ok ? 1 : 0;
        ++results;
    };
    {
        StoreLockHolder other;
        ASSERT_TRUE(other.Locked());
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root()["DEV"]["k"] = 2;
        }
        StoreSaver::Request(count);
        // The user's change while the save waits for the other program.
        ASSERT_TRUE(TestHelper::WaitUntil([] { return StoreSaver::Saving(); }));
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root()["DEV"]["m"] = 3;
        }
        EXPECT_EQ(results.load(), 0) << "the save did not wait for the store's lock";
        other.Release();
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    }
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), Parse(R"({"DEV": {"k": 2, "m": 3}})"));

    // Changes and requests while saves run: the last save holds them all.
    for (int i = 0; i < 20; ++i) {
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root()["DEV"]["n"] = i;
        }
        StoreSaver::Request(count);
    }
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    EXPECT_EQ(results.load(), 21);
    EXPECT_EQ(saved.load(), 21);
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), Parse(R"({"DEV": {"k": 2, "m": 3, "n": 19}})"));
}

// The thread that holds the tree and saves itself meanwhile (Save takes the
// store's lock after the tree's) is not kept from the store's lock by a
// save waiting on the saver's thread: both land.
TEST_F(StoreSaverTest, ASaveOnAThreadThatHoldsTheTreeIsNotBlocked)
{
    Load(R"({"DEV": {"k": 1}})");
    std::atomic<bool> saved{false};
    {
        StoreLockHolder other;
        ASSERT_TRUE(other.Locked());
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        StoreSaver::Request([&](bool ok) { saved = ok; });
        IEKeySetting::Root()["DEV"]["k"] = 2;
        other.Release();
        EXPECT_TRUE(IEKeySetting::Save());
    }
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    EXPECT_TRUE(saved.load());
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), Parse(R"({"DEV": {"k": 2}})"));
}

// A request made while a save runs is served by one more save, begun after
// it: its answer comes once that save has written the file, not with the
// save under way, which may have read the tree before the request's change.
TEST_F(StoreSaverTest, ARequestWhileASaveRunsGetsOneMoreSave)
{
    Load(R"({"DEV": {"k": 1}})");
    const int before = IEKeySetting::SettingsFileWrites();
    std::atomic<int> first{-1};
    std::atomic<int> second{-1};
    {
        StoreLockHolder other;
        ASSERT_TRUE(other.Locked());
        StoreSaver::Request([&](bool ok) {
            first = ok ? IEKeySetting::SettingsFileWrites() - before : 0;
            // A change the save under way did not carry, so the next one
            // has something to write.
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root()["DEV"]["k"] = 2;
        });
        ASSERT_TRUE(TestHelper::WaitUntil([] { return StoreSaver::Saving(); }));
        StoreSaver::Request([&](bool ok) { second = ok ? IEKeySetting::SettingsFileWrites() - before : 0; });
        other.Release();
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    }
    EXPECT_EQ(first.load(), 1) << "writes when the first request was answered";
    EXPECT_EQ(second.load(), 2) << "writes when the second request was answered";
    EXPECT_EQ(IEKeySetting::SettingsFileWrites() - before, 2);
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), Parse(R"({"DEV": {"k": 2}})"));
}

namespace {

// The driver's step of a dial's function group, and a member another
// program wrote beside it.
const char* const kMet = R"({"DEV": {"k": 1, "KeyCfgGroupNum": 0,
    "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 0}}}}}})";
const char* const kStepped = R"({"DEV": {"k": 1, "KeyCfgGroupNum": 0, "other": 5,
    "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 1}}}}}})";

} // namespace

// A reload is read off the window's thread and taken in on it later. What
// it takes: the whole file when the tree holds nothing the file does not;
// while a change waits for its save, only the driver's step beside it (the
// change stays, and lands); nothing when a save met the file after the read
// (the tree holds a later text than the one read).
TEST_F(StoreSaverTest, AReloadTakenLaterKeepsWhatTheFileDoesNotHoldYet)
{
    const struct {
        const char* what;
        bool changeWaits;   // a change on the kept thread, its save held up
        bool savedAfterRead;
        const char* tree;   // after the reload is taken
        const char* file;   // once every save landed
    } rows[] = {
        {"nothing waits", false, false, kStepped, kStepped},
        {"a change waits for its save", true, false,
         R"({"DEV": {"k": 2, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 1}}}}}})",
         R"({"DEV": {"k": 2, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 1}}}}}})"},
        {"a save met the file after the read", false, true,
         R"({"DEV": {"k": 3, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 1}}}}}})",
         R"({"DEV": {"k": 3, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 1}}}}}})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Load(kMet);
        ASSERT_TRUE(WriteAll(FilePath(), kStepped));
        {
            StoreLockHolder other;
            ASSERT_TRUE(other.Locked());
            if (row.changeWaits) {
                IEKeySetting::KeepFileOff(std::this_thread::get_id());
                IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
                IEKeySetting::Root()["DEV"]["k"] = 2;
                IEKeySetting::SaveChange();
                IEKeySetting::KeepFileOff(std::thread::id());
            }
            std::shared_ptr<IEKeySetting::sReload> read = IEKeySetting::ReadForReload();
            if (row.savedAfterRead) {
                other.Release();
                IEKeySetting::Root()["DEV"]["k"] = 3;
                ASSERT_TRUE(IEKeySetting::Save());
            }
            EXPECT_TRUE(IEKeySetting::TakeReload(*read));
            EXPECT_EQ(IEKeySetting::Root(), Parse(row.tree));
        }
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), Parse(row.file));
    }
}

// A reload read before a change and taken in on the window's thread while
// the save of that change lands keeps the change: it is no longer waiting,
// but the file does not hold it yet. The tree keeps it, and so does the
// file after the next save.
TEST_F(StoreSaverTest, AReloadTakenWhileASaveLandsKeepsTheChangeItCarries)
{
    Load(kMet);
    ASSERT_TRUE(WriteAll(FilePath(), kStepped));
    QObject window;
    TestHelper::Latch taken;
    StoreSaver::Reload(&window, [&](bool ok) {
        EXPECT_TRUE(ok);
        taken.CountDown();
    });
    // Read; taken in once it is delivered here, while the save lands.
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    TestHelper::Latch landing;
    ZUserFile::SetLandingHook([&](int step) {
        if (step == 0) {
            landing.CountDown();
            taken.Wait();
        }
        return true;
    });
    TestHelper::Finally unhook([] { ZUserFile::SetLandingHook(nullptr); });
    IEKeySetting::KeepFileOff(std::this_thread::get_id());
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        IEKeySetting::Root()["DEV"]["k"] = 2;
        IEKeySetting::SaveChange();
    }
    IEKeySetting::KeepFileOff(std::thread::id());
    ASSERT_TRUE(landing.Wait());
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return taken.IsOpen(); }));
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    const Json::Value carried =
        Parse(R"({"DEV": {"k": 2, "KeyCfgGroupNum": 0, "KeyGroup": {"0": {"MKeys": {"MKey0": {"CurGroupIndex": 1}}}}}})");
    EXPECT_EQ(IEKeySetting::Root(), carried);
    StoreSaver::Request();
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), carried);
}

// The driver is told to read the file once the saves asked for before
// landed: after them, not before; at once when none waits.
TEST_F(StoreSaverTest, WhatFollowsTheSavesRunsOnceTheyLanded)
{
    Load(R"({"DEV": {"k": 1}})");
    QByteArray seen;
    IEKeySetting::Root()["DEV"]["k"] = 2;
    {
        StoreLockHolder other;
        ASSERT_TRUE(other.Locked());
        StoreSaver::Request();
        StoreSaver::AfterSaves([&] { seen = ReadAll(FilePath()); });
        EXPECT_TRUE(seen.isEmpty()) << "ran before the save";
    }
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    EXPECT_EQ(Parse(seen.constData()), Parse(R"({"DEV": {"k": 2}})"));
    bool now = false;
    StoreSaver::AfterSaves([&] { now = true; });
    EXPECT_TRUE(now);
}

// A save is asked while another lands, after a change the landing one does
// not carry: what follows the saves (the driver's reload mail) waits for the
// one asked last, and finds the change in the file.
TEST_F(StoreSaverTest, WhatFollowsTheSavesWaitsForTheOneAskedWhileASaveLands)
{
    Load(R"({"DEV": {"k": 1}})");
    IEKeySetting::Root()["DEV"]["k"] = 2;
    TestHelper::Latch landing;
    TestHelper::Latch go;
    ZUserFile::SetLandingHook([&](int step) {
        if (step == 0 && !landing.IsOpen()) {
            landing.CountDown();
            go.Wait();
        }
        return true;
    });
    TestHelper::Finally unhook([] { ZUserFile::SetLandingHook(nullptr); });
    QByteArray seen;
    StoreSaver::Request();
    ASSERT_TRUE(landing.Wait()) << "the first save lands";
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        IEKeySetting::Root()["DEV"]["k"] = 3;
    }
    StoreSaver::Request();
    StoreSaver::AfterSaves([&] { seen = ReadAll(FilePath()); });
    go.CountDown();
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    EXPECT_EQ(Parse(seen.constData()), Parse(R"({"DEV": {"k": 3}})"));
}

// A change made on the window's thread is saved off it: that thread reads
// and writes nothing; a save made on it is counted.
TEST_F(StoreSaverTest, AChangeOnTheKeptThreadIsSavedOffIt)
{
    Load(R"({"DEV_A": {"KeyCfgGroupNum": 0}})");
    IEKeySetting::KeepFileOff(std::this_thread::get_id());
    const int work = IEKeySetting::FileWorkOnKeptThread();
    const int writes = IEKeySetting::SettingsFileWrites();
    IEKeySetting::SelectKeyCfgGroup("DEV_A", 2);
    EXPECT_EQ(IEKeySetting::FileWorkOnKeptThread(), work);
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    EXPECT_EQ(IEKeySetting::SettingsFileWrites() - writes, 1);
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData())["DEV_A"]["KeyCfgGroupNum"].asInt(), 2);
    EXPECT_TRUE(IEKeySetting::Save());
    EXPECT_EQ(IEKeySetting::FileWorkOnKeptThread() - work, 1);
    IEKeySetting::KeepFileOff(std::thread::id());
}
