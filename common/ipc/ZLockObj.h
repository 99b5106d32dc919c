// Recursive lock known by name, shared by the threads of every process that
// uses the name; an owner process that has ended is taken over, even when
// another process has got its id since.
#pragma once

#include "platform/ZShmSegment.h"

#include <QString>

class ZLockObj {
public:
    ZLockObj();
    ~ZLockObj();   // releases one level, then detaches
    ZLockObj(const ZLockObj&) = delete;
    ZLockObj& operator=(const ZLockObj&) = delete;

    // Opens or creates the lock segment of `name` (an empty name becomes a
    // fresh braced UUID). With `lockNow` also tries Lock(1) and returns that.
    bool CreateLock(const QString& name, bool lockNow);
    // True when the calling thread owns the lock afterwards; a negative limit
    // waits without limit, 0 makes exactly one attempt. False at once when
    // the lock's guard cannot be used at all (ZShmGuard::Error).
    bool Lock(int limitMs);
    // Releases one level when the calling thread owns the lock.
    void UnLock();
    // True when some process is recorded as owner.
    bool IsLocked();
    // True while the lock segment is open (CreateLock succeeded).
    bool IsOpen() const { return m_mem.IsAttached(); }
    // Unlocks and gives the lock up: not open until CreateLock again.
    void Close();
    // Native key of the open lock segment; empty when none is open.
    QString NativeKey() const { return m_mem.IsAttached() ? m_mem.NativeKey() : QString(); }
    // True when a live process has the lock segment of `name`.
    static bool IsExistLock(const QString& name);

    static QString KeyOf(const QString& name);
    // Native key of the lock segment of `name`.
    static QString NativeKeyOf(const QString& name);

private:
    ZShmSegment m_mem;
};

// Scope guard: Lock(limitMs) on construction (no limit by default), UnLock()
// on destruction when it was had. Whoever writes what the lock guards asks
// Held() first: a lock that could not be had guards nothing.
class ZAutomLock {
public:
    explicit ZAutomLock(ZLockObj* lock, int limitMs = -1);
    ~ZAutomLock();
    ZAutomLock(const ZAutomLock&) = delete;
    ZAutomLock& operator=(const ZAutomLock&) = delete;

    bool Held() const { return m_held; }

private:
    ZLockObj* m_lock;
    bool m_held = false;
};
