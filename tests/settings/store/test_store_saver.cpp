#include "tests/settings/store/StoreFixture.h"

#include "settings/store/StoreSaver.h"
#include "tests/support/StoreLockHolder.h"
#include "tests/support/WaitUntil.h"

#include <atomic>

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
        StoreSaver::Request([&](bool ok) { first = ok ? IEKeySetting::SettingsFileWrites() - before : 0; });
        ASSERT_TRUE(TestHelper::WaitUntil([] { return StoreSaver::Saving(); }));
        StoreSaver::Request([&](bool ok) { second = ok ? IEKeySetting::SettingsFileWrites() - before : 0; });
        other.Release();
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    }
    EXPECT_EQ(first.load(), 1) << "writes when the first request was answered";
    EXPECT_EQ(second.load(), 2) << "writes when the second request was answered";
    EXPECT_EQ(IEKeySetting::SettingsFileWrites() - before, 2);
}
