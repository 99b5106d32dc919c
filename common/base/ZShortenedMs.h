// Intervals that tests shorten through the environment.
#pragma once

#include <QtGlobal>

// The interval set in the environment variable `name`, when it is a whole
// number above 0 and not above `normal`; `normal` otherwise.
inline int ShortenedMs(const char* name, int normal)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(name, &ok);
    return ok && ms > 0 && ms <= normal ? ms : normal;
}
