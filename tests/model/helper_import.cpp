// Second-process side of the import tests: the application's import of
// device backups, killed at some point of it.
#include "common/files/ZUserFile.h"
#include "model/DevInterface.h"
#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/model/ImportNow.h"
#include "tests/support/TestHelper.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// As the application starts: the store of `folder` under the lock `lock`,
// both files loaded.
bool StartAt(const QString& folder, const QString& lock)
{
    IEKeySetting::Init(lock);
    IEKeySetting::SetDataFolder(folder);
    ZVKeyboardMng::SetDataFolder(folder);
    IEKeySetting::Root() = Json::Value();
    ZVKeyboardMng::Release();
    const bool loaded = IEKeySetting::LoadConfig();
    ZVKeyboardMng::Load();
    return loaded;
}

// The key group's name and every keyboard's name of `dev` as loaded.
QString Found(const QString& dev)
{
    QString found = IEKeySetting::GetKeyGroupName(dev, QString(), 0) + QLatin1Char(':');
    for (const Json::Value& kb : ZVKeyboardMng::GetDevVKListJson(dev))
        found += QLatin1Char(' ') + QString::fromStdString(kb["CustomName"].asString());
    return found;
}

} // namespace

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
    if (args.size() < 4 || backups.isEmpty() || !StartAt(args[0], args[1]))
        return 2;
    if (step >= 0) {
        ZUserFile::SetLandingHook([step](int at) {
            if (at == step)
                std::raise(SIGKILL);
            return true;
        });
    }
    TestHelper::Say(QStringLiteral("READY"));
    for (int n = 0;; ++n) {
        if (!TestHelper::ImportNow(args[2], backups[n % backups.size()])) {
            TestHelper::Say(QStringLiteral("FAILED"));
            return 4;
        }
        TestHelper::Say(QStringLiteral("IMPORTED %1").arg(n));
    }
}

// import_kills <data folder> <store lock> <device> <kills> <seed> <backup>...:
// <kills> times the application starts anew (a copy of this process) and
// imports the backups in turn, and is killed (-9) at a random point of the
// import after a random number (0 to 2) of them: a random share of the time
// the last import took. Each time the next start is made here and says what
// it found, "FOUND <key group's name>: <keyboards' names>". Then a save of
// both files, and "FILES <names in the folder>".
PELLAN_HELPER_COMMAND(import_kills)
{
    const QStringList backups = args.mid(5);
    if (backups.isEmpty() || !StartAt(args[0], args[1]))
        return 2;
    const QString dev = args[2];
    std::mt19937 rng(args[4].toUInt());
    qint64 importNs = 50000000;   // until one is measured
    for (int k = args[3].toInt(); k > 0; --k) {
        int told[2];
        if (::pipe(told) != 0)
            return 3;
        const pid_t child = ::fork();
        if (child == 0) {
            // The application as this process started it just now.
            ::close(told[0]);
            for (int n = 0;; ++n) {
                const char done = TestHelper::ImportNow(dev, backups[n % backups.size()]) ? 'x' : 'F';
                if (::write(told[1], &done, 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(told[1]);
        QElapsedTimer import;
        import.start();
        for (int n = int(rng() % 3); n > 0; --n) {
            char done = 0;
            if (::read(told[0], &done, 1) == 1 && done == 'F')
                TestHelper::Say(QStringLiteral("FAILED"));
            importNs = std::max<qint64>(import.nsecsElapsed(), 1000);
            import.restart();
        }
        std::this_thread::sleep_for(std::chrono::nanoseconds(qint64(rng() % quint64(importNs))));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(told[0]);
        StartAt(args[0], args[1]);
        TestHelper::Say(QStringLiteral("FOUND ") + Found(dev));
    }
    const bool saved =
        IEKeySetting::Save([&dev](ZUserFile::Staged& staged) {
            return ZVKeyboardMng::StageText(staged, ZVKeyboardMng::FilePath(), ZVKeyboardMng::TextWith(dev, ZVKeyboardMng::GetDevVKListJson(dev)));
        });
    TestHelper::Say(QStringLiteral("FILES ") + (saved ? QDir(args[0]).entryList(QDir::Files | QDir::Hidden).join(' ')
                                                      : QStringLiteral("not saved")));
    ZVKeyboardMng::Release();
    return 0;
}
