// Leaves no segment, guard file or semaphore behind when a test kills the
// process that made them. Declare it before the helper process and the
// objects under test: its handle opens the segment's semaphore first (so this
// process owns it and removes it at the end), and a final probe removes a
// segment nobody holds, together with its guard file.
#pragma once

#include "common/ipc/ZShmGuard.h"
#include "platform/ZShmSegment.h"

#include <QSharedMemory>
#include <QString>

struct IpcCleanup {
    explicit IpcCleanup(const QString& key) : m_key(key), m_keeper(key)
    {
        m_keeper.attach();   // opens (creates) the semaphore even when there is no segment yet
        m_keeper.detach();
    }
    ~IpcCleanup()
    {
        const QString nativeKey = ZShmSegment::NativeKeyOf(m_key);
        ZShmGuard guard(nativeKey);
        if (guard.Lock()) {
            ZShmSegment probe(nativeKey);
            if (probe.Attach())
                probe.Detach();
        }
        QSharedMemory orphan(m_key);   // the same for a segment made by Qt
        if (orphan.attach())
            orphan.detach();
    }
    IpcCleanup(const IpcCleanup&) = delete;
    IpcCleanup& operator=(const IpcCleanup&) = delete;

private:
    QString m_key;
    QSharedMemory m_keeper;
};
