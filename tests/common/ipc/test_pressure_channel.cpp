// Pressure channel between two processes.
#include "common/ipc/PressureChannel.h"
#include "common/ipc/PressureChannel_QT.h"
#include "platform/ZShmAccess.h"
#include "tests/common/ipc/IpcCleanup.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestHelper.h"

#include <gtest/gtest.h>

TEST(PressureChannel, ValueWrittenInOneProcessReadsBackInAnother)
{
    const QString key = TestHelper::UniqueName("Pressure");
    IpcCleanup cleanup(key);
    TestHelper::Process writer("pressure_write", {key, "5000", "16383"});
    ASSERT_TRUE(writer.WaitForLine("READY"));

    PressureChannel channel(key);
    // Both start at 1, which the writer never sends, so a read that succeeds without filling them
    // is caught.
    unsigned pressure = 1, maximum = 1;
    ASSERT_TRUE(channel.ReadPressure(pressure, maximum));
    EXPECT_EQ(pressure, 5000u);
    EXPECT_EQ(maximum, 16383u);
}

TEST(PressureChannel, ChannelWithoutWriterReadsZero)
{
    const QString key = TestHelper::UniqueName("PressureFresh");
    {
        // The inner block destroys this channel before the next one opens the same key. Were it
        // still alive, the second channel could read back 7.
        PressureChannel first(key);
        first.WitePressure(7, 16383);
        unsigned pressure = 0, maximum = 0;
        ASSERT_TRUE(first.ReadPressure(pressure, maximum));
        EXPECT_EQ(pressure, 7u);
    }
    // The only holder is gone: a new channel starts from zero.
    PressureChannel channel(key);
    unsigned pressure = 1, maximum = 1;
    ASSERT_TRUE(channel.ReadPressure(pressure, maximum));
    EXPECT_EQ(pressure, 0u);
    EXPECT_EQ(maximum, 0u);
}

TEST(PressureChannel, SegmentIsPrivateToItsUser)
{
    PressureChannel_QT channel(TestHelper::UniqueName("PressurePrivate"));
    ASSERT_TRUE(channel.IsAttached());
    ZShmAccess::SegmentInfo info;
    ASSERT_TRUE(ZShmAccess::Query(channel.NativeKey(), info));
    EXPECT_EQ(info.ownerUid, ZShmAccess::CurrentUser());
    // 0600 gives read and write to the owner and nothing to group or others.
    EXPECT_EQ(info.mode, 0600u);
}

// Another user who made the channel first (open to all) must not read the pen.
TEST(PressureChannel, ChannelOfAnotherUserUnderOurKeyIsNeverUsed)
{
    const QString key = TestHelper::UniqueName("PressureTheirs");
    // The foreign segment sits under the native key derived from this name and has the channel's
    // own size, so a wrong size cannot be what keeps the channel away from it.
    TestHelper::ForeignSegment theirs(ZShmSegment::NativeKeyOf(key), PressureChannel_QT::kSize);
    if (theirs.Result() != 0) {
        ASSERT_EQ(theirs.Result(), TestHelper::OtherUser::kNoUser);
        GTEST_SKIP() << theirs.Why();
    }
    PressureChannel_QT channel(key);
    ASSERT_TRUE(channel.IsAttached());
    channel.WitePressure(5000, 16383);
    // After 5000 and 16383 were written, the foreign segment must still hold kSize zero bytes.
    EXPECT_EQ(theirs.Bytes(PressureChannel_QT::kSize), QByteArray(PressureChannel_QT::kSize, '\0'));
    // The reader opens the same key while the foreign segment is still there. It has to reach the
    // segment the writer ended up with, or the two sides would not share a value. It also pairs a
    // PressureChannel with a PressureChannel_QT.
    PressureChannel reader(key);
    unsigned pressure = 0, maximum = 0;
    ASSERT_TRUE(reader.ReadPressure(pressure, maximum));
    EXPECT_EQ(pressure, 5000u);
    EXPECT_EQ(maximum, 16383u);
}
