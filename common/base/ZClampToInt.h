// Wide integer arithmetic brought back to an int.
#pragma once

#include <limits>

// `v`, or the int bound it lies beyond.
inline int ClampToInt(__int128 v)
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
