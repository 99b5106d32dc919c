// Executable path of a process, as the operating system reports it.
#pragma once

#include <QString>

namespace Platform {

// Full path of the executable file of process `pid`; empty when no process
// has that id or the system gives no path for it (ended, zombie, kernel task).
QString ProcessExecutablePath(unsigned int pid);

// Executable path of an application: for one the platform backend runs
// itself (a simulated application) its own path, else the system's as above.
QString ApplicationPath(unsigned int pid);

} // namespace Platform
