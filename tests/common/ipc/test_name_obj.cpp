/*
 * Checks that a named marker counts as existing just while a live holder has it. The holder is
 * either a ZNameObj in the test itself or a helper process that runs nameobj_hold and prints
 * READY. Creating a name that is already held succeeds and joins it, and IsExist is the probe used
 * before and after each change.
 */
#include "common/ipc/ZNameObj.h"
#include "tests/common/ipc/IpcCleanup.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestHelper.h"

#include <gtest/gtest.h>

namespace {

TEST(NameObj, ExistsWhileCreatorLives)
{
    const QString name = TestHelper::UniqueName("nobj");
    EXPECT_FALSE(ZNameObj::IsExist(name));
    ZNameObj obj;
    ASSERT_TRUE(obj.Create(name));
    EXPECT_TRUE(ZNameObj::IsExist(name));
    obj.Destroy();
    EXPECT_FALSE(ZNameObj::IsExist(name));
}

TEST(NameObj, EmptyNameIsRefused)
{
    ZNameObj obj;
    EXPECT_FALSE(obj.Create(QString()));
    EXPECT_FALSE(ZNameObj::IsExist(QString()));
}

TEST(NameObj, SecondCreatorJoins)
{
    const QString name = TestHelper::UniqueName("nobj");
    IpcCleanup cleanup(name);
    // Waiting for READY puts the helper's claim first; without it Create below could run first and
    // joining would go untested.
    TestHelper::Process holder("nameobj_hold", {name});
    ASSERT_TRUE(holder.WaitForLine("READY"));
    ZNameObj obj;
    EXPECT_TRUE(obj.Create(name));
    obj.Destroy();
    EXPECT_TRUE(ZNameObj::IsExist(name));   // the other process still holds it
}

TEST(NameObj, KilledOwnerReadsAsAbsentAndCanBeRecreated)
{
    const QString name = TestHelper::UniqueName("nobj");
    IpcCleanup cleanup(name);
    TestHelper::Process holder("nameobj_hold", {name});
    ASSERT_TRUE(holder.WaitForLine("READY"));
    EXPECT_TRUE(ZNameObj::IsExist(name));
    holder.Kill();
    // The holder was killed rather than asked to let go, so IsExist has to tell a live holder from
    // a leftover.
    EXPECT_FALSE(ZNameObj::IsExist(name));

    ZNameObj fresh;
    ASSERT_TRUE(fresh.Create(name));
    EXPECT_TRUE(ZNameObj::IsExist(name));
}

// Another user's segment under the marker's key: no live creator of ours.
TEST(NameObj, MarkerOfAnotherUserUnderOurKeyIsNeverUsed)
{
    const QString name = TestHelper::UniqueName("nobj");
    TestHelper::ForeignSegment theirs(ZShmSegment::NativeKeyOf(name), 1);
    if (theirs.Result() != 0) {
        // Just kNoUser leads to a skip; another nonzero result fails here, because ASSERT_EQ
        // returns before GTEST_SKIP.
        ASSERT_EQ(theirs.Result(), TestHelper::OtherUser::kNoUser);
        GTEST_SKIP() << theirs.Why();
    }
    EXPECT_FALSE(ZNameObj::IsExist(name));
    ZNameObj obj;
    ASSERT_TRUE(obj.Create(name));
    EXPECT_TRUE(ZNameObj::IsExist(name));
    obj.Destroy();
    EXPECT_FALSE(ZNameObj::IsExist(name));
}

} // namespace
