// Second-process side of the bus tests: a process whose bus is not yet initialised.
#include "tests/support/TestHelper.h"

#include "tests/common/bus/BusTestUtil.h"

#include <QFile>

// Posts before InitCmdObj, then after it, and prints the names delivered.
PELLAN_HELPER_COMMAND(bus_preinit)
{
    BusTest::Recorder rec;
    const sCmdParam early(1, 0);
    ZCmd::PostCmd("Early", early, true);
    ZCmd::PostCmd("Early", early, true);   // equal to a pending post: dropped
    ZCmd::PostCmd("Second", sCmdParam(), false);
    BusTest::DeliverPosted();
    TestHelper::Say(QStringLiteral("BEFORE %1").arg(rec.seen.size()));

    ZCmd::InitCmdObj();
    ZCmd::PostCmd("Early", early, true);   // the early post is still pending
    BusTest::DeliverPosted();
    ZCmd::PostCmd("Early", early, true);   // delivered: no longer suppressed
    BusTest::DeliverPosted();

    for (const QString& name : rec.Names())
        TestHelper::Say(name);
    TestHelper::Say("DONE");
    return 0;
}

// Uses the bus, then prints "SYSV <n>": the shared-memory segments this
// process has attached (an in-process bus needs none).
PELLAN_HELPER_COMMAND(bus_segments)
{
    BusTest::Recorder rec;
    ZCmd::InitCmdObj();
    ZCmd::SendCmd("Sent");
    ZCmd::PostCmd("Posted");
    BusTest::DeliverPosted();
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly) || rec.seen.size() != 2)
        return 1;
    TestHelper::Say(QStringLiteral("SYSV %1").arg(maps.readAll().count("/SYSV")));
    return 0;
}
