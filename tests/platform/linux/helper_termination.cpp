// Second-process side of the termination tests: a request to end while the
// program shuts down ends it at once.
#include "platform/PlatformTermination.h"
#include "tests/support/TestHelper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>

// termination_request [shutting-down]: takes requests, shuts down when
// asked, then requests its own end. Prints "HANDLED" when the handler ran
// and "STILL RUNNING" when the request did not end it.
PELLAN_HELPER_COMMAND(termination_request)
{
    bool handled = false;
    Platform::Termination::OnRequest([&handled] {
        handled = true;
        TestHelper::Say("HANDLED");
    });
    if (args.value(0) == "shutting-down")
        Platform::Termination::ShuttingDown();
    std::raise(SIGTERM);
    QDeadlineTimer limit(TestHelper::kWaitMs);
    while (!handled && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    TestHelper::Say("STILL RUNNING");
    return 0;
}
