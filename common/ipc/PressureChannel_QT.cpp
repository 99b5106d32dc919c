/*
 * Moves two 32-bit words through one shared segment, pressure first and maximum second. The
 * constructor tries once to attach through CreateMapFile; if that leaves nothing attached, reads
 * answer false and writes do nothing until a later CreateMapFile succeeds. Reads and writes take
 * m_mutex against other threads and then the ZShmGuard, so that the two words are seen as a pair.
 */
#include "common/ipc/PressureChannel_QT.h"

#include "common/ipc/ZShmGuard.h"

#include <QMutexLocker>
#include <cstring>

const char* const PressureChannel_QT::kDefaultKey = "PellanPressureChannel";

PressureChannel_QT::PressureChannel_QT(const QString& key) : m_nativeKey(ZShmSegment::NativeKeyOf(key))
{
    CreateMapFile();
}

PressureChannel_QT::~PressureChannel_QT()
{
    QMutexLocker guard(&m_mutex);
    ZShmGuard::Detach(m_shm);
}

int PressureChannel_QT::CreateMapFile()
{
    QMutexLocker lock(&m_mutex);
    if (m_shm.IsAttached() || m_nativeKey.isEmpty())
        return 0;
    ZShmGuard guard(m_nativeKey);
    if (!guard.Lock())
        return 0;
    m_shm.SetNativeKey(m_nativeKey);
    if (!m_shm.Attach() && !m_shm.Create(kSize))
        return 0;
    // An existing segment smaller than kSize is let go, since the 8-byte copies in ReadPressure
    // and WitePressure would run past its end.
    if (m_shm.Size() < kSize)
        m_shm.Detach();
    return 0;
}

bool PressureChannel_QT::IsAttached() const
{
    QMutexLocker lock(&m_mutex);
    return m_shm.IsAttached();
}

QString PressureChannel_QT::NativeKey() const
{
    return m_nativeKey;
}

bool PressureChannel_QT::ReadPressure(unsigned& pressure, unsigned& maximum)
{
    QMutexLocker lock(&m_mutex);
    if (!m_shm.IsAttached())
        return false;
    ZShmGuard guard(m_nativeKey);
    if (!guard.Lock())
        return false;
    quint32 words[2];
    std::memcpy(words, m_shm.Data(), sizeof(words));
    pressure = words[0];
    maximum = words[1];
    return true;
}

void PressureChannel_QT::WitePressure(unsigned pressure, unsigned maximum)
{
    QMutexLocker lock(&m_mutex);
    if (!m_shm.IsAttached())
        return;
    ZShmGuard guard(m_nativeKey);
    if (!guard.Lock())
        return;
    const quint32 words[2] = {pressure, maximum};
    std::memcpy(m_shm.Data(), words, sizeof(words));
}
