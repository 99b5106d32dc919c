/*
 * Sends USB control requests to a simulated tablet and compares the answers with the tablet's
 * settings, its state and its request log. The fixture plugs in one tablet at a fixed location and
 * keeps its hub key for unplugging and the tablet object for setting states and faults. Most tests
 * go through Read, where the string descriptor index acts as the command. Reading some indices
 * changes the tablet, so the order and number of reads are part of a test.
 */
#include "platform/usb/ZUsbDevice.h"
#include "tests/platform/sim/SimTestUtil.h"

#include <atomic>

namespace {

class UsbDeviceTest : public SimTest::World {
protected:
    void SetUp() override
    {
        SimTest::World::SetUp();
        // The coordinates and the parameter word have a different value in each byte, so swapped
        // or shifted bytes in the answer show up.
        sSimTabletSpec spec;
        spec.customer = "CUS31";
        spec.rdCode = "V633";
        spec.version = "2.1.07";
        spec.maxX = 0x0A1B2C;
        spec.maxY = 0x030405;
        spec.maxPressure = 16383;
        spec.paramWord = 0x1234;
        spec.paramBytes[0] = 7;
        spec.flagBytes[2] = 9;
        m_key = ZSimHub::Instance().PlugUsb(spec, kLoc);
        m_tablet = ZSimHub::Instance().Tablet(m_key);
    }

    // Reads a string descriptor; returns the payload (header dropped), or null on failure.
    QByteArray Read(int index, quint16 length = 128, ZUsbDevice::emResult* result = nullptr)
    {
        auto dev = ZUsbDevice::Find(0x3866, kLoc);
        if (!dev)
            return QByteArray();
        QByteArray buf(length, '\0');
        sUsbDevRequest req;
        req.bmRequestType = 0x80;
        req.bRequest = ZUsbDevice::GetDescriptor;
        // The high byte is the descriptor type, 3 for a string, and the low byte is the index:
        // index 150 gives 0x0396.
        req.wValue = quint16(0x0300 + index);
        req.wIndex = 0x0409;
        req.wLength = length;
        req.pData = buf.data();
        const ZUsbDevice::emResult r = dev->DeviceRequest(req);
        // Stored before the failure return, since a failed read and an empty payload both come
        // back as an empty array.
        if (result)
            *result = r;
        if (r != ZUsbDevice::Success)
            return QByteArray();
        // Only the bytes reported as transferred count; the rest of the buffer is still the zero
        // filling.
        const QByteArray desc = buf.left(int(req.wLenDone));
        if (desc.size() >= 2) {
            // The first byte gives the length of the whole descriptor, not of the part received. A
            // 16 byte payload has length 18 even when only 6 bytes were asked for, so the check is
            // not for equality.
            EXPECT_GE(quint8(desc[0]), desc.size()) << "descriptor length covers what came";
            EXPECT_EQ(quint8(desc[1]), 3) << "string descriptor type";
        }
        return desc.mid(2);
    }
    // Payload byte `at` of a command's answer (0 when missing).
    int Byte(int index, int at = 0)
    {
        // Each call sends a new request, which for toggle and step indices also moves the tablet
        // on.
        const QByteArray b = Read(index);
        return at < b.size() ? quint8(b[at]) : 0;
    }
    int B0(int index) { return Byte(index, 0); }

    static const quint32 kLoc = 0x14100000;
    QString m_key;
    std::shared_ptr<ZSimTablet> m_tablet;
};

// Joins byte pairs with the low byte first, so 0x43 0x00 becomes "C". An odd last byte is dropped.
QString Utf16(const QByteArray& b)
{
    QString s;
    for (int i = 0; i + 1 < b.size(); i += 2)
        s.append(QChar(quint8(b[i]) | (quint8(b[i + 1]) << 8)));
    return s;
}

} // namespace

TEST_F(UsbDeviceTest, FindByLocationAndVendor)
{
    // Location 0 is no wildcard and finds nothing, whereas vendor 0 further down matches the
    // tablet whatever its vendor.
    EXPECT_FALSE(ZUsbDevice::Find(0x3866, 0));
    EXPECT_FALSE(ZUsbDevice::Find(0x3866, kLoc + 1));
    EXPECT_FALSE(ZUsbDevice::Find(0x1234, kLoc));
    EXPECT_TRUE(ZUsbDevice::Find(0, kLoc));
    EXPECT_TRUE(ZUsbDevice::Find(0x3866, kLoc));
}

