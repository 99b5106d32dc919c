// Moves of the program's held clocks that intervals must not feel: the wall
// clock set back or forward by its user (a hardware clock that keeps local
// time, a date corrected), and a held monotonic clock moved back.
#pragma once

#include "platform/sim/ZPlatClock.h"

namespace TestHelper {

struct sClockMove {
    const char* what;
    qint64 wallMs;        // how far the wall clock moves
    qint64 monotonicMs;   // how far the monotonic clock moves
};

constexpr qint64 kHourMs = 3600 * 1000;

constexpr sClockMove kClockMoves[] = {
    {"wall clock set back 5 hours", -5 * kHourMs, 0},
    {"wall clock set forward 5 hours", 5 * kHourMs, 0},
    {"wall clock set back 30 days", -30 * 24 * kHourMs, 0},
    {"monotonic and wall clocks moved back 5 hours", -5 * kHourMs, -5 * kHourMs},
};

// Held clocks only.
inline void MoveClocks(const sClockMove& move)
{
    ZPlatClock::Advance(move.monotonicMs);
    ZPlatClock::MoveWall(move.wallMs - move.monotonicMs);
}

} // namespace TestHelper
