// Finding and identifying USB tablets: the HID manager that matches our
// vendor's tablet interface, and the identity and information commands read
// before a tablet object exists.
#pragma once

#include "driver/dev/sTabletBaiseInfo.h"
#include "platform/hid/ZHidManager.h"

#include <QByteArray>
#include <QVector>
#include <memory>

class ZDevDetector {
public:
    ZDevDetector() = delete;

    static constexpr quint16 kVendorID = 0x3866;
    static constexpr quint16 kUsagePage = 0xFF00;
    static constexpr quint16 kUsage = 1;

    static std::unique_ptr<ZHidManager> CreateIOHIDManagerRef(quint16 vendor);
    static bool GetRDCode_HID(HidDeviceRef device, sTabletBaiseInfo& info);
    static bool GetTabletInfo_HID(HidDeviceRef device, sTabletBaiseInfo& info);
    static quint32 LocationOf(HidDeviceRef device);

    // One command over USB: the string descriptor `index` of the device at
    // `location`, its two header bytes dropped. False when no device is
    // there or the request fails; `payload` then is empty.
    static bool USB_GetString(quint32 location, int index, QByteArray& payload, int size = 128,
                              quint16 vendor = 0);
    // A key-pad display record written with SET_REPORT.
    static bool USB_SendData(quint32 location, const QByteArray& record);
    // The identity (181) and information (180) commands, and the close
    // command (185), on the device at `location`.
    static bool USB_GetRDCode(quint32 location, sTabletBaiseInfo& info, quint16 vendor = 0);
    static bool USB_GetTabletInfo(quint32 location, sTabletBaiseInfo& info, quint16 vendor = 0);
    static bool USB_Close(quint32 location);
    // The HID devices of the vendor present now, whatever their usage.
    static QVector<HidDeviceRef> GetInterfacePath_HID(quint16 vendor);
};
