// What tells one process apart from a later one that got the same id.
#pragma once

#include <QtGlobal>

namespace Platform {

// When process `pid` started (clock ticks since the system started, plus
// one); 0 when no running process has that id (ended, zombie or never there).
// A process that reuses an id has a different start time.
quint64 ProcessStartTime(qint64 pid);

// Whether a process with this id exists (one that has ended but was not yet
// waited for included): a cheap look, without the start time.
bool ProcessExists(qint64 pid);

} // namespace Platform
