/*
 * Finds the executable path of a process, from the backend when it knows the process, else from
 * its /proc link.
 */
#include "platform/ProcessPath.h"

#include "platform/PlatformBackend.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Platform {

QString ProcessExecutablePath(unsigned int pid)
{
    if (pid == 0)
        return QString();
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%u/exe", pid);
    char buf[PATH_MAX + 1];
    // readlink() writes no zero byte; buf has one spare byte for it.
    const ssize_t n = ::readlink(link, buf, PATH_MAX);
    if (n <= 0)
        return QString();
    buf[n] = '\0';
    // The bytes up to the first zero byte, as UTF-8.
    return QString::fromUtf8(buf, static_cast<int>(std::strlen(buf)));
}

QString ApplicationPath(unsigned int pid)
{
    bool known = false;
    const QString path = Backend::OwnProcessPath(pid, &known);
    // Once known is set, even an empty path is the answer.
    return known ? path : ProcessExecutablePath(pid);
}

} // namespace Platform