TEST_F(UsbDeviceTest, IdentityAndInformationDescriptors)
{
    const QString id = Utf16(Read(ZSimTablet::IdxIdentity));
    // The fields sit in fixed columns at 0, 7 and 12 and are padded, hence the trimming.
    EXPECT_EQ(id.mid(0, 6).trimmed(), "CUS31");
    EXPECT_EQ(id.mid(7, 4).trimmed(), "V633");
    EXPECT_EQ(id.mid(12, 6).trimmed(), "2.1.07");

    const QByteArray info = Read(ZSimTablet::IdxInfo);
    ASSERT_EQ(info.size(), 16);
    auto u8 = [&](int i) { return quint32(quint8(info[i])); };
    // Numbers are sent low byte first: 0x0A1B2C arrives as 2C, 1B, 0A.
    EXPECT_EQ(u8(0) | u8(1) << 8 | u8(2) << 16, 0x0A1B2Cu);
    EXPECT_EQ(u8(3) | u8(4) << 8 | u8(5) << 16, 0x030405u);
    EXPECT_EQ(u8(6) | u8(7) << 8, 16383u);
    EXPECT_EQ(u8(8) | u8(9) << 8, 0x1234u);
    EXPECT_EQ(u8(10), 7u);
    // Bytes 10 and 15 are the first parameter byte and the third flag byte set in the fixture.
    EXPECT_EQ(u8(15), 9u);

    // A short buffer gets the start of the descriptor.
    EXPECT_EQ(Read(ZSimTablet::IdxInfo, 6).size(), 4);
}

TEST_F(UsbDeviceTest, StateReadsAndToggles)
{
    ZSimTablet::sState s;
    s.batteryValue = 50;
    s.batteryScale = 100;
    s.keyGroup = 3;
    s.touch = false;
    s.multimedia = true;
    m_tablet->SetState(s);
    const QByteArray battery = Read(ZSimTablet::IdxBattery);
    EXPECT_EQ(quint8(battery[0]), 50);
    EXPECT_EQ(quint8(battery[1]), 100);
    EXPECT_EQ(B0(ZSimTablet::IdxKeyGroup), 3);

    EXPECT_EQ(Byte(ZSimTablet::IdxTouchState, 2), 0);
    // The read itself does the toggling, so its answer is ignored; the state index can be read
    // without changing anything.
    Read(ZSimTablet::IdxTouchToggle);
    EXPECT_EQ(Byte(ZSimTablet::IdxTouchState, 2), 1);

    // One index both toggles and answers. It starts as true, so the first read gives 0 and the
    // second gives 1.
    EXPECT_EQ(Byte(ZSimTablet::IdxMultimedia, 2), 0) << "answers the state after the toggle";
    EXPECT_EQ(Byte(ZSimTablet::IdxMultimedia, 2), 1);

    Read(ZSimTablet::IdxWheelOff);
    EXPECT_FALSE(m_tablet->State().wheel);
    Read(ZSimTablet::IdxWheelOnAlt);
    EXPECT_TRUE(m_tablet->State().wheel);
    Read(ZSimTablet::IdxClose);
    EXPECT_EQ(m_tablet->State().closeCount, 1);
}

