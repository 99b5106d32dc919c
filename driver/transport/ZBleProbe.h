// Identifies a Bluetooth peripheral that has just connected: asks for its
// identity (181), then, when the customer is accepted, for its information
// (180). It never waits: each answer, or the time-out of a step, continues
// it from the event loop of the main thread, and it reports once (the report
// must not destroy it there and then). Destroying it lets the peripheral go
// without a close command and reports nothing.
#pragma once

#include "driver/dev/sTabletBaiseInfo.h"
#include "driver/transport/ZBltObj.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class ZBleProbe : public QObject {
    Q_OBJECT
public:
    enum emOutcome {
        Identified,   // `info` holds the identity and the information
        NotAccepted,  // the customer code is not ours
        Failed,       // an answer did not come or was too short
    };
    using Accept = std::function<bool(const QString& customer)>;
    using Done = std::function<void(emOutcome, const sTabletBaiseInfo& info)>;

    // `accept` is asked about the upper-cased customer code.
    ZBleProbe(const QString& id, Accept accept, Done done);
    ~ZBleProbe() override;

    QString Id() const { return m_id; }
    // Attaches to the peripheral and asks for its identity; false when the
    // finder does not know the peripheral (nothing is reported then).
    bool Start();

private:
    void Ask(int index);
    void OnAnswer(int index);
    void Finish(emOutcome outcome);

    QString m_id;
    Accept m_accept;
    Done m_done;
    ZBltObj m_conn{false};
    QTimer m_timeout;
    int m_asked = -1;   // index whose answer the probe waits for
    sTabletBaiseInfo m_info;
};
