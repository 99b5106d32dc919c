/*
 * Serves USB control requests from the hub's simulated tablets. DeviceRequest looks the tablet up
 * by location, waits out its delay with the hub unlocked, checks that it is still plugged in, and
 * hands string reads to Command and SET_REPORT data to Record. Other requests stall.
 */
#include "platform/usb/ZUsbDevice.h"

#include "platform/sim/ZSimHub.h"

#include <QThread>
#include <cstring>

std::unique_ptr<ZUsbDevice> ZUsbDevice::Find(quint16 vendorId, quint32 locationId)
{
    if (locationId == 0)
        return nullptr;
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    const sSimDevice* d = hub.DeviceByLocation(locationId);
    if (!d || (vendorId != 0 && d->tablet->Spec().vendorId != vendorId))
        return nullptr;
    return std::unique_ptr<ZUsbDevice>(
        new ZUsbDevice(locationId, d->tablet->Spec().vendorId, d->tablet->Spec().productId));
}

ZUsbDevice::emResult ZUsbDevice::DeviceRequest(sUsbDevRequest& req)
{
    req.wLenDone = 0;
    if (req.wLength > 0 && !req.pData)
        return BadArgument;
    ZSimHub& hub = ZSimHub::Instance();
    // A shared pointer keeps the tablet alive while the hub is unlocked during the delay.
    std::shared_ptr<ZSimTablet> tablet;
    {
        QMutexLocker lock(&hub.Mutex());
        const sSimDevice* d = hub.DeviceByLocation(m_locationId);
        if (!d)
            return NoDevice;
        tablet = d->tablet;
    }
    // The tablet takes its time; it may be unplugged meanwhile.
    if (const int delay = tablet->DelayMs())
        QThread::msleep(ulong(delay));
    {
        QMutexLocker lock(&hub.Mutex());
        const sSimDevice* d = hub.DeviceByLocation(m_locationId);
        // A different tablet now at the same location also means that the first one is gone.
        if (!d || d->tablet != tablet)
            return NoDevice;
    }

    const bool stringRead = req.bmRequestType == 0x80 && req.bRequest == GetDescriptor
        && (req.wValue >> 8) == StringDescriptorType;
    if (stringRead) {
        QByteArray payload;
        if (!tablet->Command(req.wValue & 0xFF, true, payload))
            return Stalled;
        QByteArray desc;
        // The length byte counts itself and the type byte, so 253 + 2 = 255 is the most it can
        // hold. The 36-byte identity gives 38, and a caller asking for 2 bytes gets just those
        // two.
        payload = payload.left(253);
        desc.append(char(payload.size() + 2));
        desc.append(char(StringDescriptorType));
        desc += payload;
        const int n = qMin(int(req.wLength), desc.size());
        if (n > 0)
            std::memcpy(req.pData, desc.constData(), size_t(n));
        req.wLenDone = quint32(n);
        return Success;
    }
    const bool setReport = req.bmRequestType == 0x21 && req.bRequest == SetReport;
    if (setReport) {
        const QByteArray data(static_cast<const char*>(req.pData), req.wLength);
        if (!tablet->Record(data))
            return Stalled;
        req.wLenDone = req.wLength;
        return Success;
    }
    return Stalled;
}
