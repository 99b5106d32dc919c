/*
 * Forwards both clock readings of the platform interface straight to ZPlatClock.
 */
#include "platform/PlatformClock.h"

#include "platform/sim/ZPlatClock.h"

namespace Platform {
namespace Clock {

qint64 NowMs() { return ZPlatClock::NowMs(); }
qint64 MonotonicMs() { return ZPlatClock::MonotonicMs(); }

} // namespace Clock
} // namespace Platform
