// A request to end the program (SIGTERM) is handed to the program's handler;
// once the program shuts down, one ends it at once.
#include "tests/support/TestHelper.h"

#include <gtest/gtest.h>

TEST(Termination, ARequestWhileShuttingDownEndsTheProgramAtOnce)
{
    const struct {
        const char* what;
        QStringList args;
        int exitCode;   // -1: ended by the signal
        QStringList lines;
    } rows[] = {
        {"running: the handler is asked", {}, 0, {"HANDLED", "STILL RUNNING"}},
        {"shutting down: ended at once", {"shutting-down"}, -1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TestHelper::Process helper("termination_request", row.args);
        ASSERT_TRUE(helper.Started());
        EXPECT_EQ(helper.WaitExit(), row.exitCode);
        EXPECT_EQ(helper.Lines().join('\n').toStdString(), row.lines.join('\n').toStdString());
    }
}
