#include "common/sys/ZGlobal.h"
#include "settings/store/IEKeySetting.h"
#include "tests/support/TestHelper.h"

#include <QDeadlineTimer>
#include <QFile>

// Reads the settings file in a loop until the stop file appears (a minute at
// most); every read must parse. Prints "READS <n> BAD <m>".
PELLAN_HELPER_COMMAND(ek_read_loop)
{
    if (args.size() < 2)
        return 2;
    TestHelper::Say(QStringLiteral("READY"));
    int reads = 0;
    int bad = 0;
    QDeadlineTimer limit(60000);
    while (!QFile::exists(args[1])) {
        if (limit.hasExpired()) {
            TestHelper::Say(QStringLiteral("NO STOP FILE"));
            return 1;
        }
        QByteArray data;
        if (!ZGlobal::ReadFile(args[0], data))
            continue;
        Json::Value value;
        if (ZGlobal::JsonObjectFromMemory(data, value, 1))
            ++reads;
        else
            ++bad;
    }
    TestHelper::Say(QStringLiteral("READS %1 BAD %2").arg(reads).arg(bad));
    return bad == 0 && reads > 0 ? 0 : 1;
}

// Runs the store as the programs' start-up does, from the executable path
// args[0], with no data folder set: load, change, save, load again. Prints
// "PATH <settings file>" and "RELOADED" when the change came back.
PELLAN_HELPER_COMMAND(ek_program_store)
{
    if (args.size() < 2)
        return 2;
    ZGlobal::SetAppFilePath(args[0]);
    IEKeySetting::Init(args[1]);
    if (!IEKeySetting::LoadConfig())
        return 3;
    TestHelper::Say(QStringLiteral("PATH ") + IEKeySetting::m_strSaveFullPath);
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        IEKeySetting::Root()["DEV_A"]["Brightness"] = 4;
    }
    if (!IEKeySetting::Save())
        return 4;
    IEKeySetting::Root() = Json::Value();
    if (!IEKeySetting::LoadConfig())
        return 5;
    if (IEKeySetting::Root()["DEV_A"]["Brightness"] != 4)
        return 6;
    TestHelper::Say(QStringLiteral("RELOADED"));
    return 0;
}
