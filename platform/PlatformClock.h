// The wall clock that programs read (milliseconds since the epoch). Tests
// may hold it still through the simulation's clock.
#pragma once

#include <QtGlobal>

namespace Platform {
namespace Clock {

qint64 NowMs();

} // namespace Clock
} // namespace Platform
