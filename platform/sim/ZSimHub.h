// The simulated device world of one process and its in-process control face:
// tests (and the cross-process server) plug and unplug virtual tablets on USB
// and Bluetooth LE, send their reports and turn the knobs of the HID system
// and the Bluetooth radio. The HID manager, USB device and Bluetooth central
// faces of platform/ read the same world.
#pragma once

#include "platform/ble/ZBleCentral.h"
#include "platform/hid/ZHidManager.h"
#include "platform/sim/ZSimMainQueue.h"
#include "platform/sim/ZSimTablet.h"

#include <QHash>
#include <QMap>
#include <QRecursiveMutex>
#include <QSet>
#include <QStringList>
#include <json/json.h>
#include <memory>

struct ZSimHidInterface {
    quint64 id = 0;
    QString deviceKey;
    quint32 location = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 usagePage = 0;
    quint16 usage = 0;
    bool present = true;
};

struct ZSimHidInput {
    ZSimGatePtr gate;
    HidReportCallback cb;
    int bufferLength = 0;
};

struct ZSimHidManagerState {
    ZHidManager::sMatching matching;
    ZSimGatePtr gate = std::make_shared<ZSimGate>();
    bool open = false;
    bool scheduled = false;
    HidDeviceCallback matchCb;
    HidDeviceCallback removeCb;
    QSet<quint64> announced;
};

// The simulated tablets' Bluetooth characteristics: pen reports, commands.
namespace ZSimBle {
const QString kPenChar = QStringLiteral("FFE1");
const QString kCmdChar = QStringLiteral("FFE2");
} // namespace ZSimBle

struct ZSimBleLink {
    bool connected = false;
    const sBlePeripheralDelegate* delegate = nullptr;
    bool servicesFound = false;
    QSet<QString> chars;       // discovered characteristics
    QSet<QString> notifying;
};

struct ZSimBleCentralState {
    const sBleCentralDelegate* delegate = nullptr;
    ZSimGatePtr gate = std::make_shared<ZSimGate>();
    QMap<QString, ZSimBleLink> links;
};

struct sSimDevice {
    QString key;                          // "usb:<location>" or "ble:<peripheral>"
    bool ble = false;
    std::shared_ptr<ZSimTablet> tablet;
    quint32 location = 0;                 // USB
    QVector<quint64> interfaces;          // USB
    QString peripheral;                   // Bluetooth identifier text
    bool offersService = true;            // Bluetooth: offers "FFE0"
    bool writeWithoutResponse = true;     // Bluetooth: property of "FFE2"
};

class ZSimHub {
public:
    static ZSimHub& Instance();

    // Control face. Keys name devices: "usb:<location>" or "ble:<identifier>".
    // Location 0 picks a free slot (locations 0x00010000 to 0xFFFF0000 in steps
    // of 0x10000, freed ones reused); empty key when the location is taken or
    // no slot is free.
    QString PlugUsb(const sSimTabletSpec& spec, quint32 location = 0);
    // Empty identifier picks a new one; the system has connected the peripheral.
    QString PlugBle(const sSimTabletSpec& spec, const QString& peripheral = QString(),
                    bool offersService = true, bool writeWithoutResponse = true);
    bool Unplug(const QString& key);
    void UnplugAll();
    QStringList Devices() const;
    bool Find(const QString& key, sSimDevice& out) const;
    std::shared_ptr<ZSimTablet> Tablet(const QString& key) const;
    Json::Value DeviceJson(const QString& key) const;

    // A report from the tablet: a HID input report (USB) or a pen-data packet
    // built from it (Bluetooth). False with a reason when it cannot be sent.
    bool SendReport(const QString& key, const QByteArray& report, QString* error = nullptr);
    static constexpr int kMaxUsbReport = 64;
    static constexpr int kMaxBleReport = 19;

    void SetBleState(emBleState state);
    emBleState BleState() const;
    void SetHidAvailable(bool on);
    bool HidAvailable() const;

    // Back to the start: no devices, radio on, HID available.
    void Reset();

    // For the platform faces.
    QRecursiveMutex& Mutex() { return m_mutex; }
    ZSimHidInterface* Interface(quint64 id);
    sSimDevice* DeviceByLocation(quint32 location);
    sSimDevice* DeviceByPeripheral(const QString& peripheral);
    QMap<quint64, ZSimHidInput>& Inputs() { return m_inputs; }
    void AddManager(const std::shared_ptr<ZSimHidManagerState>& m);
    void RemoveManager(const std::shared_ptr<ZSimHidManagerState>& m);
    // Posts the arrival of every matching present interface not yet announced.
    void AnnounceTo(const std::shared_ptr<ZSimHidManagerState>& m);
    static bool Matches(const ZHidManager::sMatching& m, const ZSimHidInterface& i);
    void AddCentral(const std::shared_ptr<ZSimBleCentralState>& c);
    void RemoveCentral(const std::shared_ptr<ZSimBleCentralState>& c);
    // The tablet's answer to a write on its command characteristic.
    void BleWrite(const std::shared_ptr<ZSimBleCentralState>& c, const QString& peripheral,
                  const QString& characteristic, const QByteArray& value, bool withResponse);

private:
    ZSimHub() = default;
    void NotifyBle(const QString& peripheral, const QString& characteristic, const QByteArray& value);

    mutable QRecursiveMutex m_mutex;
    QMap<QString, sSimDevice> m_devices;
    QHash<quint32, QString> m_usbByLocation;
    QMap<quint64, ZSimHidInterface> m_interfaces;        // kept after removal until the removal callbacks ran
    QMap<quint64, ZSimHidInput> m_inputs;
    QVector<std::shared_ptr<ZSimHidManagerState>> m_managers;
    QVector<std::shared_ptr<ZSimBleCentralState>> m_centrals;
    emBleState m_bleState = emBleState::PoweredOn;
    bool m_hidAvailable = true;
    quint64 m_nextInterface = 1;
    quint32 m_nextLocation = 0x14100000;
};
