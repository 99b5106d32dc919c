// The pen-pressure channel: an 8-byte shared segment holding the current
// pressure and its full-scale maximum, written by the driver and read by the
// configuration application's pressure test. Like every shared object of
// ours it lies under the user's private key folder, is touched only under
// its guard, and a segment of another user under its key is never used.
#pragma once

#include "platform/ZShmSegment.h"

#include <QMutex>
#include <QString>

class PressureChannel_QT {
public:
    static const char* const kDefaultKey;   // "PellanPressureChannel"
    static constexpr int kSize = 8;

    // `key` names the segment; programs use the default, tests their own.
    explicit PressureChannel_QT(const QString& key = QString::fromLatin1(kDefaultKey));
    ~PressureChannel_QT();

    PressureChannel_QT(const PressureChannel_QT&) = delete;
    PressureChannel_QT& operator=(const PressureChannel_QT&) = delete;

    // Attaches to the segment or creates it; always 0.
    int CreateMapFile();
    bool CreateMapMutex() { return true; }
    int MapToFile() { return 0; }

    // False, outputs untouched, when the segment is not attached or locked.
    bool ReadPressure(unsigned& pressure, unsigned& maximum);
    void WitePressure(unsigned pressure, unsigned maximum);

    bool IsAttached() const;
    QString NativeKey() const;

private:
    QString m_nativeKey;
    ZShmSegment m_shm;
    mutable QMutex m_mutex;   // guards m_shm across threads
};