TEST_F(UsbDeviceTest, BrightnessAndSleepStepWithinTheirLevels)
{
    // Each row walks from a start level to an end of its range and one step past it. Brightness
    // level 3 goes up to code 8, then to 16; the third step answers 0 and the code stays at 16.
    struct Case {
        const char* what;
        int up, down, stateIdx;
        bool brightness;
        int start;
        QVector<int> steps;          // +1 up, -1 down
        QVector<int> codes;          // state code read after each step
        QVector<int> answers;        // b0 of each step: 1 moved, 0 at the end
    } cases[] = {
        {"brightness up to the top", 195, 196, 197, true, 3, {1, 1, 1}, {8, 16, 16}, {1, 1, 0}},
        {"brightness down to the bottom", 195, 196, 197, true, 2, {-1, -1}, {1, 1}, {1, 0}},
        {"sleep down to 15", 198, 199, 200, false, 1, {-1, -1}, {15, 15}, {1, 0}},
        {"sleep up to 120", 198, 199, 200, false, 2, {1, 1, 1}, {90, 120, 120}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZSimTablet::sState s;
        if (c.brightness)
            s.brightnessLevel = c.start;
        else
            s.sleepLevel = c.start;
        m_tablet->SetState(s);
        for (int i = 0; i < c.steps.size(); ++i) {
            // The step comes first, then the separate state index shows where it led.
            EXPECT_EQ(B0(c.steps[i] > 0 ? c.up : c.down), c.answers[i]);
            EXPECT_EQ(B0(c.stateIdx), c.codes[i]);
        }
    }
}

TEST_F(UsbDeviceTest, FailuresMissingAnswersAndUnknownIndices)
{
    ZUsbDevice::emResult r = ZUsbDevice::Success;
    Read(150, 128, &r);
    EXPECT_EQ(r, ZUsbDevice::Stalled) << "an index outside the command set";
    m_tablet->SetFailing(ZSimTablet::IdxBattery, true);
    // An index that gives no answer looks the same to the caller as one that fails: both end as
    // Stalled.
    m_tablet->SetSilent(ZSimTablet::IdxKeyGroup, true);
    Read(ZSimTablet::IdxBattery, 128, &r);
    EXPECT_EQ(r, ZUsbDevice::Stalled);
    Read(ZSimTablet::IdxKeyGroup, 128, &r);
    EXPECT_EQ(r, ZUsbDevice::Stalled);
    EXPECT_FALSE(Read(ZSimTablet::IdxInfo).isEmpty()) << "other indices still answer";

    const QVector<sSimRequest> log = m_tablet->Requests();
    // Refused requests are logged too: entry 0 is the unknown index 150, then battery, key group
    // and information.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[1].index, ZSimTablet::IdxBattery);
    EXPECT_FALSE(log[1].answered);
    EXPECT_TRUE(log[3].answered);
}

TEST_F(UsbDeviceTest, UnplugDuringASlowRequest)
{
    // The tablet takes a second to answer; the device goes once the request
    // waits for the answer (this thread sleeps the tablet's delay).
    m_tablet->SetDelayMs(1000);
    auto dev = ZUsbDevice::Find(0x3866, kLoc);
    ASSERT_TRUE(dev);
    // Taken here because the unplugging thread would otherwise get its own id.
    const long requester = TestHelper::ThreadId();
    std::atomic<bool> requesting{false};
    // Not atomic: the other thread writes it and this one reads it only after the join.
    bool sawWait = false;
    std::thread unplugger([&] {
        // Both conditions are needed, since a sleep of this thread before the request would not
        // count.
        sawWait = TestHelper::WaitUntil([&] { return requesting && TestHelper::IsBlocked(requester, TestHelper::Wait::Sleep); });
        ZSimHub::Instance().Unplug(m_key);
    });
    // Covers an early way out. Setting the flag lets the other thread's wait go on, and the join
    // is needed because destroying a std::thread that is still joinable ends the program. After
    // the normal join it has nothing left to join.
    TestHelper::Finally join([&] {
        requesting = true;
        if (unplugger.joinable())
            unplugger.join();
    });
    QByteArray buf(128, '\0');
    sUsbDevRequest req;
    req.bmRequestType = 0x80;
    req.bRequest = ZUsbDevice::GetDescriptor;
    req.wValue = 0x0300 + ZSimTablet::IdxInfo;
    req.wIndex = 0x0409;
    req.wLength = 128;
    req.pData = buf.data();
    requesting = true;
    EXPECT_EQ(dev->DeviceRequest(req), ZUsbDevice::NoDevice);
    EXPECT_EQ(req.wLenDone, 0u);
    unplugger.join();
    EXPECT_TRUE(sawWait);
    // The object outlives the unplugging and keeps refusing requests.
    EXPECT_EQ(dev->DeviceRequest(req), ZUsbDevice::NoDevice);
}

TEST_F(UsbDeviceTest, SetReportRecordsAreLogged)
{
    auto dev = ZUsbDevice::Find(0, kLoc);
    ASSERT_TRUE(dev);
    QByteArray record(64, '\0');
    record[0] = 0x18;
    record[1] = 0x01;
    record[4] = 2;
    sUsbDevRequest req;
    // Marks a class request from host to device for an interface, whose number is in wIndex.
    req.bmRequestType = 0x21;
    req.bRequest = ZUsbDevice::SetReport;
    req.wValue = 0x0316;
    req.wIndex = 1;
    req.wLength = 64;
    req.pData = record.data();
    ASSERT_EQ(dev->DeviceRequest(req), ZUsbDevice::Success);
    EXPECT_EQ(req.wLenDone, 64u);
    const QVector<sSimRequest> log = m_tablet->Requests();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].kind, sSimRequest::Record);
    EXPECT_EQ(log[0].data, record);

    req.bmRequestType = 0xC0;      // a vendor request the tablet does not know
    EXPECT_EQ(dev->DeviceRequest(req), ZUsbDevice::Stalled);
}
