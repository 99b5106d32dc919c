// Second-process side of the import tests: the application's import of
// device backups, killed at some point of it.
#include "common/files/ZUserFile.h"
#include "model/DevInterface.h"
#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/support/TestHelper.h"

#include <csignal>

// import_loop <data folder> <store lock> <device> <backup>... [--kill-at-step <n>]:
// starts as the application does (both files loaded), says READY, then
// imports the backups in turn until it is killed, saying "IMPORTED <n>"
// after each. With --kill-at-step it kills itself at that step of its first
// landing of the two files.
PELLAN_HELPER_COMMAND(import_loop)
{
    QStringList backups = args.mid(3);
    const int kill = backups.indexOf(QStringLiteral("--kill-at-step"));
    const int step = kill >= 0 ? backups.value(kill + 1).toInt() : -1;
    if (kill >= 0)
        backups = backups.mid(0, kill);
    if (args.size() < 4 || backups.isEmpty())
        return 2;
    IEKeySetting::Init(args[1]);
    IEKeySetting::SetDataFolder(args[0]);
    ZVKeyboardMng::SetDataFolder(args[0]);
    if (!IEKeySetting::LoadConfig())
        return 3;
    ZVKeyboardMng::Load();
    if (step >= 0) {
        ZUserFile::SetLandingHook([step](int at) {
            if (at == step)
                std::raise(SIGKILL);
            return true;
        });
    }
    TestHelper::Say(QStringLiteral("READY"));
    for (int n = 0;; ++n) {
        if (!DevInterface::LoadConfig(args[2], backups[n % backups.size()])) {
            TestHelper::Say(QStringLiteral("FAILED"));
            return 4;
        }
        TestHelper::Say(QStringLiteral("IMPORTED %1").arg(n));
    }
}
