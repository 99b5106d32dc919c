// Record of every event the process posted: its route, fields and time.
// Bounded (the oldest records go first); thread-safe; waitable.
#pragma once

#include "platform/events/ZPlatEvent.h"

#include <QVector>
#include <functional>
#include <json/json.h>

struct sPostedEvent {
    enum emRoute { EventTap = 0, HidSystem = 1, Notification = 2 };
    quint64 seq = 0;           // 1, 2, ... in posting order
    qint64 timeMs = 0;         // ZPlatClock
    emRoute route = EventTap;
    ZPlatEvent event;          // EventTap and HidSystem
    QString name;              // Notification: its name
    Json::Value info;          // Notification: its dictionary

    Json::Value ToJson() const;
};

class ZEventRecorder {
public:
    static constexpr int kCapacity = 20000;

    static quint64 Add(sPostedEvent rec);     // stamps seq and time
    // Records with seq > `afterSeq`, oldest first.
    static QVector<sPostedEvent> Since(quint64 afterSeq);
    static QVector<sPostedEvent> All() { return Since(0); }
    static quint64 LastSeq();
    static void Clear();
    // Waits until a record with seq > afterSeq exists; false on timeout.
    static bool WaitForMore(quint64 afterSeq, int timeoutMs);

    // Called on the posting thread for every new record (it must not call Listen
    // or Unlisten); returns a token.
    static int Listen(std::function<void(const sPostedEvent&)> fn);
    static void Unlisten(int token);
};
