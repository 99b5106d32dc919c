// A tiny stand-in for the driver: serves the control channel, finds USB
// tablets through the HID manager, reads their identity, turns pen and key
// reports into posted events and answers "FlagChanged" with "mflags".
#include "platform/events/ZDistNotify.h"
#include "platform/events/ZEventPost.h"
#include "platform/hid/ZHidManager.h"
#include "simchannel/ZSimServer.h"
#include "platform/usb/ZUsbDevice.h"
#include "tests/support/TestHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Asks the tablet at this location for one of its string descriptors. A device not found, a failed
// request or a reply shorter than the two-byte header gives an empty string, which the matching
// callback posts like any other identity.
QString ReadIdentity(quint32 location)
{
    auto usb = ZUsbDevice::Find(0x3866, location);
    if (!usb)
        return QString();
    QByteArray buf(128, '\0');
    sUsbDevRequest req;
    req.bmRequestType = 0x80;
    req.bRequest = ZUsbDevice::GetDescriptor;
    req.wValue = 0x0300 + 181;
    req.wIndex = 0x0409;
    req.wLength = 128;
    req.pData = buf.data();
    if (usb->DeviceRequest(req) != ZUsbDevice::Success || req.wLenDone < 2)
        return QString();
    QString text;
    // The text follows the length and type bytes as little-endian UTF-16, so the bytes 41 00
    // become "A". An odd last byte is dropped.
    for (quint32 i = 2; i + 1 < req.wLenDone; i += 2)
        text.append(QChar(quint8(buf[int(i)]) | (quint8(buf[int(i) + 1]) << 8)));
    return text.simplified();
}

void OnReport(HidDeviceRef, const quint8* r, int n)
{
    if (n < 12 || r[0] != 8)
        return;
    if (r[1] == 0x81) {
        // Bits 16 and up come from a byte apart from the low two: 0x34, 0x12 and 1 in bytes 2, 3
        // and 8 give 0x11234, or 70196.
        const int x = r[2] | r[3] << 8 | r[8] << 16;
        const int y = r[4] | r[5] << 8 | r[9] << 16;
        ZPlatEvent e = ZPlatEvent::Mouse(EvLeftDragged, QPointF(x, y), 0);
        e.SetField(emEvField::MouseSubtype, 1);
        e.SetField(emEvField::TabletPressure, (r[6] | r[7] << 8) / 16383.0);
        ZEventPost::Post(e);
    } else if (r[1] == 0xE0) {
        const quint32 bits = quint32(r[4]) | quint32(r[5]) << 8 | quint32(r[6]) << 16 | quint32(r[7]) << 24;
        // A release report has no bits set, so the key number is kept between reports to name the
        // key that went up; -1 means none is down.
        static int held = -1;
        if (bits) {
            held = 0;
            // Takes the lowest set bit, so 0x0C gives key 2; the test for nonzero bits makes sure
            // the loop ends.
            while (!(bits & (1u << held)))
                ++held;
            ZEventPost::Post(ZPlatEvent::Keyboard(quint16(held), true));
        } else if (held >= 0) {
            ZEventPost::Post(ZPlatEvent::Keyboard(quint16(held), false));
            held = -1;
        }
    }
}

// Leaves the program `spare` descriptors above the highest it holds now.
void LimitDescriptors(int spare)
{
    int highest = 0;
    for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        highest = qMax(highest, fd.toInt());
    // Free numbers below the highest count as well: take them.
    for (;;) {
        // open returns the lowest free number, so the gaps fill up and stay taken until one lands
        // above the highest.
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            break;
        if (fd > highest) {
            ::close(fd);
            break;
        }
    }
    rlimit lim;
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        // The limit is one above the largest number allowed: with 9 the highest and 2 spare it is
        // 12, leaving 10 and 11.
        lim.rlim_cur = rlim_t(highest + 1 + spare);
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
}

} // namespace

// Arguments: channel name, then optionally the number of descriptors left free.
PELLAN_HELPER_COMMAND(sim_driver)
{
    ZSimServer server;
    QString error;
    if (!server.Listen(args.value(0), &error)) {
        TestHelper::Say("FAIL " + error);
        return 1;
    }
    ZHidManager hid({0x3866, 0xFF00, 1});
    hid.SetMatchingCallback([](HidDeviceRef dev) {
        qint64 loc = 0;
        ZHidManager::GetProperty(dev, "LocationID", loc);
        const QString id = ReadIdentity(quint32(loc));
        Json::Value info(Json::objectValue);
        info["identity"] = id.toStdString();
        ZDistNotify::Post("identified", info);
        ZHidManager::RegisterInputReportCallback(dev, 14, OnReport);
    });
    hid.SetRemovalCallback([](HidDeviceRef dev) {
        ZHidManager::UnregisterInputReportCallback(dev);
        TestHelper::Say("REMOVED");
    });
    if (!hid.Open())
        return 1;
    hid.ScheduleOnMainLoop();
    ZDistNotify::AddObserver("FlagChanged", [](const QString&, const Json::Value& info) {
        Json::Value out(Json::objectValue);
        // A missing or non-integer eventFlags is answered with 0.
        out["eventFlags"] = info["eventFlags"].isInt64() ? info["eventFlags"] : Json::Value(Json::Int64(0));
        ZDistNotify::Post("mflags", out);
    });
    // Comes after the setup, so the spare count is on top of what the channel and the HID manager
    // already hold open.
    if (args.size() > 1)
        LimitDescriptors(args[1].toInt());
    TestHelper::Say("READY");
    return QCoreApplication::exec();
}
