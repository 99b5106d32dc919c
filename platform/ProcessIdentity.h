// What tells one process apart from a later one that got the same id.
#pragma once

#include <QtGlobal>

namespace Platform {

// When process `pid` started (clock ticks since the system started, plus
// one); 0 when no running process has that id (ended, zombie or never there).
// A process that reuses an id has a different start time.
quint64 ProcessStartTime(qint64 pid);

} // namespace Platform
