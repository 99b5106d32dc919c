// The settings tree's lock: recursive, and a long holder lets a thread that
// waits for it in midway, learning whether the tree may have changed.
#include "settings/store/TreeLock.h"

#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

TEST(TreeLock, AWaitingThreadIsLetInMidwayAndTheHolderLearnsOfIt)
{
    TreeLock lock;
    std::atomic<bool> held{false};
    std::atomic<bool> holderDone{false};
    int value = 0;   // under the lock
    bool letInChanged = false;
    std::thread holder([&] {
        std::lock_guard<TreeLock> guard(lock);
        held = true;
        while (!lock.Wanted())
            std::this_thread::yield();
        letInChanged = !lock.LetIn();
        EXPECT_EQ(value, 1) << "the waiter ran while the holder let it in";
        holderDone = true;
    });
    while (!held)
        std::this_thread::yield();
    {
        std::lock_guard<TreeLock> guard(lock);
        EXPECT_FALSE(holderDone) << "had before the holder was done";
        value = 1;
    }
    holder.join();
    EXPECT_TRUE(letInChanged);
}

TEST(TreeLock, NoneLetInWhenNoneWaitsOrTheHolderHoldsTwoLevels)
{
    TreeLock lock;
    {
        std::lock_guard<TreeLock> guard(lock);
        EXPECT_FALSE(lock.Wanted());
        EXPECT_TRUE(lock.LetIn()) << "nobody waited: the tree is as it was";
    }

    std::atomic<bool> had{false};
    std::unique_lock<TreeLock> outer(lock);
    std::unique_lock<TreeLock> inner(lock);   // recursive
    std::thread waiter([&] {
        EXPECT_FALSE(lock.try_lock());
        std::lock_guard<TreeLock> guard(lock);
        had = true;
    });
    while (!lock.Wanted())
        std::this_thread::yield();
    // The outer level's holder relies on the tree: nobody is let in.
    EXPECT_TRUE(lock.LetIn());
    EXPECT_FALSE(had);
    inner.unlock();
    EXPECT_FALSE(had);
    outer.unlock();
    waiter.join();
    EXPECT_TRUE(had);
}

} // namespace
