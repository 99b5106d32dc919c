/*
 * Serves wall and monotonic time that can be held still and moved by hand. The state is a few
 * atomics, with g_fixed choosing between the held values and the system's clocks.
 */
#include "platform/sim/ZPlatClock.h"

#include <QDateTime>
#include <atomic>
#include <chrono>

namespace {
std::atomic<bool> g_fixed{false};
std::atomic<qint64> g_fixedMs{0};
std::atomic<qint64> g_fixedMonotonicMs{0};
// Added to the system's monotonic clock: what a held clock ran ahead of it.
std::atomic<qint64> g_monotonicAhead{0};
static_assert(std::atomic<qint64>::is_always_lock_free, "read in signal handlers");

qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

qint64 ZPlatClock::NowMs()
{
    if (g_fixed.load())
        return g_fixedMs.load();
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 ZPlatClock::MonotonicMs()
{
    if (g_fixed.load())
        return g_fixedMonotonicMs.load();
    return SteadyMs() + g_monotonicAhead.load();
}

void ZPlatClock::SetFixed(qint64 ms)
{
    // Only the first hold captures monotonic time; setting the wall clock again leaves it unmoved.
    // The values are stored before g_fixed, so a reader that sees the flag finds them ready.
    if (!g_fixed.load())
        g_fixedMonotonicMs.store(MonotonicMs());
    g_fixedMs.store(ms);
    g_fixed.store(true);
}

void ZPlatClock::Advance(qint64 ms)
{
    if (!g_fixed.load())
        return;
    g_fixedMs.fetch_add(ms);
    g_fixedMonotonicMs.fetch_add(ms);
}

void ZPlatClock::MoveWall(qint64 ms)
{
    // Only wall time jumps; monotonic time stays, unlike in Advance.
    if (g_fixed.load())
        g_fixedMs.fetch_add(ms);
}

void ZPlatClock::UseRealTime()
{
    if (!g_fixed.load())
        return;
    // Keeps monotonic time from falling back on release: held at 1000 and advanced to 1500 while
    // the steady clock reached 1200, it goes on with 300 added. A smaller lead does not lower the
    // offset.
    const qint64 ahead = g_fixedMonotonicMs.load() - SteadyMs();
    if (ahead > g_monotonicAhead.load())
        g_monotonicAhead.store(ahead);
    g_fixed.store(false);
}

bool ZPlatClock::IsFixed() { return g_fixed.load(); }
