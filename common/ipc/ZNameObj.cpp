#include "common/ipc/ZNameObj.h"

#include "common/ipc/ZShmProbe.h"

#include <QSystemSemaphore>

ZNameObj::ZNameObj() = default;

ZNameObj::~ZNameObj()
{
    Destroy();
}

bool ZNameObj::Create(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (m_mem.isAttached())
        m_mem.detach();
    m_mem.setKey(name);
    if (m_mem.attach(QSharedMemory::ReadWrite))
        return true;
    return m_mem.create(1, QSharedMemory::ReadWrite);
}

bool ZNameObj::IsExist(const QString& name)
{
    if (name.isEmpty())
        return false;
    QSystemSemaphore sem(QStringLiteral("ZNameObj_20230207:") + name, 1, QSystemSemaphore::Open);
    const bool held = sem.acquire();
    ZShmProbe::RemoveIfOrphan(name);
    const bool exists = ZShmProbe::IsAttachable(name);
    if (held)
        sem.release();
    return exists;
}

void ZNameObj::Destroy()
{
    if (m_mem.isAttached())
        m_mem.detach();
    m_mem.setKey(QString());
}
