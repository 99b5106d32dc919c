#include "common/ipc/PressureChannel_QT.h"

#include <QMutexLocker>
#include <cstring>

const char* const PressureChannel_QT::kDefaultKey = "PellanPressureChannel";

PressureChannel_QT::PressureChannel_QT(const QString& key)
{
    m_shm.setKey(key);
    CreateMapFile();
}

PressureChannel_QT::~PressureChannel_QT()
{
    QMutexLocker guard(&m_mutex);
    if (m_shm.isAttached())
        m_shm.detach();
    m_pData = nullptr;
}

int PressureChannel_QT::CreateMapFile()
{
    QMutexLocker guard(&m_mutex);
    if (m_shm.isAttached())
        return 0;
    if (m_shm.attach(QSharedMemory::ReadWrite))
        return 0;
    if (m_shm.create(kSize, QSharedMemory::ReadWrite))
        return 0;
    // Another process created it between our attach and create.
    if (m_shm.error() == QSharedMemory::AlreadyExists)
        m_shm.attach(QSharedMemory::ReadWrite);
    return 0;
}

bool PressureChannel_QT::IsAttached() const
{
    return m_shm.isAttached();
}

QString PressureChannel_QT::NativeKey() const
{
    return m_shm.nativeKey();
}

bool PressureChannel_QT::ReadPressure(unsigned& pressure, unsigned& maximum)
{
    QMutexLocker guard(&m_mutex);
    m_pData = static_cast<unsigned char*>(m_shm.data());
    if (!m_pData || m_shm.size() < kSize || !m_shm.lock())
        return false;
    quint32 words[2];
    std::memcpy(words, m_pData, sizeof(words));
    m_shm.unlock();
    pressure = words[0];
    maximum = words[1];
    return true;
}

void PressureChannel_QT::WitePressure(unsigned pressure, unsigned maximum)
{
    QMutexLocker guard(&m_mutex);
    m_pData = static_cast<unsigned char*>(m_shm.data());
    if (!m_pData || m_shm.size() < kSize || !m_shm.lock())
        return;
    const quint32 words[2] = {pressure, maximum};
    std::memcpy(m_pData, words, sizeof(words));
    m_shm.unlock();
}
