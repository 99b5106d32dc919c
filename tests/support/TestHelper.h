// Support for tests that need a second process.
//
// Helper side: a file tests/<area>/helper_<topic>.cpp registers sub-commands
//   PELLAN_HELPER_COMMAND(lock_hold) { ... return 0; }   // argv after the name
// which `pellan_test_helper lock_hold <args>` runs.
//
// Test side: TestHelper::Start("lock_hold", {"name"}) starts the helper;
// it prints a line "READY" when it wants to signal the test.
#pragma once

#include "tests/support/WaitUntil.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace TestHelper {

using Command = std::function<int(const QStringList& args)>;

// Helper side: registry of sub-commands.
std::map<std::string, Command>& Registry();
struct Registrar {
    Registrar(const char* name, Command cmd) { Registry()[name] = std::move(cmd); }
};

// Prints a line to stdout and flushes it (for the test side to wait on).
void Say(const QString& line);

// Test side: a started helper process, killed on destruction.
class Process {
public:
    Process(const QString& command, const QStringList& args);
    ~Process();
    bool Started() const;
    // Waits until the helper prints a line equal to `line` (or times out).
    bool WaitForLine(const QString& line, int timeoutMs = kWaitMs);
    // Waits until the helper has printed `count` lines in all (or times out,
    // or ends with fewer).
    bool WaitForLines(int count, int timeoutMs = kWaitMs);
    // All lines read so far.
    QStringList Lines() const { return m_lines; }
    void Write(const QByteArray& data);
    void Kill();                           // SIGKILL, then wait
    int WaitExit(int timeoutMs = kWaitMs);   // exit code, -1 on timeout or crash
    bool Crashed() const;                    // ended by a signal
    qint64 Pid() const;
private:
    void ReadAvailable();
    bool WaitFor(const std::function<bool()>& found, int timeoutMs);
    std::unique_ptr<QProcess> m_proc;
    QByteArray m_pending;
    QStringList m_lines;
};

// Whether this process may choose the next process id (it takes root).
bool CanChoosePid();
// Starts the helper so that it gets process id `pid` (one that has ended):
// a later process with the id of an earlier one, as the system hands ids
// out again. Null where the next id cannot be chosen, or when another
// process or thread took the id first.
std::unique_ptr<Process> StartWithPid(qint64 pid, const QString& command, const QStringList& args);

// A text unique to this test process and call, for system-wide names.
QString UniqueName(const QString& prefix);

} // namespace TestHelper

#define PELLAN_HELPER_COMMAND(name)                                              \
    static int helper_cmd_##name(const QStringList& args);                       \
    static TestHelper::Registrar helper_reg_##name(#name, helper_cmd_##name);    \
    static int helper_cmd_##name(const QStringList& args)
