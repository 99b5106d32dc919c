#include "platform/PlatformLaunch.h"

#include "platform/PlatformBackend.h"
#include "platform/ProcessPath.h"
#include "platform/ProcessIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtDebug>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace Launch {
namespace {

QString StripSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool IsBundle(const QString& path)
{
    return path.endsWith(QLatin1String(".app")) && QFileInfo(path).isDir();
}

bool IsExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Signals every matching process of this user; see EndByExecutablePath.
int EndMatching(const std::function<bool(const QString&)>& match)
{
    const qint64 self = QCoreApplication::applicationPid();
    const uint uid = ::getuid();
    int ended = 0;
    bool failed = false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const uint pid = entry.toUInt(&numeric);
        if (!numeric || pid == 0 || static_cast<qint64>(pid) == self)
            continue;
        if (QFileInfo(QStringLiteral("/proc/") + entry).ownerId() != uid)
            continue;
        const QString exe = ProcessExecutablePath(pid);
        if (exe.isEmpty() || !match(exe))
            continue;
        if (::kill(static_cast<pid_t>(pid), SIGTERM) == 0)
            ++ended;
        else if (errno != ESRCH)
            failed = true;
    }
    return failed ? -1 : ended;
}

// Reads one value whole; false at its end or on an error.
bool ReadValue(int fd, qint64& value)
{
    char* at = reinterpret_cast<char*>(&value);
    size_t left = sizeof value;
    while (left > 0) {
        const ssize_t n = ::read(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= size_t(n);
    }
    return true;
}

// What the program starts with, made before any process is made: in the
// process between fork and exec nothing may allocate, since another thread
// may hold a lock of the allocator at the fork.
class SpawnSetup {
public:
    SpawnSetup(const QString& program, const QStringList& arguments, const QString& folder)
    {
        m_texts.push_back(QFile::encodeName(program));
        for (const QString& a : arguments)
            m_texts.push_back(QFile::encodeName(a));
        for (QByteArray& t : m_texts)
            m_argv.push_back(t.data());
        m_argv.push_back(nullptr);
        m_folder = QFile::encodeName(folder);

        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        m_ok = posix_spawn_file_actions_init(&m_actions) == 0;
        m_ok = posix_spawnattr_init(&m_attr) == 0 && m_ok;
        // No signal blocked, every signal to its default action; input from
        // /dev/null; the working folder, failing the start when it cannot be
        // entered.
        m_ok = m_ok && posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0
            && posix_spawnattr_setsigmask(&m_attr, &none) == 0 && posix_spawnattr_setsigdefault(&m_attr, &all) == 0
            && posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
            && posix_spawn_file_actions_addchdir_np(&m_actions, m_folder.constData()) == 0;
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool IsValid() const { return m_ok; }
    // The error number of the start (0 when the program runs), its process id in `pid`.
    int Spawn(pid_t& pid) const
    {
        return ::posix_spawn(&pid, m_argv[0], &m_actions, &m_attr, m_argv.data(), environ);
    }

private:
    std::vector<QByteArray> m_texts;
    std::vector<char*> m_argv;
    QByteArray m_folder;
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;
    bool m_ok = false;
};

// Starts the program through a process of ours that ends as soon as the
// program runs or failed to: the program belongs to no process of ours, and
// no zombie stays. That process is made without running the process's
// pthread_atfork handlers (_Fork) and with every signal blocked (no handler
// of ours runs in it); it leaves our session, so that the program runs in a
// new one without leading it (it cannot take a terminal), calls posix_spawn,
// which reports every failure up to the program's start (no program, no
// folder, no exec), and writes the outcome. Answers the program's process
// id, or minus the error number.
qint64 SpawnDetached(const SpawnSetup& setup)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return -qint64(errno);
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t child = ::_Fork();
    if (child == 0) {
        ::setsid();
        pid_t started = 0;
        const int failed = setup.Spawn(started);
        const qint64 result = failed == 0 ? qint64(started) : -qint64(failed);
        (void)!::write(report[1], &result, sizeof result);
        ::_exit(0);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(report[1]);
    qint64 result = -qint64(forkError);
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (!ReadValue(report[0], result))
            result = -qint64(EIO);
    }
    ::close(report[0]);
    return result;
}

} // namespace

