// A virtual tablet of our model family: identity, information record and the
// command set read through string-descriptor indices, with the state that
// the commands step and read. USB and Bluetooth LE share this model.
//
// Thread-safe: requests may come from any thread.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>
#include <json/json.h>

struct sSimTabletSpec {
    QString customer = QStringLiteral("CUS31");
    QString rdCode = QStringLiteral("V633");
    QString version = QStringLiteral("1.0.00");
    quint32 maxX = 50800;
    quint32 maxY = 31750;
    quint16 maxPressure = 16383;
    quint16 paramWord = 0;
    quint8 paramBytes[3] = {0, 0, 0};
    quint8 flagBytes[3] = {0, 0, 0};
    // USB identity of the HID interface.
    quint16 vendorId = 0x3866;
    quint16 productId = 0x0633;
    quint16 usagePage = 0xFF00;
    quint16 usage = 1;
    int hidInterfaces = 1;     // HID interfaces of the device that share its location

    Json::Value ToJson() const;
};

// One request the tablet received.
struct sSimRequest {
    enum Kind { Command = 0, Record = 1 };
    Kind kind = Command;
    int index = 0;             // command index (Command)
    QByteArray data;           // record bytes (Record)
    bool answered = false;
};

class ZSimTablet {
public:
    explicit ZSimTablet(const sSimTabletSpec& spec);

    const sSimTabletSpec& Spec() const { return m_spec; }
    // The device key the hub gave it ("usb:..." or "ble:...").
    void SetKey(const QString& key);
    QString Key() const;

    // Told of every command a tablet receives (device key, index), on the
    // thread that sent it; null to stop.
    static void SetCommandListener(std::function<void(const QString&, int)> listener);

    // Command indices.
    enum {
        IdxWheelOnAlt = 127, IdxWheelOffAlt = 128, IdxInfo = 180, IdxIdentity = 181, IdxClose = 185,
        IdxBattery = 189, IdxWheelOn = 191, IdxWheelOff = 192, IdxMultimedia = 193, IdxTouchToggle = 194,
        IdxBrightUp = 195, IdxBrightDown = 196, IdxBrightState = 197, IdxSleepUp = 198,
        IdxSleepDown = 199, IdxSleepState = 200, IdxTouchState = 209, IdxKeyGroup = 212
    };

    // Runs one command; false when the tablet does not answer it (unknown index,
    // or set to fail or to stay silent). `payload` is the answer's payload;
    // the identity is given as UTF-16LE text when `wide`, else as 8-bit text.
    bool Command(int index, bool wide, QByteArray& payload);
    // A record written to the tablet (SET_REPORT or a Bluetooth data record).
    bool Record(const QByteArray& data);

    // Knobs.
    void SetDelayMs(int ms);
    int DelayMs() const;
    void SetSilent(int index, bool silent);   // index -1: every index
    void SetFailing(int index, bool failing); // index -1: every index
    bool IsSilent(int index) const;
    bool IsFailing(int index) const;

    // State.
    struct sState {
        int brightnessLevel = 3;        // 1..5
        int sleepLevel = 2;             // index into 15, 30, 60, 90, 120
        bool touch = true;
        bool multimedia = true;
        bool wheel = true;
        int batteryValue = 80;
        int batteryScale = 100;
        int keyGroup = 0;
        int closeCount = 0;
    };
    sState State() const;
    void SetState(const sState& s);
    Json::Value StateJson() const;

    QVector<sSimRequest> Requests() const;
    void ClearRequests();

    static int BrightnessCode(int level);   // 1..5 -> 1, 2, 4, 8, 16
    static int SleepCode(int level);        // 0..4 -> 15, 30, 60, 90, 120

    // Report builders (report id 8).
    static QByteArray PenReport(int type, quint32 x, quint32 y, quint16 pressure, qint8 tiltX = 0,
                                qint8 tiltY = 0, int penId = -1);
    static QByteArray KeyReport(quint32 bitmap);
    static QByteArray LeaveReport();

private:
    QByteArray IdentityPayload(bool wide) const;
    QByteArray InfoPayload() const;

    bool RunCommand(int index, bool wide, QByteArray& payload);

    const sSimTabletSpec m_spec;
    mutable QMutex m_mutex;
    QString m_key;
    sState m_state;
    int m_delayMs = 0;
    QSet<int> m_silent;
    QSet<int> m_failing;
    QVector<sSimRequest> m_requests;
};
