#include "platform/sim/ZPlatClock.h"

#include <QDateTime>
#include <atomic>

namespace {
std::atomic<bool> g_fixed{false};
std::atomic<qint64> g_fixedMs{0};
}

qint64 ZPlatClock::NowMs()
{
    if (g_fixed.load())
        return g_fixedMs.load();
    return QDateTime::currentMSecsSinceEpoch();
}

void ZPlatClock::SetFixed(qint64 ms)
{
    g_fixedMs.store(ms);
    g_fixed.store(true);
}

void ZPlatClock::Advance(qint64 ms)
{
    if (g_fixed.load())
        g_fixedMs.fetch_add(ms);
}

void ZPlatClock::UseRealTime() { g_fixed.store(false); }

bool ZPlatClock::IsFixed() { return g_fixed.load(); }
