#include "platform/PlatformClock.h"

#include "platform/sim/ZPlatClock.h"

namespace Platform {
namespace Clock {

qint64 NowMs() { return ZPlatClock::NowMs(); }

} // namespace Clock
} // namespace Platform
