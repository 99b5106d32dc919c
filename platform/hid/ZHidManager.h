// HID manager: finds the HID interfaces that match a vendor, usage page and
// usage, reports their arrival and removal, reads their properties and
// delivers their input reports. Every callback runs on the main thread;
// the calls themselves may come from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

struct HidDeviceRef {
    quint64 id = 0;
    bool IsNull() const { return id == 0; }
    bool operator==(const HidDeviceRef& o) const { return id == o.id; }
    bool operator!=(const HidDeviceRef& o) const { return id != o.id; }
};

using HidDeviceCallback = std::function<void(HidDeviceRef)>;
// report[0] is the report id; `length` is at most the registered buffer length.
using HidReportCallback = std::function<void(HidDeviceRef, const quint8* report, int length)>;

class ZHidManager {
public:
    // Zero members match anything.
    struct sMatching {
        quint32 vendorId = 0;
        quint32 usagePage = 0;
        quint32 usage = 0;
    };

    explicit ZHidManager(const sMatching& matching);
    ~ZHidManager();   // unregisters; no callback of this manager runs afterwards
    ZHidManager(const ZHidManager&) = delete;
    ZHidManager& operator=(const ZHidManager&) = delete;

    // False when the HID system refuses to open.
    bool Open();
    void Close();
    void SetMatchingCallback(HidDeviceCallback cb);
    void SetRemovalCallback(HidDeviceCallback cb);
    // Starts delivery on the main thread: each matching present interface arrives once.
    void ScheduleOnMainLoop();
    void Unschedule();
    // Matching interfaces present now.
    QVector<HidDeviceRef> Devices() const;

    // Property keys: "LocationID", "VendorID", "ProductID", "PrimaryUsagePage", "PrimaryUsage".
    // Readable also after removal (in the removal callback); false for unknown keys or devices.
    static bool GetProperty(HidDeviceRef dev, const QString& key, qint64& value);
    static bool IsPresent(HidDeviceRef dev);
    // The device's feature report `reportId` (1 to 255), `size` bytes with
    // the id in byte 0; false, `report` empty, when the device is not
    // present or does not give that report. Blocks; any thread.
    static bool GetFeatureReport(HidDeviceRef dev, int reportId, QByteArray& report, int size);
    // Input reports cut to `bufferLength` bytes; replaces an earlier registration
    // of the device. False when the device is not present.
    static bool RegisterInputReportCallback(HidDeviceRef dev, int bufferLength, HidReportCallback cb);
    // After this returns no report callback of `dev` runs (one running on the main
    // thread at that moment is waited for, unless called from inside it).
    static void UnregisterInputReportCallback(HidDeviceRef dev);

private:
    struct Impl;   // the backend's
    std::shared_ptr<Impl> m_state;
};
