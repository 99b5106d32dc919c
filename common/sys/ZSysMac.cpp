#include "common/sys/ZSysMac.h"

#include "platform/ProcessPath.h"

QString ZSysMac::GetProcessPathByPID(unsigned int pid)
{
    return Platform::ProcessExecutablePath(pid);
}
