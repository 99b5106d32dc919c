/*
 * Simulates a window server in memory: a table of processes and a front-to-back list of windows,
 * each owned by one of those processes. Public functions take the one mutex and work on the shared
 * state; helpers ending in Locked, and FindWindow, expect it to be held already. A process must be
 * added before its windows, and removing it takes its windows along.
 */
#include "platform/PlatformWindows.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <map>

namespace Platform {
namespace Windows {
namespace {

struct State {
    QMutex mutex;
    std::map<qint32, QString> processes;
    std::vector<SimWindow> windows;    // front to back
    qint32 nextPid = kFirstSimulatedPid;
    // Starts at 1, which leaves 0 free to mean that no window was added.
    quint32 nextWindow = 1;
};

State& S()
{
    // Built on first use; C++ makes that initialisation thread-safe.
    static State s;
    return s;
}

std::vector<SimWindow>::iterator FindWindow(State& s, quint32 id)
{
    return std::find_if(s.windows.begin(), s.windows.end(),
                        [id](const SimWindow& w) { return w.windowId == id; });
}

quint32 AddWindowLocked(State& s, qint32 pid, qint32 layer, bool onScreen)
{
    if (s.processes.find(pid) == s.processes.end())
        return 0;
    SimWindow w;
    w.windowId = s.nextWindow++;
    w.ownerPid = pid;
    w.layer = layer;
    w.onScreen = onScreen;
    // A new window goes in front, whatever its layer.
    s.windows.insert(s.windows.begin(), w);
    return w.windowId;
}

void RemoveProcessLocked(State& s, qint32 pid)
{
    s.processes.erase(pid);
    s.windows.erase(std::remove_if(s.windows.begin(), s.windows.end(),
                                   [pid](const SimWindow& w) { return w.ownerPid == pid; }),
                    s.windows.end());
}

} // namespace

std::vector<SimWindow> List(bool onScreenOnly)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    if (!onScreenOnly)
        return s.windows;
    std::vector<SimWindow> out;
    for (const SimWindow& w : s.windows)
        if (w.onScreen)
            out.push_back(w);
    return out;
}

QString SimulatedProcessPath(qint32 pid, bool* known)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    auto it = s.processes.find(pid);
    // Tells an unknown id from a process whose path is empty, as both return an empty string.
    if (known)
        *known = it != s.processes.end();
    return it != s.processes.end() ? it->second : QString();
}

qint32 AddProcess(const QString& executablePath)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    const qint32 pid = s.nextPid++;
    s.processes[pid] = executablePath;
    return pid;
}

bool RemoveProcess(qint32 pid)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    if (s.processes.find(pid) == s.processes.end())
        return false;
    RemoveProcessLocked(s, pid);
    return true;
}

// The predicate runs with the mutex held, and QMutex is not recursive: calling back into these
// functions from it would deadlock.
int RemoveProcessesMatching(const std::function<bool(const QString&)>& match)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    // Ids are collected first because erasing during the loop would invalidate its iterator.
    std::vector<qint32> pids;
    for (const auto& p : s.processes)
        if (match(p.second))
            pids.push_back(p.first);
    for (qint32 pid : pids)
        RemoveProcessLocked(s, pid);
    return static_cast<int>(pids.size());
}

int RemoveProcessesByPath(const QString& executablePath)
{
    return RemoveProcessesMatching([&](const QString& path) { return path == executablePath; });
}

quint32 AddWindow(qint32 pid, qint32 layer, bool onScreen)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    return AddWindowLocked(s, pid, layer, onScreen);
}

bool RemoveWindow(quint32 windowId)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    auto it = FindWindow(s, windowId);
    if (it == s.windows.end())
        return false;
    s.windows.erase(it);
    return true;
}

bool RaiseWindow(quint32 windowId)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    auto it = FindWindow(s, windowId);
    if (it == s.windows.end())
        return false;
    // Moves one window to the front and keeps the order of the rest: raising C in A, B, C gives C,
    // A, B.
    std::rotate(s.windows.begin(), it, it + 1);
    return true;
}

bool SetWindowOnScreen(quint32 windowId, bool onScreen)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    auto it = FindWindow(s, windowId);
    if (it == s.windows.end())
        return false;
    it->onScreen = onScreen;
    return true;
}

qint32 SetFrontApplication(const QString& executablePath)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    qint32 pid = 0;
    // The map is ordered by id, so the lowest id wins when several processes share the path.
    for (const auto& p : s.processes) {
        if (p.second == executablePath) {
            pid = p.first;
            break;
        }
    }
    if (pid == 0) {
        pid = s.nextPid++;
        s.processes[pid] = executablePath;
    }
    // Only an on-screen window of layer 0 counts; a process with none gets a new one, even if it
    // has hidden windows.
    auto it = std::find_if(s.windows.begin(), s.windows.end(), [pid](const SimWindow& w) {
        return w.ownerPid == pid && w.layer == 0 && w.onScreen;
    });
    if (it == s.windows.end())
        AddWindowLocked(s, pid, 0, true);
    else
        std::rotate(s.windows.begin(), it, it + 1);
    return pid;
}

// The id counters run on, so ids handed out before a reset do not come to name new processes or
// windows.
void Reset()
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    s.processes.clear();
    s.windows.clear();
}

} // namespace Windows
} // namespace Platform
