// Bluetooth LE central: peripherals that the system has connected, connect
// and disconnect, service and characteristic discovery, notifications and
// writes. Delegate calls run on the main thread; the calls themselves may
// come from any thread. UUIDs are short texts such as "FFE0".
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

enum class emBleState { Unknown = 0, Resetting = 1, Unsupported = 2, Unauthorized = 3, PoweredOff = 4, PoweredOn = 5 };

struct sBleCharacteristic {
    QString uuid;
    enum { PropRead = 0x02, PropWriteWithoutResponse = 0x04, PropWrite = 0x08, PropNotify = 0x10 };
    int properties = 0;
};

// What a central tells its user. A function left empty is not called.
struct sBleCentralDelegate {
    std::function<void(emBleState state)> stateChanged;
    std::function<void(const QString& peripheral)> connected;
    std::function<void(const QString& peripheral, const QString& error)> failToConnect;
    // `error` is empty after a requested disconnection.
    std::function<void(const QString& peripheral, const QString& error)> disconnected;
};

// What a central tells about one peripheral. A function left empty is not called.
struct sBlePeripheralDelegate {
    std::function<void(const QString& peripheral, const QStringList& services, const QString& error)>
        servicesDiscovered;
    std::function<void(const QString& peripheral, const QString& service, const QVector<sBleCharacteristic>& chars,
                       const QString& error)>
        characteristicsDiscovered;
    std::function<void(const QString& peripheral, const QString& characteristic, const QByteArray& value)>
        valueUpdated;
    std::function<void(const QString& peripheral, const QString& characteristic, const QString& error)> writeDone;
};

class ZBleCentral {
public:
    // The state is reported to the delegate soon after construction.
    explicit ZBleCentral(const sBleCentralDelegate* delegate);
    ~ZBleCentral();   // no delegate call of this central runs afterwards
    ZBleCentral(const ZBleCentral&) = delete;
    ZBleCentral& operator=(const ZBleCentral&) = delete;

    emBleState State() const;
    // Identifiers of the peripherals connected to the system that offer one of the services.
    QStringList RetrieveConnectedPeripherals(const QStringList& services) const;
    void Connect(const QString& peripheral);
    void CancelConnection(const QString& peripheral);
    bool IsConnected(const QString& peripheral) const;
    void SetPeripheralDelegate(const QString& peripheral, const sBlePeripheralDelegate* delegate);
    void DiscoverServices(const QString& peripheral, const QStringList& services);
    void DiscoverCharacteristics(const QString& peripheral, const QString& service, const QStringList& chars);
    void SetNotifyValue(const QString& peripheral, const QString& characteristic, bool on);
    // False when the peripheral is not connected or the characteristic not discovered.
    bool WriteValue(const QString& peripheral, const QString& characteristic, const QByteArray& value,
                    bool withResponse);

private:
    struct Impl;   // the backend's
    std::shared_ptr<Impl> m_state;
};
