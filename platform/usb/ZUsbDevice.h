// USB device interface found by location: control requests to a tablet
// (string-descriptor reads and SET_REPORT). Requests block the calling
// thread and may come from any thread.
#pragma once

#include <QtGlobal>
#include <memory>

struct sUsbDevRequest {
    quint8 bmRequestType = 0;
    quint8 bRequest = 0;
    quint16 wValue = 0;
    quint16 wIndex = 0;
    quint16 wLength = 0;
    void* pData = nullptr;
    quint32 wLenDone = 0;     // bytes transferred
};

class ZUsbDevice {
public:
    enum emResult { Success = 0, NoDevice, Stalled, BadArgument };

    // The USB device with that location (and vendor, unless 0); null when none
    // or when `locationId` is 0.
    static std::unique_ptr<ZUsbDevice> Find(quint16 vendorId, quint32 locationId);

    quint32 LocationId() const { return m_locationId; }
    quint16 VendorId() const { return m_vendorId; }
    quint16 ProductId() const { return m_productId; }
    emResult DeviceRequest(sUsbDevRequest& req);

    // Standard request codes.
    enum { GetDescriptor = 6, SetReport = 9, StringDescriptorType = 3 };

private:
    ZUsbDevice(quint32 locationId, quint16 vendorId, quint16 productId)
        : m_locationId(locationId), m_vendorId(vendorId), m_productId(productId) {}
    quint32 m_locationId;
    quint16 m_vendorId;
    quint16 m_productId;
};
