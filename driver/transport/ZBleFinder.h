// Bluetooth LE tablets: the finder picks up the peripherals the system has
// connected that offer the tablet service "FFE0", connects them, finds their
// command ("FFE2") and pen-data ("FFE1") characteristics and reports them.
// The rest of the driver reaches it through the Ble_ functions.
//
// Threads: the central's callbacks run on the main thread; the functions may
// be called from any thread. The finder's lock guards its connection
// objects; data callbacks run under it, so once a handler is detached none
// of its calls is running or will run.
#pragma once

#include "platform/ble/ZBleCentral.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <memory>

using BlePeripheralCallback = void (*)(const QString& id, void* user);
using BleDataCallback = void (*)(const unsigned char* data, int length, void* user);

struct sBleNotify {
    BlePeripheralCallback m_pHandleConnected = nullptr;
    BlePeripheralCallback m_pHandleDisConnected = nullptr;
    void* m_pUserParam = nullptr;
};

struct sDataHandle {
    BleDataCallback m_pHandleCommandData = nullptr;
    BleDataCallback m_pHandlePenData = nullptr;
    void* m_pUserParam = nullptr;
};

class BlueDevFinder;

// One connected peripheral.
class BluConnectObj {
public:
    BluConnectObj(BlueDevFinder* finder, const QString& id);
    BluConnectObj(const BluConnectObj&) = delete;
    BluConnectObj& operator=(const BluConnectObj&) = delete;
    QString Id() const { return m_id; }
    bool IsReady() const { return m_bCmd && m_bPenData; }
    bool GetStringDesc(int index);
    bool SendData(const QByteArray& data);

    // What the central tells about this peripheral: the calls below.
    const sBlePeripheralDelegate* Delegate() const { return &m_Delegate; }
    void OnServicesDiscovered(const QString& peripheral, const QStringList& services, const QString& error);
    void OnCharacteristicsDiscovered(const QString& peripheral, const QString& service,
                                     const QVector<sBleCharacteristic>& chars, const QString& error);
    void OnValueUpdated(const QString& peripheral, const QString& characteristic, const QByteArray& value);

    sDataHandle m_DataHandle;

private:
    bool Write(const QByteArray& value);
    sBlePeripheralDelegate m_Delegate;
    BlueDevFinder* m_pFinder;
    QString m_id;
    bool m_bCmd = false;
    bool m_bPenData = false;
    bool m_bWithoutResponse = true;
    bool m_bReported = false;
};

class BlueDevFinder {
public:
    explicit BlueDevFinder(const sBleNotify& notify);
    ~BlueDevFinder();
    BlueDevFinder(const BlueDevFinder&) = delete;
    BlueDevFinder& operator=(const BlueDevFinder&) = delete;

    static constexpr const char* kService = "FFE0";
    static constexpr const char* kCmdChar = "FFE2";
    static constexpr const char* kPenChar = "FFE1";

    void Open();
    void Close();
    void ReScan();
    bool IsConnected(const QString& id);
    bool SetDataHandle(const QString& id, const sDataHandle& handle);
    // Detaches the handler only when it is the one with this user value.
    bool ClearDataHandle(const QString& id, void* user);
    void RemoveDevWithUUID(const QString& id);
    bool SendCmd(const QString& id, int index);
    bool SendData(const QString& id, const QByteArray& data);

    // What the central tells the finder (its delegate): the calls below.
    void OnStateChanged(emBleState state);
    void OnConnected(const QString& peripheral);
    void OnFailToConnect(const QString& peripheral, const QString& error);
    void OnDisconnected(const QString& peripheral, const QString& error);

    ZBleCentral* Central() { return m_pCentralManager.get(); }
    QRecursiveMutex& Lock() { return m_lock; }
    void ReportReady(const QString& id);

private:
    void ScanBLE();
    void RemoveDev(const QString& id);
    void Gone(const QString& id);

    sBleNotify m_Notify;
    sBleCentralDelegate m_Delegate;   // outlives the central
    std::unique_ptr<ZBleCentral> m_pCentralManager;
    QRecursiveMutex m_lock;
    QMap<QString, std::shared_ptr<BluConnectObj>> m_ConnectObjs;
    // Objects of gone peripherals: a delegate call already on its way may
    // still reach them, so they live as long as the finder.
    QVector<std::shared_ptr<BluConnectObj>> m_retired;
};

// The process's one finder.
void Ble_StartDevScan(const sBleNotify& notify);
void Ble_ReScan();
bool Ble_SetDataHandle(const QString& id, const sDataHandle& handle);
bool Ble_ClearDataHandle(const QString& id, void* user);
void Ble_Remove(const QString& id);
bool Ble_SendCmd(const QString& id, int index);
bool Ble_SendData(const QString& id, const unsigned char* data, int length);
// Ends the finder (tests; the driver keeps it for the whole run).
void Ble_StopDevScan();
