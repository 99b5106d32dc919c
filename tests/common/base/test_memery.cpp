/*
 * Checks the byte buffer ZMemery through its public calls: filling, growing, copying, reading from
 * a file and saving to one. Contents are compared by way of Bytes, length included, and
 * ExpectZeroTail looks at the two bytes behind them, which the length does not count. An empty
 * buffer shows as null data with length 0. The file tests work in a temporary folder that is
 * removed when its QTemporaryDir goes out of scope.
 */
#include "common/base/ZMemery.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>

namespace {

const unsigned char kHello[] = {'h', 'e', 'l', 'l', 'o'};

// The two bytes behind the data of a self-filled buffer are zero.
void ExpectZeroTail(const ZMemery& m)
{
    // A fatal check in a helper ends only the helper: it keeps the reads below off a null pointer,
    // while the calling test goes on.
    ASSERT_NE(m.GetData(), nullptr);
    EXPECT_EQ(m.GetData()[m.GetLength()], 0);
    EXPECT_EQ(m.GetData()[m.GetLength() + 1], 0);
}

QByteArray Bytes(const ZMemery& m)
{
    return QByteArray(reinterpret_cast<const char*>(m.GetData()), int(m.GetLength()));
}

} // namespace

TEST(ZMemery, SizedBufferHoldsExactlyZeroBytes)
{
    ZMemery m(4);
    ASSERT_EQ(m.GetLength(), 4u);
    EXPECT_EQ(Bytes(m), QByteArray(4, '\0'));
    ZMemery empty(0);
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetLength(), 0u);
}

TEST(ZMemery, SelfFilledBuffersCarryTwoZeroBytes)
{
    ZMemery m;
    m.SetData(kHello, 5);
    EXPECT_EQ(Bytes(m), QByteArray("hello"));
    ExpectZeroTail(m);
    EXPECT_STREQ(reinterpret_cast<const char*>(m.GetData()), "hello");

    m.SetSize(3);
    EXPECT_EQ(Bytes(m), QByteArray(3, '\0'));
    ExpectZeroTail(m);

    m.SetData(nullptr, 2);
    EXPECT_EQ(Bytes(m), QByteArray(2, '\0'));
    ExpectZeroTail(m);

    // With no bytes there is no block and so no zero tail: ExpectZeroTail would fail here.
    m.SetData(kHello, 0);
    EXPECT_EQ(m.GetData(), nullptr);
    EXPECT_EQ(m.GetLength(), 0u);
}

TEST(ZMemery, AppendKeepsOldBytesFirst)
{
    ZMemery m;
    m.SetData(kHello, 5);
    const unsigned char more[] = {'a', 'b', 'c'};
    ASSERT_TRUE(m.AppendData(more, 3));
    EXPECT_EQ(Bytes(m), QByteArray("helloabc"));
    ExpectZeroTail(m);

    ZMemery fresh;
    ASSERT_TRUE(fresh.AppendData(more, 3));
    EXPECT_EQ(Bytes(fresh), QByteArray("abc"));
    ExpectZeroTail(fresh);
}

TEST(ZMemery, AppendRejectsNullAndNonPositiveCounts)
{
    struct Case { const unsigned char* src; int n; };
    for (const Case& c : {Case{nullptr, 3}, Case{kHello, 0}, Case{kHello, -1}}) {
        ZMemery m;
        m.SetData(kHello, 5);
        unsigned char* before = m.GetData();
        EXPECT_FALSE(m.AppendData(c.src, c.n)) << c.n;
        // The same pointer, not just equal bytes: a refused append must not move the block, so
        // pointers taken earlier stay usable.
        EXPECT_EQ(m.GetData(), before);
        EXPECT_EQ(Bytes(m), QByteArray("hello"));
    }
}

TEST(ZMemery, CopiesOwnTheirBlock)
{
    ZMemery a;
    a.SetData(kHello, 5);
    ZMemery b;
    b = a;
    ASSERT_NE(b.GetData(), a.GetData());
    EXPECT_EQ(Bytes(b), QByteArray("hello"));
    ExpectZeroTail(b);
    a.GetData()[0] = 'j';
    EXPECT_EQ(Bytes(b), QByteArray("hello"));

    ZMemery c(b);
    EXPECT_EQ(Bytes(c), QByteArray("hello"));
    ZMemery& self = c;
    c = self;
    EXPECT_EQ(Bytes(c), QByteArray("hello"));

    ZMemery none;
    c = none;
    EXPECT_EQ(c.GetData(), nullptr);
    EXPECT_EQ(c.GetLength(), 0u);
}

TEST(ZMemery, SetDataFromItsOwnBytes)
{
    ZMemery m;
    m.SetData(kHello, 5);
    // The source lies in the block being replaced, so its bytes must be copied out before that
    // block is freed or overwritten: offset 1, count 3 of "hello" gives "ell".
    m.SetData(m.GetData() + 1, 3);
    EXPECT_EQ(Bytes(m), QByteArray("ell"));
}

TEST(ZMemery, FileRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Backslashes become folders, which are made first.
    const QString written = dir.path() + "\\a\\b\\data.bin";
    ASSERT_TRUE(ZMemery::SaveData(kHello, 5, written));
    const QString path = dir.path() + "/a/b/data.bin";
    ASSERT_TRUE(QFile::exists(path));

    ZMemery m;
    ASSERT_TRUE(m.ReadFileData(path));
    EXPECT_EQ(Bytes(m), QByteArray("hello"));
    ExpectZeroTail(m);

    // Save replaces the whole content.
    ZMemery shorter;
    // Two bytes over five: a save that did not cut the file first would leave "hello", as "he" is
    // how it begins.
    shorter.SetData(kHello, 2);
    ASSERT_TRUE(shorter.Save(path));
    ASSERT_TRUE(m.ReadFileData(path));
    EXPECT_EQ(Bytes(m), QByteArray("he"));
}

TEST(ZMemery, EmptyAndMissingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/empty.bin";
    // Zero bytes from a real pointer make (or empty) the file.
    ASSERT_TRUE(ZMemery::SaveData(kHello, 0, path));
    // size() is 0 for a missing file too; that the file was made shows in the read at the end,
    // which succeeds where one of a missing file fails.
    EXPECT_EQ(QFileInfo(path).size(), 0);

    ZMemery m;
    m.SetData(kHello, 5);
    EXPECT_FALSE(m.ReadFileData(dir.path() + "/missing.bin"));
    EXPECT_EQ(Bytes(m), QByteArray("hello"));

    EXPECT_TRUE(m.ReadFileData(path));
    EXPECT_EQ(m.GetLength(), 0u);
    EXPECT_EQ(m.GetData(), nullptr);
}

TEST(ZMemery, SaveRefusesNothingToWrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/none.bin";
    EXPECT_FALSE(ZMemery::SaveData(nullptr, 3, path));
    // An empty buffer has null data, so Save refuses it; an empty file comes from SaveData with a
    // real pointer and count 0.
    EXPECT_FALSE(ZMemery().Save(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ZMemery, SaveFailsWhenFolderCannotBeMade)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/plain.bin";
    ASSERT_TRUE(ZMemery::SaveData(kHello, 5, file));
    // The file stands where the folder would have to be.
    EXPECT_FALSE(ZMemery::SaveData(kHello, 5, file + "/sub.bin"));
}
