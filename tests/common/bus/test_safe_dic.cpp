/*
 * Checks the ids, lookup, conditional insert and locking of ZSafeDic, a container that numbers its
 * values from 1.
 */
#include "common/bus/ZSafeDic.h"

#include <QString>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(SafeDic, RunningIdsAndRemoval)
{
    ZSafeDic<QString> dic;
    EXPECT_EQ(dic.Add("one"), 1u);
    EXPECT_EQ(dic.Add("two"), 2u);

    QString out = "untouched";
    // A failed Get must leave the output as it was; the third argument asks for removal after a
    // successful read.
    EXPECT_FALSE(dic.Get(3, out, true));
    EXPECT_EQ(out, "untouched");

    EXPECT_TRUE(dic.Get(1, out, false));
    EXPECT_EQ(out, "one");
    EXPECT_TRUE(dic.Get(1, out, true));
    EXPECT_FALSE(dic.Get(1, out, true));
    EXPECT_EQ(dic.Add("three"), 3u);   // ids are never reused
}

TEST(SafeDic, AddUnlessSkipsWhenAValueMatches)
{
    ZSafeDic<int> dic;
    dic.Add(5);
    EXPECT_EQ(dic.AddUnless(5, [](int v) { return v == 5; }), 0u);
    // The refused insert returned 0 and used up no id, so this one gets 2.
    EXPECT_EQ(dic.AddUnless(6, [](int v) { return v == 6; }), 2u);
    EXPECT_EQ(dic.Size(), 2);
}

TEST(SafeDic, ConcurrentAddsGetDistinctIds)
{
    ZSafeDic<int> dic;
    const int perThread = 500;
    auto adder = [&] {
        for (int i = 0; i < perThread; ++i)
            dic.Add(i);
    };
    std::thread a(adder), b(adder);
    a.join();
    b.join();
    const auto ids = dic.Ids();
    ASSERT_EQ(ids.size(), size_t(2 * perThread));
    EXPECT_EQ(ids.front(), 1u);
    // 1000 entries with 1000 as the last id mean no add was lost and no number skipped.
    EXPECT_EQ(ids.back(), quint32(2 * perThread));
}

} // namespace
