// Facade over one owned PressureChannel_QT.
#pragma once

#include <QString>

class PressureChannel_QT;

class PressureChannel {
public:
    PressureChannel();
    explicit PressureChannel(const QString& key);
    ~PressureChannel();

    // Copying is barred because two facades would then delete the same m_pChannel.
    PressureChannel(const PressureChannel&) = delete;
    PressureChannel& operator=(const PressureChannel&) = delete;

    bool ReadPressure(unsigned& pressure, unsigned& maximum);
    void WitePressure(unsigned pressure, unsigned maximum);

private:
    // Set by both constructors and not reassigned, so the methods use it unchecked.
    PressureChannel_QT* m_pChannel;
};
