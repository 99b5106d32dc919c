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

// One process, known by its id and start time, asked cheaply and often
// whether it still runs: the start time is compared once, when the watch is
// made; after that a process that ended (a zombie included) is not running,
// and a later one that got its id is never taken for it.
class ProcessWatch {
public:
    ProcessWatch() = default;
    // Watches the process that has id `pid` now if it started at
    // `startTime`; otherwise watches none (never running).
    ProcessWatch(qint64 pid, quint64 startTime);
    ~ProcessWatch();
    ProcessWatch(ProcessWatch&& other) noexcept;
    ProcessWatch& operator=(ProcessWatch&& other) noexcept;
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    bool IsRunning() const;

private:
    void Close();
    qint64 m_pid = 0;
    quint64 m_start = 0;   // 0: no process watched
    int m_fd = -1;         // a handle on the process, where the system has one
};

} // namespace Platform
