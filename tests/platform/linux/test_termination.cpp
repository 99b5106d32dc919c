// The system's requests to end: the first reaches the program's handler; a
// second ends the program at once, or, while the program holds what it must
// give back, once it is given back, at the latest after the grace.
#include "platform/PlatformTermination.h"
#include "tests/support/TestHelper.h"

#include <csignal>
#include <gtest/gtest.h>

TEST(Termination, ASecondRequestEndsTheProgramOnceWhatItHoldsIsGivenBack)
{
    const struct {
        const char* what;
        bool hold;
        bool release;
    } cases[] = {
        {"nothing held: at once", false, false},
        {"held: once given back", true, true},
        {"held and never given back: after the grace", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHelper::Process p("termination", c.hold ? QStringList{"hold"} : QStringList());
        ASSERT_TRUE(p.WaitForLine("READY"));
        const pid_t pid = pid_t(p.Pid());
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        ASSERT_TRUE(p.WaitForLine("asked"));
        ASSERT_EQ(::kill(pid, SIGINT), 0);
        if (c.release) {
            // The second request waits: the program still answers.
            p.Write("ping\n");
            ASSERT_TRUE(p.WaitForLine("pong"));
            p.Write("release\n");
        }
        EXPECT_EQ(p.WaitExit(), -1);
        EXPECT_TRUE(p.Crashed()) << "ended by the second request";
        EXPECT_FALSE(p.Lines().contains("released")) << "went on after it gave back what it held";
    }
}
