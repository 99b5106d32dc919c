#include "common/sys/ZSys.h"

#include "common/sys/ZSysMac.h"

QString ZSys::GetProcessPathByPID(unsigned int pid)
{
    return ZSysMac::GetProcessPathByPID(pid);
}
