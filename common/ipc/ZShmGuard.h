// Guard of a named shared-memory segment of ours: a file lock beside the
// segment (its native key + ".guard"), taken around every create, attach,
// read, write and detach of the segment. The kernel drops it when its holder
// dies, and waiters give up after a bounded time, so no sequence of creates,
// destroys and process deaths can leave a segment blocked for good.
// Never nest two guards of one segment on one thread.
#pragma once

#include "platform/ZFileLock.h"

#include <QString>

class ZShmSegment;

class ZShmGuard {
public:
    static constexpr int kWaitMs = 2000;

    // With `keepOpen` the guard's file stays open between locks (a guard
    // kept for many touches of one segment).
    explicit ZShmGuard(const QString& nativeKey, bool keepOpen = false);
    // Releases; removes the guard file when no segment is left behind it.
    ~ZShmGuard();
    ZShmGuard(const ZShmGuard&) = delete;
    ZShmGuard& operator=(const ZShmGuard&) = delete;

    // Takes the guard within `timeoutMs`; logs when it gives up, but for a
    // single try (0) that finds it taken. A guard
    // that cannot be used at all (no key, a file that is not ours) fails at
    // once, with Error() telling why.
    bool Lock(int timeoutMs = kWaitMs);
    void Unlock();
    // Releases while the segment is known to exist: its guard file stays,
    // without looking.
    void UnlockInUse() { m_lock.Unlock(false); }
    bool IsHeld() const { return m_lock.IsHeld(); }
    QString Error() const { return m_error; }

    static QString GuardPath(const QString& nativeKey);
    // Detaches `segment` under its guard (after a logged timeout, all the same).
    static void Detach(ZShmSegment& segment);

private:
    QString m_nativeKey;
    ZFileLock m_lock;
    QString m_error;
};
