// The wall clock that observable timings read (milliseconds since the epoch).
// Tests may hold it still and move it by hand.
#pragma once

#include <QtGlobal>

class ZPlatClock {
public:
    static qint64 NowMs();
    // Freezes the clock at `ms`; NowMs() answers it until Advance or UseRealTime.
    static void SetFixed(qint64 ms);
    // Moves a frozen clock forward (or back with a negative value); no effect on the real clock.
    static void Advance(qint64 ms);
    static void UseRealTime();
    static bool IsFixed();
};
