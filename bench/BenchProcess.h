// What the benchmarks that run the real programs share: a home of their
// own, the application's bundle with the build's driver, and the processor
// time of a process.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>

// A home of the run's own; the programs' boxes and the simulation channel
// in a private folder of it. Made before the application object.
class BenchHome {
public:
    BenchHome() : m_home(QDir::tempPath() + "/pellan-bench-XXXXXX")
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, m_home.path().toUtf8());
        QDir().mkpath(m_home.path() + "/ipc");
        QFile::setPermissions(m_home.path() + "/ipc", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PELLAN_IPC_DIR", (m_home.path() + "/ipc").toUtf8());
        qputenv("PELLAN_SIM_SOCKET", QStringLiteral("bench%1").arg(QCoreApplication::applicationPid()).toUtf8());
    }

private:
    QTemporaryDir m_home;
};

// Time on a processor of every thread of a process (0: this one), ended
// ones included, from the scheduler, in ms. One system call.
inline double BenchRunMs(qint64 pid)
{
    clockid_t clock = CLOCK_PROCESS_CPUTIME_ID;
    timespec ts {};
    if ((pid > 0 && clock_getcpuclockid(pid_t(pid), &clock) != 0) || clock_gettime(clock, &ts) != 0)
        return 0;
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Time on a processor of the calling thread, in ms.
inline double BenchThreadCpuMs()
{
    timespec ts {};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0)
        return 0;
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The application's bundle below `root` with the archives and the driver of
// the build (`builtRes`, its resource folder), the driver's log on (a copy
// of the driver: a link would give it the build's folders). Its "Contents"
// folder; empty when it could not be made.
inline QString BenchBundle(const QString& root, const QString& builtRes)
{
    const QString bundle = root + "/Applications/PellanTablet.app/Contents";
    const QString res = bundle + "/Resources";
    const QString driver = res + "/PellanDriver.app/Contents";
    bool ok = QDir().mkpath(bundle + "/MacOS") && QDir().mkpath(driver + "/MacOS")
        && QDir().mkpath(driver + "/Resources");
    QFile exe(bundle + "/MacOS/PellanTablet");
    ok = ok && exe.open(QIODevice::WriteOnly);
    exe.close();
    for (const char* archive : {"Res.rs", "data.rs"})
        ok = ok && QFile::copy(builtRes + "/" + archive, res + "/" + archive);
    const QString built = builtRes + "/PellanDriver.app/Contents/MacOS/PellanDriver";
    ok = ok && QFile::copy(built, driver + "/MacOS/PellanDriver")
        && QFile::setPermissions(driver + "/MacOS/PellanDriver", QFile::permissions(built));
    QFile log(driver + "/Resources/LogConfig.txt");
    ok = ok && log.open(QIODevice::WriteOnly) && log.write("on") == 2;
    return ok ? bundle : QString();
}
