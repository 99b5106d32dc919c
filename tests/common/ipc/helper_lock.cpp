// Second-process side of the named lock and named object tests.
#include "tests/support/TestHelper.h"

#include "common/ipc/ZLockObj.h"
#include "common/ipc/ZNameObj.h"

#include <iostream>
#include <string>

namespace {

// Answers "unlock" (one level) and "lock" (one level) from stdin until "exit"
// or EOF. A lock that is taken elsewhere is told ("BUSY") before the wait.
int ServeLock(ZLockObj& lock)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "unlock") {
            lock.UnLock();
            TestHelper::Say("UNLOCKED");
        } else if (line == "lock") {
            bool got = lock.Lock(0);
            if (!got) {
                TestHelper::Say("BUSY");
                got = lock.Lock(-1);
            }
            TestHelper::Say(got ? "LOCKED" : "FAILED");
        } else if (line == "exit") {
            break;
        }
    }
    return 0;
}

} // namespace

// lock_hold <name> <depth>: takes the lock `depth` times, then serves stdin.
PELLAN_HELPER_COMMAND(lock_hold)
{
    ZLockObj lock;
    if (args.size() < 2 || !lock.CreateLock(args[0], false))
        return 1;
    const int depth = args[1].toInt();
    for (int i = 0; i < depth; ++i)
        if (!lock.Lock(-1))
            return 1;
    TestHelper::Say("READY");
    return ServeLock(lock);
}

// nameobj_hold <name>: creates the named object and keeps it until stdin ends.
PELLAN_HELPER_COMMAND(nameobj_hold)
{
    ZNameObj obj;
    if (args.isEmpty() || !obj.Create(args[0]))
        return 1;
    TestHelper::Say("READY");
    std::string line;
    while (std::getline(std::cin, line) && line != "exit") {
    }
    return 0;
}
