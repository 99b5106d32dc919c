/*
 * Talks to USB tablets through control requests addressed by location. A query reads the string
 * descriptor whose index is the command number, so USB_Close needs nothing but such a read;
 * display records go the other way with SET_REPORT. The HID variants turn a device reference into
 * its location and then take the same USB path. No state is kept between calls: each request finds
 * the device anew.
 */
#include "driver/transport/ZDevDetector.h"

#include "driver/transport/TabletProtocol.h"
#include "platform/usb/ZUsbDevice.h"

std::unique_ptr<ZHidManager> ZDevDetector::CreateIOHIDManagerRef(quint16 vendor)
{
    ZHidManager::sMatching m;
    m.vendorId = vendor;
    m.usagePage = kUsagePage;
    m.usage = kUsage;
    return std::make_unique<ZHidManager>(m);
}

quint32 ZDevDetector::LocationOf(HidDeviceRef device)
{
    qint64 location = 0;
    if (!ZHidManager::GetProperty(device, QStringLiteral("LocationID"), location))
        return 0;
    return quint32(location);
}

bool ZDevDetector::USB_GetString(quint32 location, int index, QByteArray& payload, int size, quint16 vendor)
{
    payload.clear();
    std::unique_ptr<ZUsbDevice> dev = ZUsbDevice::Find(vendor, location);
    // The descriptor header takes two bytes, so a size of 2 or less leaves no room for a payload.
    if (!dev || size <= 2)
        return false;
    QByteArray buf(size, '\0');
    sUsbDevRequest req;
    req.bmRequestType = 0x80;
    req.bRequest = ZUsbDevice::GetDescriptor;
    // High byte 3 asks for a string descriptor, the low byte is its index: command 181 gives
    // 0x03B5.
    req.wValue = quint16(0x0300 + index);
    req.wIndex = 0x0409;
    req.wLength = quint16(size);
    req.pData = buf.data();
    if (dev->DeviceRequest(req) != ZUsbDevice::Success)
        return false;
    // Counts the bytes really transferred: 34 leave a payload of 32. With 2 or fewer the call
    // still succeeds, and the payload is empty.
    const int done = int(qMin<quint32>(req.wLenDone, quint32(size)));
    payload = done > 2 ? buf.mid(2, done - 2) : QByteArray();
    return true;
}

bool ZDevDetector::USB_SendData(quint32 location, const QByteArray& record)
{
    std::unique_ptr<ZUsbDevice> dev = ZUsbDevice::Find(0, location);
    if (!dev)
        return false;
    // Longer records are cut and shorter ones padded with zeros, so the request carries exactly
    // kRecordSize bytes.
    QByteArray buf = record.left(TabletProtocol::kRecordSize);
    buf.append(QByteArray(TabletProtocol::kRecordSize - buf.size(), '\0'));
    sUsbDevRequest req;
    req.bmRequestType = 0x21;
    req.bRequest = ZUsbDevice::SetReport;
    // Report type 3 (feature) in the high byte, report id 0x16 in the low one.
    req.wValue = 0x0316;
    req.wIndex = 0x0001;
    req.wLength = quint16(buf.size());
    req.pData = buf.data();
    return dev->DeviceRequest(req) == ZUsbDevice::Success;
}

bool ZDevDetector::USB_GetRDCode(quint32 location, sTabletBaiseInfo& info, quint16 vendor)
{
    QByteArray payload;
    if (!USB_GetString(location, TabletProtocol::IdxIdentity, payload, 128, vendor))
        return false;
    TabletProtocol::ParseIdentity_USB(payload, info);
    return true;
}

bool ZDevDetector::USB_GetTabletInfo(quint32 location, sTabletBaiseInfo& info, quint16 vendor)
{
    QByteArray payload;
    if (!USB_GetString(location, TabletProtocol::IdxInfo, payload, 128, vendor))
        return false;
    TabletProtocol::ParseInfo(payload, info);
    return true;
}

bool ZDevDetector::USB_Close(quint32 location)
{
    QByteArray payload;
    return USB_GetString(location, TabletProtocol::IdxClose, payload);
}

QVector<HidDeviceRef> ZDevDetector::GetInterfacePath_HID(quint16 vendor)
{
    ZHidManager::sMatching m;
    m.vendorId = vendor;
    ZHidManager manager(m);
    return manager.Open() ? manager.Devices() : QVector<HidDeviceRef>();
}

bool ZDevDetector::GetRDCode_HID(HidDeviceRef device, sTabletBaiseInfo& info)
{
    return USB_GetRDCode(LocationOf(device), info, kVendorID);
}

bool ZDevDetector::GetTabletInfo_HID(HidDeviceRef device, sTabletBaiseInfo& info)
{
    return USB_GetTabletInfo(LocationOf(device), info, kVendorID);
}
