// Leaves no segment or semaphore behind when a test kills the process that
// made them. Declare it before the helper process and the objects under test:
// its handle opens the segment's semaphore first (so this process owns it and
// removes it at the end), and a final probe removes a segment nobody holds.
#pragma once

#include "common/ipc/ZShmProbe.h"

#include <QSharedMemory>
#include <QString>

struct IpcCleanup {
    explicit IpcCleanup(const QString& key) : m_key(key), m_keeper(key)
    {
        m_keeper.attach();   // opens (creates) the semaphore even when there is no segment yet
        m_keeper.detach();
    }
    ~IpcCleanup() { ZShmProbe::RemoveIfOrphan(m_key); }
    IpcCleanup(const IpcCleanup&) = delete;
    IpcCleanup& operator=(const IpcCleanup&) = delete;

private:
    QString m_key;
    QSharedMemory m_keeper;
};
