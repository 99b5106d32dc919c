/*
 * Serialises work on a shared-memory segment through a file lock beside it. A refused lock sets
 * the error text; a timeout leaves it empty, so ZLockObj::Lock can keep retrying. Unlock removes
 * the lock file once the segment is gone.
 */
#include "common/ipc/ZShmGuard.h"

#include "common/res/ZLogFile.h"
#include "platform/PrivateFolder.h"
#include "platform/ZShmSegment.h"

ZShmGuard::ZShmGuard(const QString& nativeKey, bool keepOpen)
    : m_nativeKey(nativeKey), m_lock(GuardPath(nativeKey), keepOpen)
{
}

ZShmGuard::~ZShmGuard()
{
    Unlock();
}

// The guard of the longest key fits the room the private folder keeps.
static_assert(1 + ZShmSegment::kMaxNameLength + 6 <= Platform::kPrivateEntryRoom, "guard file name");

QString ZShmGuard::GuardPath(const QString& nativeKey)
{
    return nativeKey + QStringLiteral(".guard");
}

void ZShmGuard::Detach(ZShmSegment& segment)
{
    if (!segment.IsAttached())
        return;
    // Released after the detach below, so its Unlock sees whether the segment has gone and the
    // guard file can go too.
    ZShmGuard guard(segment.NativeKey());
    guard.Lock();
    segment.Detach();
}

bool ZShmGuard::Lock(int timeoutMs)
{
    m_error.clear();
    if (m_nativeKey.isEmpty()) {
        m_error = QStringLiteral("no key (no folder private to this user)");
        return false;
    }
    if (m_lock.Lock(timeoutMs))
        return true;
    if (!m_lock.Error().isEmpty()) {
        m_error = m_lock.Error();
        g_Log.WriteLog(QStringLiteral("Shared memory %1: guard refused: %2").arg(m_nativeKey, m_error));
        return false;
    }
    if (timeoutMs == 0)
        return false;   // one try: the caller has another way
    g_Log.WriteLog(QStringLiteral("Shared memory %1: its guard stayed taken for %2 ms; giving up")
                       .arg(m_nativeKey)
                       .arg(timeoutMs));
    return false;
}

void ZShmGuard::Unlock()
{
    if (!m_lock.IsHeld())
        return;
    // Checked while the lock is still held, so no other guard holder can create the segment before
    // the file is removed.
    m_lock.Unlock(!ZShmSegment(m_nativeKey).Exists());
}
