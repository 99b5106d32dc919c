// GoogleTest entry of every test program: runs in the build's test home,
// creates the Qt application object first, so widget, timer and queued-signal code works in tests, and resets
// process-wide state around each test so the tests of a program can run in
// one process, in any order (--gtest_shuffle). A test that leaves a
// shared-memory object behind fails the program.
#include "tests/support/IpcLeakCheck.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestReset.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace {

class ResetAroundEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        TestHelper::ResetProcessState();
        TestHelper::UseFreshTempFolder(std::string(info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { TestHelper::ResetProcessState(); }
};

// Kept to the end of the process and never destroyed: destroying it sets up
// the whole font configuration of the system only to tear it down again,
// which costs more than most tests.
// It keeps a reference to the argument count, which must outlive it too.
QApplication* g_app = nullptr;
int g_argc = 0;

} // namespace

// What the application object's destructor runs first: the clean-up
// routines that end the programs' background workers while Qt still works.
void qt_call_post_routines();

int main(int argc, char** argv)
{
    TestHelper::UseTestHome();
    // Empty mailboxes of this process and of the programs it starts are
    // polled every 5 ms instead of 200: tests wait for mail after mail.
    if (!qEnvironmentVariableIsSet("PELLAN_MAIL_IDLE_MS"))
        qputenv("PELLAN_MAIL_IDLE_MS", "5");
    TestHelper::CheckIpcLeaksAtExit();
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();   // listing needs no application
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_argc = argc;
    g_app = new QApplication(g_argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
    const int result = RUN_ALL_TESTS();
    qt_call_post_routines();
    return result;
}
