/*
 * Keeps a named marker alive as an attached shared-memory segment and judges from its attach count
 * whether anyone holds it, using the segment's ZShmGuard.
 */
#include "common/ipc/ZNameObj.h"

#include "common/ipc/ZShmGuard.h"

ZNameObj::ZNameObj() = default;

ZNameObj::~ZNameObj()
{
    Destroy();
}

bool ZNameObj::Create(const QString& name)
{
    // Comes before the guard below, since Destroy takes its own and the same name would nest two.
    Destroy();
    if (name.isEmpty())
        return false;
    const QString key = ZShmSegment::NativeKeyOf(name);
    ZShmGuard guard(key);
    if (!guard.Lock())
        return false;
    m_mem.SetNativeKey(key);
    if (m_mem.Attach() || m_mem.Create(1))
        return true;
    m_mem.SetNativeKey(QString());
    return false;
}

bool ZNameObj::IsExist(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QString key = ZShmSegment::NativeKeyOf(name);
    ZShmGuard guard(key);
    guard.Lock();
    ZShmSegment probe(key);
    if (!probe.Attach())
        return false;
    // The probe itself counts as 1, so 2 means a real holder.
    const bool held = probe.AttachCount() > 1;
    probe.Detach();   // the last one out removes a marker nobody holds
    return held;
}

void ZNameObj::Destroy()
{
    if (m_mem.IsAttached())
        ZShmGuard::Detach(m_mem);
    m_mem.SetNativeKey(QString());
}
