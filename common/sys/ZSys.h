// Facade of the operating-system services used by both programs.
#pragma once

#include <QString>

class ZSys {
public:
    // Full path of the executable of process `pid`; empty when no process has
    // that id (callers take this to mean the process has ended).
    static QString GetProcessPathByPID(unsigned int pid);
};
