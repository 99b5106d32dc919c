#include "platform/sim/SimWindows.h"

#include "tests/support/TestHelper.h"

// Makes the application of PATH the front one, when given; then prints the
// pid and path of the application in front, as this process sees the world.
PELLAN_HELPER_COMMAND(windows_front)
{
    namespace W = Platform::Windows;
    if (!args.isEmpty())
        W::SetFrontApplication(args[0]);
    const std::vector<Platform::SimWindow> shown = W::List(true);
    const qint32 pid = shown.empty() ? 0 : shown.front().ownerPid;
    TestHelper::Say(QStringLiteral("%1 %2").arg(pid).arg(W::SimulatedProcessPath(pid)));
    return 0;
}
