// The system's requests to end: the first reaches the program's handler; a
// second, or any once the main loop has ended, ends the program at once,
// or, while the program holds what it must give back, once it is given
// back, at the latest after the grace on the program's clock (held here).
// However it ends, the segments it made go with it, those another process
// holds stay (but for one its maker removes whoever holds it).
#include "platform/PlatformTermination.h"
#include "platform/ZShmSegment.h"
#include "tests/support/TestHelper.h"

#include <QFile>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

enum End { AtOnce, GivenBack, GraceOver };

struct Case {
    const char* what;
    bool hold;
    End end;
};

// After `begin` has set the shutdown under way in a helper (holding what
// it must give back or not), a request (SIGINT) ends it as `c.end` says;
// `wentOn` is a line it says only when it went on after that.
void EndsByTheRequest(const Case& c, const std::function<void(TestHelper::Process&)>& begin, const char* wentOn)
{
    SCOPED_TRACE(c.what);
    ZShmSegment shared(ZShmSegment::NativeKeyOf(QStringLiteral("TerminationShared")));
    ASSERT_TRUE(shared.Create(64));
    const QString own = ZShmSegment::NativeKeyOf(QStringLiteral("TerminationOwn"));
    TestHelper::Process p("termination", c.hold ? QStringList{"hold"} : QStringList());
    ASSERT_TRUE(p.WaitForLine("READY"));
    ASSERT_TRUE(ZShmSegment(own).Exists());
    ASSERT_EQ(shared.AttachCount(), 2u);
    ZShmSegment box(ZShmSegment::NativeKeyOf(QStringLiteral("TerminationBox")));
    ASSERT_TRUE(box.Attach());
    begin(p);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(::kill(pid_t(p.Pid()), SIGINT), 0);
    if (c.end != AtOnce) {
        // The request waits: the program still answers.
        p.Write("ping 1\n");
        ASSERT_TRUE(p.WaitForLine("pong 1"));
    }
    if (c.end == GivenBack)
        p.Write("release\n");
    if (c.end == GraceOver) {
        p.Write(QByteArray("advance ") + QByteArray::number(Platform::Termination::kGraceMs - 1) + "\n");
        ASSERT_TRUE(p.WaitForLine("advanced"));
        p.Write("ping 2\n");
        ASSERT_TRUE(p.WaitForLine("pong 2")) << "ended before the grace";
        p.Write("advance 1\n");
    }
    ASSERT_FALSE(p.WaitForLine(wentOn)) << "went on after the request";
    EXPECT_EQ(p.WaitExit(), -1);
    EXPECT_TRUE(p.Crashed()) << "ended by the request";
    EXPECT_FALSE(ZShmSegment(own).Exists()) << "its own segment is left";
    EXPECT_FALSE(QFile::exists(own)) << "its key file is left";
    EXPECT_FALSE(QFile::exists(own + ".guard")) << "its guard file is left";
    EXPECT_TRUE(shared.IsCurrent()) << "a segment another process holds went";
    EXPECT_TRUE(QFile::exists(shared.NativeKey()));
    EXPECT_EQ(shared.AttachCount(), 1u);
    EXPECT_FALSE(box.IsCurrent()) << "the box its maker removes as it ends is left";
    EXPECT_FALSE(QFile::exists(box.NativeKey()));
}

const Case kCases[] = {
    {"nothing held: at once", false, AtOnce},
    {"held: once given back", true, GivenBack},
    {"held and never given back: after the grace", true, GraceOver},
};

} // namespace

TEST(Termination, ASecondRequestEndsTheProgramOnceWhatItHoldsIsGivenBack)
{
    for (const Case& c : kCases)
        EndsByTheRequest(c, [](TestHelper::Process& p) {
            ASSERT_EQ(::kill(pid_t(p.Pid()), SIGTERM), 0);
            ASSERT_TRUE(p.WaitForLine("asked"));
        }, "released");
}

// Once the main loop has ended nothing hands a request to the handler: the
// first one already ends the program as a second one does.
TEST(Termination, ARequestAfterTheMainLoopEndsTheProgramAsASecondOneDoes)
{
    for (const Case& c : kCases)
        EndsByTheRequest(c, [](TestHelper::Process& p) {
            p.Write("shutdown\n");
            ASSERT_TRUE(p.WaitForLine("down"));
        }, "asked");
}
