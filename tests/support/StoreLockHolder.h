// The settings store's lock held on a thread of its own, as the other
// program holds it while it writes the file, until released.
#pragma once

#include "settings/store/IEKeySetting.h"
#include "common/ipc/ZLockObj.h"

#include <QSemaphore>
#include <thread>

class StoreLockHolder {
public:
    StoreLockHolder()
    {
        m_thread = std::thread([this] {
            m_locked = IEKeySetting::StoreLock().Lock(-1);
            m_have.release();
            m_go.acquire();
            if (m_locked)
                IEKeySetting::StoreLock().UnLock();
        });
        m_have.acquire();
    }
    ~StoreLockHolder() { Release(); }
    StoreLockHolder(const StoreLockHolder&) = delete;
    StoreLockHolder& operator=(const StoreLockHolder&) = delete;

    bool Locked() const { return m_locked; }
    void Release()
    {
        if (!m_thread.joinable())
            return;
        m_go.release();
        m_thread.join();
    }

private:
    std::thread m_thread;
    QSemaphore m_have;
    QSemaphore m_go;
    bool m_locked = false;
};
