// Starting and ending programs. Every program starts from a program path and
// an argument list, never from a command text run by a shell.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Platform {
namespace Launch {

// Executable of a bundle folder "X.app": "X.app/Contents/MacOS/X" when that
// is an executable file, else the only executable file in Contents/MacOS;
// empty when there is none.
QString BundleExecutable(const QString& bundlePath);

// Starts a program without waiting for it: a bundle folder starts its
// executable, an executable file itself, any other existing file opens with
// the desktop's default handler (xdg-open). `arguments` reach the program
// exactly as given. False with `error` set when nothing could be started.
bool Open(const QString& path, const QStringList& arguments, QString* error = nullptr,
          qint64* pid = nullptr);

// Starts the executable file `program` with `arguments` in the working
// folder `folder` (the program's own when empty) and returns once it runs,
// its process id in `pid`. It runs in a new session (not as its leader), is
// no child of this process, reads /dev/null, and has no signal blocked or
// ignored. False with `error` set when it did not start: no such program or
// folder, or the system refused to run it.
bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder,
                   QString* error = nullptr, qint64* pid = nullptr);

// Ends (SIGTERM) this user's processes whose executable path equals `path`
// exactly (a bundle folder stands for its executable), the platform
// backend's own ones included; never the calling process. Returns how many were ended;
// -1 when one of them could not be signalled.
int EndByExecutablePath(const QString& path);
// Same, for processes whose executable file name equals `name` exactly; a
// name "X.app" stands for the executables ".../X.app/Contents/MacOS/X".
int EndByExecutableName(const QString& name);

// Ends (SIGTERM) process `pid` while it is the one that started at
// `startTime` (Platform::ProcessStartTime), not a later one that got its id.
// False when it is gone or could not be signalled.
bool End(qint64 pid, quint64 startTime);

struct RunResult {
    bool started = false;
    bool finished = false;     // ended within the time limit
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString error;             // readable text when it did not start or end
    bool Ok() const { return started && finished && exitCode == 0; }
};

// Runs a program and waits for it at most `timeoutMs`, then kills it.
// "tccutil" (the accessibility database tool of another system) has no
// counterpart here: it is logged and reported as done without running.
RunResult Run(const QString& program, const QStringList& arguments, int timeoutMs);

} // namespace Launch
} // namespace Platform
