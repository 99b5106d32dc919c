// The clocks that programs read: the wall clock (milliseconds since the
// epoch) for dates, and a monotonic clock (milliseconds from an arbitrary
// start, never set back) for intervals. The backend may let tests hold them.
#pragma once

#include <QtGlobal>

namespace Platform {
namespace Clock {

qint64 NowMs();
// Also read in signal handlers: async-signal-safe.
qint64 MonotonicMs();

} // namespace Clock
} // namespace Platform
