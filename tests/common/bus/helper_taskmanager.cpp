#include "common/bus/ZTaskManager.h"
#include "tests/support/TestHelper.h"

namespace {
void Nothing(Json::Value&) {}
} // namespace

// Prints the ids of the first tasks of a fresh process, over two managers.
PELLAN_HELPER_COMMAND(task_ids)
{
    ZTaskManager a;
    ZTaskManager b;
    Json::Value param;
    const long long first = a.AddTask(&Nothing, param, false);
    const long long second = b.AddTask(&Nothing, param, true);
    const long long third = a.AddTask(&Nothing, param, false);
    TestHelper::Say(QString("IDS %1 %2 %3").arg(first).arg(second).arg(third));
    return 0;
}
