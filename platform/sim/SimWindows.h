// Simulated window server: running applications, their windows and the
// application in front. One world for the programs that share a temporary
// folder (both programs, tabletsim through the driver, a test and the
// programs it starts). Thread-safe; tests and the simulator set the state,
// programs read it through platform/PlatformWindows.h.
#pragma once

#include "platform/PlatformWindows.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace Platform {

struct SimWindow {
    quint32 windowId = 0;
    qint32 ownerPid = 0;
    qint32 layer = 0;      // 0 is the normal window layer
    bool onScreen = true;
};

namespace Windows {

// Process ids of simulated applications start here, above every pid that
// Linux hands out, so they never name a real process.
constexpr qint32 kFirstSimulatedPid = 5000000;

// Windows front to back; all of them, or only those on screen.
std::vector<SimWindow> List(bool onScreenOnly);

// Every simulated process, in the order of their pids.
std::vector<qint32> ProcessIds();

// Executable path of a simulated process; `known` tells whether the pid is one.
QString SimulatedProcessPath(qint32 pid, bool* known = nullptr);

// Setters. A new simulated process gets the next free simulated pid (0 when
// the world has no room left).
qint32 AddProcess(const QString& executablePath);
bool RemoveProcess(qint32 pid);                 // also removes its windows
// Removes every simulated process with exactly this path; returns how many.
int RemoveProcessesByPath(const QString& executablePath);
// Removes every simulated process whose executable path `match` accepts.
int RemoveProcessesMatching(const std::function<bool(const QString&)>& match);
// New window of `pid` in front of all others; 0 when the pid is unknown.
quint32 AddWindow(qint32 pid, qint32 layer = 0, bool onScreen = true);
bool RemoveWindow(quint32 windowId);
bool RaiseWindow(quint32 windowId);
bool SetWindowOnScreen(quint32 windowId, bool onScreen);
// Makes the application with this executable path the one in front: reuses
// the simulated process with that path (or adds one) and raises a normal,
// on-screen window of it (adding one when it has none). Returns its pid.
qint32 SetFrontApplication(const QString& executablePath);
// Forgets every simulated process and window; the next call finds the world
// of the private folder as it is then (Platform::PrivateFolder).
void Reset();

} // namespace Windows
} // namespace Platform
