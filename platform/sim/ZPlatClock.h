// The program's two clocks: the wall clock (milliseconds since the epoch), for
// dates, and a monotonic one (milliseconds from an arbitrary start), for
// intervals. Tests may hold both still and move them by hand.
#pragma once

#include <QtGlobal>

class ZPlatClock {
public:
    static qint64 NowMs();
    // Lock-free, so signal handlers may read it too.
    static qint64 MonotonicMs();
    // Holds the wall clock at `ms` and the monotonic clock where it stands;
    // both answer that until moved or UseRealTime. A held clock given
    // another time is a clock set by its user: no time passes.
    static void SetFixed(qint64 ms);
    // Time passes on held clocks: both move forward (or back with a
    // negative value). No effect on the real clocks.
    static void Advance(qint64 ms);
    // The held wall clock alone moves, as when its user sets it.
    static void MoveWall(qint64 ms);
    // The real clocks again; the monotonic one goes on from where it was
    // held when that is ahead of the real one.
    static void UseRealTime();
    static bool IsFixed();
};
