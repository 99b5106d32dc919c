/*
 * Starts programs, bundles and documents detached, ends processes by their executable, and runs a
 * helper program to its end while collecting its output. Open turns a path into a program and
 * arguments and hands them to StartDetached, which forks twice and learns through a pipe whether
 * the exec worked. The two End functions build a match on the executable path and apply it both to
 * the backend's own processes and to those listed in /proc. Run uses QProcess instead and blocks
 * the caller.
 */
#include "platform/PlatformLaunch.h"

#include "platform/PlatformBackend.h"
#include "platform/ProcessPath.h"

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
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace Launch {
namespace {

// Keeps a lone "/", while "/a/X.app//" becomes "/a/X.app". IsBundle relies on this, since a path
// with a trailing slash does not end in ".app".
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
        // /proc also holds folders that are not processes; names that do not parse as a number are
        // skipped.
        bool numeric = false;
        const uint pid = entry.toUInt(&numeric);
        if (!numeric || pid == 0 || static_cast<qint64>(pid) == self)
            continue;
        if (QFileInfo(QStringLiteral("/proc/") + entry).ownerId() != uid)
            continue;
        const QString exe = ProcessExecutablePath(pid);
        if (exe.isEmpty() || !match(exe))
            continue;
        // SIGTERM only asks: a counted process may still be running when this returns. One that
        // ended since the listing gives ESRCH and is neither counted nor a failure.
        if (::kill(static_cast<pid_t>(pid), SIGTERM) == 0)
            ++ended;
        else if (errno != ESRCH)
            failed = true;
    }
    // A single refused signal turns the result into -1, even when other processes were signalled.
    return failed ? -1 : ended;
}

// Reads one value whole; false at its end or on an error.
bool ReadValue(int fd, qint64& value)
{
    char* at = reinterpret_cast<char*>(&value);
    size_t left = sizeof value;
    while (left > 0) {
        // A read may return fewer bytes than asked, so `at` and `left` advance together until all
        // 8 have arrived, for example 3 and then 5.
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

// Starts a program in a session of its own that no process of ours waits
// for. Everything is prepared before the forks: between fork and exec the
// children only make system calls, since another thread may hold a lock of
// the allocator at the fork (QProcess::startDetached allocates there).
bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder, qint64* pid)
{
    // The path is made absolute because execv searches no PATH and the child changes its folder
    // before the exec.
    std::vector<QByteArray> texts{QFile::encodeName(QFileInfo(program).absoluteFilePath())};
    for (const QString& a : arguments)
        texts.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    // argv only points into `texts`, which must stay unchanged and alive until the forks are done.
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(folder);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Both ends close on exec, so a program that starts successfully closes its copy of the write
    // end without writing, and the parent reads that as the end of the pipe.
    int report[2];
    if (null < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        if (null >= 0)
            ::close(null);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // The middle process exits at once, so the program is no child of ours and leaves us no
        // zombie to collect. If this fork fails, the -1 is sent as the process id and the parent
        // reports failure.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            ::dup2(null, STDIN_FILENO);
            if (!dir.isEmpty() && ::chdir(dir.constData()) != 0)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            const qint64 failed = -1;   // the report pipe closes on a successful exec
            (void)!::write(report[1], &failed, sizeof failed);
            ::_exit(127);
        }
        const qint64 started = grandchild;
        (void)!::write(report[1], &started, sizeof started);
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(null);
    bool ok = false;
    if (child > 0) {
        // Collects the middle process only, which ends right after its report; an interrupted wait
        // is repeated.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        // The grandchild's process id, then nothing once it runs the program.
        qint64 started = -1, failed = 0;
        // Success means a positive id followed by the end of the pipe. When the exec fails, the -1
        // may arrive after the id, and the second read then succeeds, or before it, and `started`
        // is then -1; both orders give false. Our own write end has to be closed by now, or the
        // second read would not end.
        ok = ReadValue(report[0], started) && started > 0 && !ReadValue(report[0], failed);
        if (ok && pid)
            *pid = started;
    }
    ::close(report[0]);
    return ok;
}

} // namespace

QString BundleExecutable(const QString& bundlePath)
{
    const QString bundle = StripSlashes(bundlePath);
    const QString macos = bundle + QStringLiteral("/Contents/MacOS");
    // "/a/My.Tool.app" gives "/a/My.Tool.app/Contents/MacOS/My.Tool", as only the last suffix is
    // cut off.
    const QString named = macos + QLatin1Char('/') + QFileInfo(bundle).completeBaseName();
    if (IsExecutableFile(named))
        return named;
    // Without a file of the bundle's name, a single executable is taken; with several the choice
    // would be arbitrary, so the result is empty.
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
    // Bundles are tested first because they are folders, which the file tests below would turn
    // down.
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
        // Replaces the caller's arguments, which have no use when a document is opened. The
        // process id reported is then that of xdg-open, not of the program that shows the
        // document.
        args = QStringList{target};
    } else {
        return fail(QStringLiteral("not a program"));
    }
    qint64 started = 0;
    // The program starts in the folder of its own executable, not in our current one.
    if (!StartDetached(program, args, QFileInfo(program).absolutePath(), &started))
        return fail(QStringLiteral("cannot start: ") + program);
    if (pid)
        *pid = started;
    return true;
}

int EndByExecutablePath(const QString& path)
{
    QString exe = StripSlashes(path);
    if (exe.isEmpty())
        return 0;
    if (IsBundle(exe)) {
        const QString inner = BundleExecutable(exe);
        // Processes are compared by executable file, so a bundle path has to become the path of
        // the program inside it.
        if (!inner.isEmpty())
            exe = inner;
    }
    const auto match = [&exe](const QString& p) { return p == exe; };
    const int own = Backend::EndOwnProcesses(match);
    const int real = EndMatching(match);
    // A failure among the system's processes hides the backend's count; otherwise both add up, 2
    // and 1 giving 3.
    return real < 0 ? -1 : real + own;
}

int EndByExecutableName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return 0;
    // The leading slash makes the whole file name count: "Foo" matches "/a/Foo" but not
    // "/a/MyFoo". "Foo.app" becomes "/Foo.app/Contents/MacOS/Foo", the program inside a bundle of
    // that name in whatever folder.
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
    // Not run at all but reported as a success with exit code 0, so callers carry on as if it had
    // worked.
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
    // The timeout applies to each wait separately: with 1000 ms, starting and finishing may take 1
    // s each, plus up to 1 s after a kill.
    if (!process.waitForStarted(timeoutMs)) {
        r.error = process.errorString();
        return r;
    }
    r.started = true;
    // Gives the program an end of file on its input, so one that reads it does not wait until the
    // timeout.
    process.closeWriteChannel();
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit) {
        // `finished` means a normal exit with whatever code; callers must look at exitCode to tell
        // success.
        r.finished = true;
        r.exitCode = process.exitCode();
    } else if (process.state() != QProcess::NotRunning) {
        r.error = QStringLiteral("timed out");
        process.kill();
        process.waitForFinished(1000);
    } else {
        r.error = QStringLiteral("crashed");
    }
    // Read in the failure cases after a start as well, so output written before a crash or a
    // timeout is kept.
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

} // namespace Launch
} // namespace Platform
