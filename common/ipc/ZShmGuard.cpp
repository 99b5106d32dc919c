#include "common/ipc/ZShmGuard.h"

#include "common/res/ZLogFile.h"
#include "platform/ZShmSegment.h"

ZShmGuard::ZShmGuard(const QString& nativeKey) : m_nativeKey(nativeKey), m_lock(GuardPath(nativeKey)) {}

ZShmGuard::~ZShmGuard()
{
    Unlock();
}

QString ZShmGuard::GuardPath(const QString& nativeKey)
{
    return nativeKey + QStringLiteral(".guard");
}

void ZShmGuard::Detach(ZShmSegment& segment)
{
    if (!segment.IsAttached())
        return;
    ZShmGuard guard(segment.NativeKey());
    guard.Lock();
    segment.Detach();
}

bool ZShmGuard::Lock(int timeoutMs)
{
    if (m_nativeKey.isEmpty())
        return false;
    if (m_lock.Lock(timeoutMs))
        return true;
    g_Log.WriteLog(QStringLiteral("Shared memory %1: its guard stayed taken for %2 ms; giving up")
                       .arg(m_nativeKey)
                       .arg(timeoutMs));
    return false;
}

void ZShmGuard::Unlock()
{
    if (!m_lock.IsHeld())
        return;
    m_lock.Unlock(!ZShmSegment(m_nativeKey).Exists());
}
