/*
 * Keeps a simulated set of processes and windows and answers queries about it. The state lives in
 * the one ZSimWorld: queries copy what they need inside Read, and edits run inside Change, whose
 * callback returns true to report a change. The window list runs from front to back, so adding
 * inserts at the start, raising moves an entry there, and the front application owns the first
 * on-screen window of layer 0.
 */
#include "platform/sim/SimWindows.h"

#include "platform/sim/ZSimWorld.h"

#include <algorithm>

namespace Platform {
namespace Windows {
namespace {

using State = ZSimWorld::State;

ZSimWorld& World()
{
    return ZSimWorld::Instance();
}

std::vector<SimWindow>::iterator FindWindow(State& s, quint32 id)
{
    return std::find_if(s.windows.begin(), s.windows.end(),
                        [id](const SimWindow& w) { return w.windowId == id; });
}

quint32 AddWindowTo(State& s, qint32 pid, qint32 layer, bool onScreen)
{
    // A window needs an existing owner; 0 tells the caller that there is none.
    if (s.processes.find(pid) == s.processes.end())
        return 0;
    SimWindow w;
    w.windowId = s.nextWindow++;
    w.ownerPid = pid;
    w.layer = layer;
    w.onScreen = onScreen;
    s.windows.insert(s.windows.begin(), w);
    return w.windowId;
}

// Windows go with their process, so none is left whose owner is unknown.
void RemoveProcessFrom(State& s, qint32 pid)
{
    s.processes.erase(pid);
    s.windows.erase(std::remove_if(s.windows.begin(), s.windows.end(),
                                   [pid](const SimWindow& w) { return w.ownerPid == pid; }),
                    s.windows.end());
}

} // namespace

std::vector<SimWindow> List(bool onScreenOnly)
{
    std::vector<SimWindow> out;
    World().Read([&](const State& s) {
        for (const SimWindow& w : s.windows)
            if (w.onScreen || !onScreenOnly)
                out.push_back(w);
    });
    return out;
}

quint64 ChangeCount()
{
    return World().Changes();
}

std::vector<qint32> WindowOwners()
{
    std::vector<qint32> pids;
    World().Read([&](const State& s) {
        for (const SimWindow& w : s.windows)
            pids.push_back(w.ownerPid);
    });
    // unique drops only equal neighbours, so the sort has to come first: 7, 3, 7 becomes 3, 7.
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    return pids;
}

qint32 FrontApplication()
{
    // Stays 0 when no window is both on screen and in layer 0.
    qint32 pid = 0;
    World().Read([&](const State& s) {
        for (const SimWindow& w : s.windows) {
            if (w.onScreen && w.layer == 0) {
                pid = w.ownerPid;
                return;
            }
        }
    });
    return pid;
}

std::vector<qint32> ProcessIds()
{
    std::vector<qint32> pids;
    World().Read([&](const State& s) {
        for (const auto& p : s.processes)
            pids.push_back(p.first);
    });
    return pids;
}

QString SimulatedProcessPath(qint32 pid, bool* known)
{
    QString path;
    bool found = false;
    World().Read([&](const State& s) {
        auto it = s.processes.find(pid);
        found = it != s.processes.end();
        if (found)
            path = it->second;
    });
    // The flag tells an unknown pid from a process whose path is empty; known may be null.
    if (known)
        *known = found;
    return path;
}

qint32 AddProcess(const QString& executablePath)
{
    qint32 pid = 0;
    const bool added = World().Change([&](State& s) {
        pid = s.nextPid++;
        s.processes[pid] = executablePath;
        return true;
    });
    return added ? pid : 0;
}

bool RemoveProcess(qint32 pid)
{
    return World().Change([&](State& s) {
        if (s.processes.find(pid) == s.processes.end())
            return false;
        RemoveProcessFrom(s, pid);
        return true;
    });
}

int RemoveProcessesMatching(const std::function<bool(const QString&)>& match)
{
    int removed = 0;
    World().Change([&](State& s) {
        // The pids are gathered first, because erasing from the map inside the loop would
        // invalidate its iterator.
        std::vector<qint32> pids;
        for (const auto& p : s.processes)
            if (match(p.second))
                pids.push_back(p.first);
        for (qint32 pid : pids)
            RemoveProcessFrom(s, pid);
        removed = static_cast<int>(pids.size());
        return removed > 0;
    });
    return removed;
}

int RemoveProcessesByPath(const QString& executablePath)
{
    return RemoveProcessesMatching([&](const QString& path) { return path == executablePath; });
}

quint32 AddWindow(qint32 pid, qint32 layer, bool onScreen)
{
    quint32 id = 0;
    World().Change([&](State& s) {
        id = AddWindowTo(s, pid, layer, onScreen);
        // Id 0 means that the owner was unknown, and so nothing changed.
        return id != 0;
    });
    return id;
}

bool RemoveWindow(quint32 windowId)
{
    return World().Change([&](State& s) {
        auto it = FindWindow(s, windowId);
        if (it == s.windows.end())
            return false;
        s.windows.erase(it);
        return true;
    });
}

bool RaiseWindow(quint32 windowId)
{
    return World().Change([&](State& s) {
        auto it = FindWindow(s, windowId);
        if (it == s.windows.end())
            return false;
        // Moves the window to the front and keeps the order of the others: raising C in A, B, C
        // gives C, A, B.
        std::rotate(s.windows.begin(), it, it + 1);
        return true;
    });
}

bool SetWindowOnScreen(quint32 windowId, bool onScreen)
{
    return World().Change([&](State& s) {
        auto it = FindWindow(s, windowId);
        if (it == s.windows.end())
            return false;
        // The window keeps its place in the order, so showing it again does not raise it.
        it->onScreen = onScreen;
        return true;
    });
}

qint32 SetFrontApplication(const QString& executablePath)
{
    qint32 pid = 0;
    const bool set = World().Change([&](State& s) {
        pid = 0;
        // Of several processes with this path, the first one met in the map is taken.
        for (const auto& p : s.processes) {
            if (p.second == executablePath) {
                pid = p.first;
                break;
            }
        }
        // Pid 0 stands for no match, so a process is added for the path.
        if (pid == 0) {
            pid = s.nextPid++;
            s.processes[pid] = executablePath;
        }
        auto it = std::find_if(s.windows.begin(), s.windows.end(), [pid](const SimWindow& w) {
            return w.ownerPid == pid && w.layer == 0 && w.onScreen;
        });
        // A hidden window or one of another layer does not count, so a process with only such
        // windows gets a new one; otherwise its frontmost match moves to the start.
        if (it == s.windows.end())
            AddWindowTo(s, pid, 0, true);
        else
            std::rotate(s.windows.begin(), it, it + 1);
        return true;
    });
    return set ? pid : 0;
}

void Reset()
{
    World().Reset();
}

} // namespace Windows
} // namespace Platform
