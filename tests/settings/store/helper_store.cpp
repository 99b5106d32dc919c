#include "common/sys/ZGlobal.h"
#include "tests/support/TestHelper.h"

#include <QFile>

// Reads the settings file in a loop until the stop file appears; every read
// must parse. Prints "READS <n> BAD <m>".
PELLAN_HELPER_COMMAND(ek_read_loop)
{
    if (args.size() < 2)
        return 2;
    TestHelper::Say(QStringLiteral("READY"));
    int reads = 0;
    int bad = 0;
    while (!QFile::exists(args[1])) {
        QByteArray data;
        if (!ZGlobal::ReadFile(args[0], data))
            continue;
        Json::Value value;
        if (ZGlobal::JsonFromMemory(data, value, 1) && value.isObject())
            ++reads;
        else
            ++bad;
    }
    TestHelper::Say(QStringLiteral("READS %1 BAD %2").arg(reads).arg(bad));
    return bad == 0 && reads > 0 ? 0 : 1;
}
