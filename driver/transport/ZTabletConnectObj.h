// The transport of one tablet: its queued input reports and its commands,
// over USB or over Bluetooth LE (when the item names a peripheral).
#pragma once

#include "driver/dev/sDevItem.h"
#include "driver/transport/ZReportQueue.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <memory>

class ZBltObj;

class ZTabletConnectObj {
public:
    explicit ZTabletConnectObj(const sDevItem& item);
    ~ZTabletConnectObj();
    ZTabletConnectObj(const ZTabletConnectObj&) = delete;
    ZTabletConnectObj& operator=(const ZTabletConnectObj&) = delete;

    bool IsBle() const { return !m_DevItem.strBleUUID.isEmpty(); }
    const sDevItem& Item() const { return m_DevItem; }

    bool Connect();
    // The two halves of Connect, without marking the transport connected:
    // the input reports of the USB device go to the queue (false when the
    // device is gone), or the Bluetooth connection is made.
    bool Connect_HID();
    bool Connect_Ble();
    bool IsConnect() const;
    // Input report (main thread).
    void AddData(const quint8* data, int length);
    // One report: true with `length` 0 for a dropped Bluetooth packet.
    bool ReadData(quint8* dst, int size, int& length);
    // One command; `answer` is its payload (zero bytes when it failed).
    bool GetIndexedString(int index, QByteArray& answer, int size = 128);
    // A command whose answer nobody reads (the close command): over
    // Bluetooth it is sent without waiting for the answer.
    void SendCloseCmd(int index);

    void EnableTouchMonitor(bool on);
    void EnableMultimedia(bool on);
    void OpenWindowsWheel(bool on);
    int QueryBattery();                 // 0 when the tablet does not answer
    int QueryCurKeyGroupIndex();        // -1 when the tablet does not answer
    int QueryBrightness();
    int QueryDormantTime();
    void SetBrightness(int level);
    void SetDormantTime(int level);
    // One step of brightness or sleep time; true when the device says it
    // stepped (an answer of 1).
    bool Brightness_Up();
    bool Brightness_Down();
    bool DormantTime_Up();
    bool DormantTime_Down();
    // A diagnostic for a developer looking into a USB tablet (no program
    // calls it): reads the 64-byte feature report `reportId` of its HID
    // device and prints it as "String Descriptor <id>: <text>", the text
    // being the bytes after the id up to the first zero. The line printed;
    // empty when the device gives no such report.
    QString PrintFeatureReport(int reportId);
    static constexpr int kFeatureReportSize = 64;
    bool R79_SetGroupName(int group, const QString& name);
    bool R79_SetEKeyName(int group, int key, const QString& name);

    void DisConnect();
    void OnDisconnected();
    // The halves of DisConnect and OnDisconnected: no input report of the
    // USB device reaches the queue any more; the Bluetooth connection is
    // closed with the close command, or marked gone without it.
    void CloseHID();
    void CloseBle();
    void OnHidDisconnected() {}   // the USB device is gone: nothing to close
    void OnBleDisconnected();

    // Waits up to `ms` for a report to arrive (at once when one is queued)
    // or for Wake().
    void WaitForData(int ms);
    void Wake();

    // Reports waiting (tests).
    int QueuedReports() const;
    // The most reports waiting: beyond it pen samples go first, then steps,
    // then whole presses with their releases (ZReportQueue).
    static constexpr int kMaxQueued = 4096;

    // Pause between stepping commands over Bluetooth (tests shorten it).
    static void SetBleStepPause(int ms);

private:
    quint8 Byte(int index, int at);
    void WriteRecord(const QByteArray& record, bool& ok);

    sDevItem m_DevItem;
    mutable QMutex m_QueueMutex;
    ZReportQueue m_DataQueue{kMaxQueued};
    QWaitCondition m_dataArrived;
    bool m_bWake = false;
    int m_waiting = 0;   // read threads waiting for data; guarded by m_QueueMutex
    bool m_bConnected = false;
    std::unique_ptr<ZBltObj> m_pBltObj;
    mutable QMutex m_connLock;   // m_bConnected, m_pBltObj
};
