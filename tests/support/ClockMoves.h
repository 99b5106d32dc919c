// Moves of the program's held clocks that intervals must not feel: the wall
// clock set back or forward by its user (a hardware clock that keeps local
// time, a date corrected), and a held monotonic clock moved back.
#pragma once

#include "platform/sim/ZPlatClock.h"

#include <QDateTime>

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

// Holds the program's clocks at the real time for its scope: time passes on
// them only as the test moves them.
class HeldClock {
public:
    HeldClock() { ZPlatClock::SetFixed(QDateTime::currentMSecsSinceEpoch()); }
    ~HeldClock() { ZPlatClock::UseRealTime(); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
};

// Held clocks only.
inline void MoveClocks(const sClockMove& move)
{
    ZPlatClock::Advance(move.monotonicMs);
    ZPlatClock::MoveWall(move.wallMs - move.monotonicMs);
}

} // namespace TestHelper
