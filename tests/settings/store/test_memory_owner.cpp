// The one writer of the settings in memory: work another thread hands it
// runs on its thread, or, while that thread waits for the other, on the
// other; a change made anywhere else is counted. And the staged road of a
// program file: a text staged while a newer one is asked never lands over it.
#include "settings/store/LatestText.h"
#include "settings/store/MemoryOwner.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class MemoryOwnerTest : public ::testing::Test {
protected:
    void SetUp() override { MemoryOwner::SetOwnerThisThread(); }
    void TearDown() override { MemoryOwner::SetNoOwner(); }
};

// What another thread hands over, and where it ran.
struct sHanded {
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    std::atomic<long> tid{0};
    std::atomic<bool> back{false};

    void HandFromAnotherThread(std::thread& thread)
    {
        thread = std::thread([this] {
            tid = TestHelper::ThreadId();
            MemoryOwner::Run([this] {
                ranOn = std::this_thread::get_id();
                MemoryOwner::NoteChange("a test's change");
                ++runs;
            });
            back = true;
        });
    }
};

TEST_F(MemoryOwnerTest, WorkHandedOverRunsOnceAsTheOwner)
{
    const struct {
        const char* what;
        bool parkedFirst;    // the owner waits for the other thread before it hands over
        bool parkedLater;    // the owner waits once the other thread waits for it
    } rows[] = {
        {"the owner runs its events", false, false},
        {"the owner waits already", true, false},
        {"the owner waits once it was asked", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int elsewhere = MemoryOwner::ChangesElsewhere();
        sHanded handed;
        std::thread other;
        TestHelper::Finally join([&other] {
            if (other.joinable())
                other.join();
        });
        if (row.parkedFirst) {
            const MemoryOwner::Parked parked;
            handed.HandFromAnotherThread(other);
            const std::thread::id id = other.get_id();
            other.join();
            EXPECT_EQ(handed.ranOn, id);
        } else if (row.parkedLater) {
            handed.HandFromAnotherThread(other);
            // The other thread hands over while this one runs no events (or,
            // when it comes late, once this one waits).
            ASSERT_TRUE(TestHelper::WaitUntil([&] { return handed.tid != 0; }));
            const std::thread::id id = other.get_id();
            {
                const MemoryOwner::Parked parked;
                other.join();
            }
            EXPECT_EQ(handed.ranOn, id);
            // What was posted meanwhile finds it done.
            ASSERT_TRUE(TestHelper::WaitPosted());
        } else {
            handed.HandFromAnotherThread(other);
            ASSERT_TRUE(TestHelper::WaitUntil([&] { return handed.back.load(); }));
            EXPECT_EQ(handed.ranOn, std::this_thread::get_id());
        }
        EXPECT_EQ(handed.runs, 1);
        EXPECT_EQ(MemoryOwner::ChangesElsewhere(), elsewhere);
    }
}

TEST_F(MemoryOwnerTest, AChangeOffTheOwnersThreadIsCountedUnlessItWaits)
{
    const auto changeOnAnotherThread = [] {
        std::thread([] { MemoryOwner::NoteChange("a test's change"); }).join();
    };
    int elsewhere = MemoryOwner::ChangesElsewhere();
    MemoryOwner::NoteChange("a test's change");
    EXPECT_EQ(MemoryOwner::ChangesElsewhere(), elsewhere);
    changeOnAnotherThread();
    EXPECT_EQ(MemoryOwner::ChangesElsewhere(), ++elsewhere);
    {
        const MemoryOwner::Parked parked;
        changeOnAnotherThread();
    }
    EXPECT_EQ(MemoryOwner::ChangesElsewhere(), elsewhere);
    MemoryOwner::SetNoOwner();
    changeOnAnotherThread();
    EXPECT_EQ(MemoryOwner::ChangesElsewhere(), elsewhere);
}

// A text of "vk.js" staged to land with the settings (an import's) while a
// keyboard edit asks a newer one: the newer one waits for the staged one's
// landing and lands after it, so the file ends with the newer text.
TEST(LatestTextStaged, AStagedTextNeverLandsOverANewerOne)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/vk.js";
    const auto write = [](const QString& to, const QByteArray& text) {
        QFile f(to);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    std::atomic<long> tid{0};
    std::thread edit;
    TestHelper::Finally join([&edit] {
        if (edit.joinable())
            edit.join();
    });
    {
        LatestText::Hold hold(path);
        const quint64 staged = hold.Take();
        edit = std::thread([&] {
            tid = TestHelper::ThreadId();
            LatestText::Ask(path, "newer", write);
            LatestText::Write(path);
        });
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return tid != 0 && TestHelper::IsBlocked(tid, TestHelper::Wait::Lock); }));
        ASSERT_TRUE(write(path, "staged"));
        hold.Landed(staged);
    }
    edit.join();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("newer"));
    EXPECT_FALSE(LatestText::Waits(path));
}

} // namespace
