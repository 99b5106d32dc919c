// The texts of failed system calls of the Linux backend.
#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

namespace LinuxErrors {

// "what: " and the system's text of errno.
inline QString SystemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace LinuxErrors
