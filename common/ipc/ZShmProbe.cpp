/*
 * Probes segments through QSharedMemory by attaching and detaching at once; after a failed attach
 * nothing is detached, and IsAttachable answers false.
 */
#include "common/ipc/ZShmProbe.h"

#include <QSharedMemory>

namespace ZShmProbe {

void RemoveIfOrphan(const QString& key)
{
    QSharedMemory probe(key);
    if (probe.attach(QSharedMemory::ReadWrite))
        probe.detach();
}

bool IsAttachable(const QString& key)
{
    QSharedMemory probe(key);
    if (!probe.attach(QSharedMemory::ReadWrite))
        return false;
    probe.detach();
    return true;
}

} // namespace ZShmProbe
