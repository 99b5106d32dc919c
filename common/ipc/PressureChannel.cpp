/*
 * Forwards each read and write to the PressureChannel_QT that the constructor allocates and the
 * destructor deletes, so attaching, locking and failure handling all happen in that object.
 */
#include "common/ipc/PressureChannel.h"

#include "common/ipc/PressureChannel_QT.h"

PressureChannel::PressureChannel() : m_pChannel(new PressureChannel_QT) {}

PressureChannel::PressureChannel(const QString& key) : m_pChannel(new PressureChannel_QT(key)) {}

PressureChannel::~PressureChannel()
{
    delete m_pChannel;
}

bool PressureChannel::ReadPressure(unsigned& pressure, unsigned& maximum)
{
    return m_pChannel->ReadPressure(pressure, maximum);
}

void PressureChannel::WitePressure(unsigned pressure, unsigned maximum)
{
    m_pChannel->WitePressure(pressure, maximum);
}
