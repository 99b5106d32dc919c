// Second-process side of the pressure channel tests.
#include "tests/support/TestHelper.h"

#include "common/ipc/PressureChannel.h"

#include <iostream>
#include <string>

// pressure_write <key> <pressure> <maximum>: writes once and keeps the
// channel open until stdin ends.
PELLAN_HELPER_COMMAND(pressure_write)
{
    if (args.size() < 3)
        return 2;
    PressureChannel channel(args[0]);
    channel.WitePressure(args[1].toUInt(), args[2].toUInt());
    TestHelper::Say("READY");
    std::string line;
    while (std::getline(std::cin, line) && line != "exit") {
    }
    return 0;
}
