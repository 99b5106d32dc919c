// Second-process side of the process identity tests.
#include "tests/support/TestHelper.h"

#include <iostream>
#include <string>

// idle: says READY and waits until stdin ends.
PELLAN_HELPER_COMMAND(idle)
{
    Q_UNUSED(args);
    TestHelper::Say("READY");
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
