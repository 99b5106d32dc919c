// The wall clock that programs read (milliseconds since the epoch). The
// backend may let tests hold it still.
#pragma once

#include <QtGlobal>

namespace Platform {
namespace Clock {

qint64 NowMs();

} // namespace Clock
} // namespace Platform
