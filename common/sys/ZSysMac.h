// Back end of ZSys: the operating-system services, reached through platform/.
#pragma once

#include <QString>

class ZSysMac {
public:
    ZSysMac() = default;
    ~ZSysMac() = default;

    // Full path of the executable of process `pid`; empty when there is none.
    static QString GetProcessPathByPID(unsigned int pid);
};