QString BundleExecutable(const QString& bundlePath)
{
    const QString bundle = StripSlashes(bundlePath);
    const QString macos = bundle + QStringLiteral("/Contents/MacOS");
    const QString named = macos + QLatin1Char('/') + QFileInfo(bundle).completeBaseName();
    if (IsExecutableFile(named))
        return named;
    const QFileInfoList files = QDir(macos).entryInfoList(QDir::Files | QDir::Executable);
    if (files.size() == 1)
        return files.first().absoluteFilePath();
    return QString();
}

bool Open(const QString& path, const QStringList& arguments, QString* error, qint64* pid)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString target = StripSlashes(path);
    if (target.isEmpty() || !QFileInfo::exists(target))
        return fail(QStringLiteral("no such file"));
    QString program;
    QStringList args = arguments;
    if (IsBundle(target)) {
        program = BundleExecutable(target);
        if (program.isEmpty())
            return fail(QStringLiteral("bundle without executable"));
    } else if (IsExecutableFile(target)) {
        program = target;
    } else if (QFileInfo(target).isFile()) {
        program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (program.isEmpty())
            return fail(QStringLiteral("no program opens this file"));
        args = QStringList{target};
    } else {
        return fail(QStringLiteral("not a program"));
    }
    return StartDetached(program, args, QString(), error, pid);
}

bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder, QString* error,
                   qint64* pid)
{
    const QFileInfo file(program);
    const SpawnSetup setup(file.absoluteFilePath(), arguments, folder.isEmpty() ? file.absolutePath() : folder);
    const qint64 started = setup.IsValid() ? SpawnDetached(setup) : -qint64(ENOMEM);
    if (started <= 0) {
        if (error)
            *error = QStringLiteral("cannot start %1: %2").arg(program, qt_error_string(int(-started)));
        return false;
    }
    if (pid)
        *pid = started;
    return true;
}

bool End(qint64 pid, quint64 startTime)
{
    if (pid <= 0 || startTime == 0 || ProcessStartTime(pid) != startTime)
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

int EndByExecutablePath(const QString& path)
{
    QString exe = StripSlashes(path);
    if (exe.isEmpty())
        return 0;
    if (IsBundle(exe)) {
        const QString inner = BundleExecutable(exe);
        if (!inner.isEmpty())
            exe = inner;
    }
    const auto match = [&exe](const QString& p) { return p == exe; };
    const int own = Backend::EndOwnProcesses(match);
    const int real = EndMatching(match);
    return real < 0 ? -1 : real + own;
}

int EndByExecutableName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return 0;
    QString suffix = QLatin1Char('/') + name;
    if (name.endsWith(QLatin1String(".app")) && name.size() > 4)
        suffix += QStringLiteral("/Contents/MacOS/") + name.left(name.size() - 4);
    const auto match = [&suffix](const QString& p) { return p.endsWith(suffix); };
    const int own = Backend::EndOwnProcesses(match);
    const int real = EndMatching(match);
    return real < 0 ? -1 : real + own;
}

RunResult Run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    RunResult r;
    if (program == QLatin1String("tccutil")) {
        qInfo() << "tccutil" << arguments << "skipped: no accessibility database here";
        r.started = r.finished = true;
        r.exitCode = 0;
        return r;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(timeoutMs)) {
        r.error = process.errorString();
        return r;
    }
    r.started = true;
    process.closeWriteChannel();
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit) {
        r.finished = true;
        r.exitCode = process.exitCode();
    } else if (process.state() != QProcess::NotRunning) {
        r.error = QStringLiteral("timed out");
        process.kill();
        process.waitForFinished(1000);
    } else {
        r.error = QStringLiteral("crashed");
    }
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

} // namespace Launch
} // namespace Platform
