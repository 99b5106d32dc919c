// Tablet transports: answer layouts, battery mapping, display records, and
// the USB and Bluetooth routes against simulated tablets.
#include "driver/transport/TabletProtocol.h"
#include "driver/transport/ZBleFinder.h"
#include "driver/transport/ZBltObj.h"
#include "driver/transport/ZDevDetector.h"
#include "driver/transport/ZTabletConnectObj.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZSimMainQueue.h"
#include "tests/driver/DriverHarness.h"
#include "tests/support/DebugCapture.h"

#include <algorithm>
#include <atomic>
#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

using namespace TabletProtocol;


namespace {

// Tests the tablet transport in two parts. The TabletAnswers tests pass fixed bytes to the parsers
// and record builders, with Utf16 giving the expected text bytes. The rest plug simulated tablets
// into the process-wide ZSimHub, call the driver's detector and connection objects, and compare
// the results with the tablet's own state and its log of requests. SimTablets resets the hub and
// the static timings around each test, and SimBle adds a running scan whose callbacks fill two
// global lists. Reports and Bluetooth events arrive through callbacks, so tests wait for them
// before they check.
QByteArray Utf16(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        // Low byte first: 'A' becomes 41 00. A character outside the basic plane is two QChars and
        // so gives four bytes.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}


} // namespace

TEST(TabletAnswers, UsbIdentity)
{
    // In the rows with text the customer code lies in characters 0 to 5, the RD code in 7 to 10
    // and the version from 12 on. Spaces around a field are dropped, and a zero ends it: "V6",
    // zero, "3" gives "V6". An answer that stops early leaves the later fields empty.
    const struct {
        QString text;
        const char* customer;
        const char* rd;
        const char* version;
    } cases[] = {
        {"CUS31A V633 1.0.00", "CUS31A", "V633", "1.0.00"},
        {" cus31 v633 2.1   ", "cus31", "v633", "2.1"},
        {QString("CUS31") + QChar(0) + " V6" + QChar(0) + "3 1.0", "CUS31", "V6", "1.0"},
        {"CUS31  V6", "CUS31", "V6", ""},   // short answer
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        sTabletBaiseInfo info;
        ParseIdentity_USB(Utf16(c.text), info);
        EXPECT_EQ(info.strCustomerCode, c.customer) << c.text.toStdString();
        EXPECT_EQ(info.strRDCode, c.rd) << c.text.toStdString();
        // Both RD code members receive the same text.
        EXPECT_EQ(info.strRDCode2, c.rd);
        EXPECT_EQ(info.strVersion, c.version) << c.text.toStdString();
    }
}

TEST(TabletAnswers, Information)
{
    // Numbers are stored low byte first, and the two sizes take three bytes each. 70 C6 00 is
    // 0x00C670 = 50800, and 06 7C 01 is 0x017C06 = 97286, which two bytes could not hold. FF 3F is
    // 16383 and 34 12 is 0x1234; the last six are single bytes.
    const QByteArray full("\x70\xC6\x00\x06\x7C\x01\xFF\x3F\x34\x12\x01\x02\x03\x04\x05\x06", 16);
    sTabletBaiseInfo info;
    ParseInfo(full, info);
    EXPECT_EQ(info.nMaxX, 50800);
    EXPECT_EQ(info.nMaxY, 97286);
    EXPECT_EQ(info.nMaxP, 16383);
    EXPECT_EQ(info.nParamWord, 0x1234);
    EXPECT_EQ(info.nParam3, 3);
    EXPECT_EQ(info.nFlag3, 6);
    sTabletBaiseInfo shortInfo;
    // Four bytes hold the whole X size and only the lowest byte of Y, 06. Missing bytes count as
    // zero, so Y is 6 and the pressure 0.
    ParseInfo(full.left(4), shortInfo);
    EXPECT_EQ(shortInfo.nMaxX, 50800);
    EXPECT_EQ(shortInfo.nMaxY, 6);
    EXPECT_EQ(shortInfo.nMaxP, 0);

    // Bluetooth: the same after a two-byte header, and length checks.
    sTabletBaiseInfo ble;
    EXPECT_TRUE(ParseInfo_Ble(QByteArray("\xCD\xB4", 2) + full, ble));
    EXPECT_EQ(ble.nMaxP, 16383);
    // One byte short of 2 + 16 is refused here, whereas ParseInfo above takes a short answer and
    // fills what it can.
    EXPECT_FALSE(ParseInfo_Ble(QByteArray("\xCD\xB4", 2) + full.left(15), ble));
}

TEST(TabletAnswers, BluetoothIdentity)
{
    // Two header bytes, 17 characters (6 + 1 + 4 + 1 + 5 with the separators) and a closing zero
    // make 20 bytes. The cut to 18 below loses the last character of the version and is refused.
    const QByteArray answer = QByteArray("\xCD\xB5", 2) + QByteArray("CUS31 _V633_1.0.0", 17) + QByteArray(1, '\0');
    sTabletBaiseInfo info;
    ASSERT_TRUE(ParseIdentity_Ble(answer, info));
    EXPECT_EQ(info.strCustomerCode, "CUS31 ");   // not trimmed
    EXPECT_EQ(info.strRDCode, "V633");
    EXPECT_EQ(info.strVersion, "1.0.0");
    EXPECT_FALSE(ParseIdentity_Ble(answer.left(18), info));
}

TEST(TabletAnswers, BatteryLevels)
{
    // With scale 100 the value is rounded up to the next step of 20: 20 stays 20, 21 becomes 40
    // and 50 becomes 60. Zero, and a value above its scale such as 101 of 100, give 20. With scale
    // 0 the value itself selects the level: 2 and 3 give 40, 5 and 15 give 60, 17 and 127 give 80
    // and 128 gives 100, while 4, 16 and 129 fall back to 20.
    const struct {
        int value, scale, level;
    } cases[] = {
        {0, 100, 20}, {20, 100, 20}, {21, 100, 40}, {50, 100, 60}, {80, 100, 80}, {100, 100, 100},
        {101, 100, 20}, {1, 0, 20}, {2, 0, 40}, {3, 0, 40}, {4, 0, 20}, {5, 0, 60}, {15, 0, 60},
        {16, 0, 20}, {17, 0, 80}, {127, 0, 80}, {128, 0, 100}, {129, 0, 20}, {0, 0, 20}, {255, 7, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatteryLevel(c.value, c.scale), c.level) << c.value << "/" << c.scale;
}

TEST(TabletAnswers, KeyPadDisplayRecords)
{
    // Forty characters need 80 bytes, but a 64-byte record has 58 left after its six header bytes.
    // The name is cut to 29 characters, and the header's last byte, 0x3A, is that length of 58.
    // Group 2 appears in the header as 3.
    const QByteArray g = R79_GroupNameRecord(2, QString(40, 'A'));
    ASSERT_EQ(g.size(), 64);
    EXPECT_EQ(g.left(6), QByteArray("\x18\x01\x05\x03\x03\x3A", 6));
    EXPECT_EQ(g.mid(6, 58), Utf16(QString(29, 'A')));

    // This header has eight bytes. The arguments 0 and 4 appear in it as 1 and 5, and its last
    // byte is the text's length in bytes: two characters of two bytes each make 4. The unused 52
    // bytes must be zero.
    const QByteArray k = R79_KeyNameRecord(0, 4, QString::fromUtf8("画笔"));
    ASSERT_EQ(k.size(), 64);
    EXPECT_EQ(k.left(8), QByteArray("\x18\x02\x05\x03\x01\x00\x05\x04", 8));
    EXPECT_EQ(k.mid(8, 4), Utf16(QString::fromUtf8("画笔")));
    EXPECT_EQ(k.mid(12), QByteArray(52, '\0'));

    // A character outside the basic plane at the cut is left out whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x96\x8C");   // two UTF-16 units
    // After the header 56 bytes are left, which is 28 UTF-16 units. 27 letters and the two-unit
    // character make 29, so just half of the character would fit. The length is then 27 * 2 = 54,
    // and the two free bytes stay zero.
    const QByteArray cut = R79_KeyNameRecord(0, 0, QString(27, 'x') + emoji);
    EXPECT_EQ(quint8(cut[7]), 54);
    EXPECT_EQ(cut.mid(8 + 54, 2), QByteArray(2, '\0'));
    // 26 letters and two units are exactly 28, so the character is kept and the length is 56.
    const QByteArray fits = R79_KeyNameRecord(0, 0, QString(26, 'x') + emoji);
    EXPECT_EQ(quint8(fits[7]), 56);
}

// The hub, the scan and both timings are shared by the whole process. They are set up and put back
// around each test, so that a tablet or a short timeout does not reach the next one.
class SimTablets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZSimHub::Instance().Reset();
        // Requests to a silent tablet have to run out of time in some tests; 300 ms keeps those
        // short.
        ZBltObj::SetAnswerTimeout(300);
        ZTabletConnectObj::SetBleStepPause(0);
    }
    void TearDown() override
    {
        // The manager is let go while the hub still has its devices, and the scan is stopped
        // before the hub is emptied. Drain comes after that, so that callbacks still queued are
        // dealt with here and not during the next test.
        m_manager.reset();
        Ble_StopDevScan();
        ZSimHub::Instance().Reset();
        ZSimMainQueue::Drain();
        ZBltObj::SetAnswerTimeout(ZBltObj::kAnswerTimeoutMs);
        ZTabletConnectObj::SetBleStepPause(100);
    }
    sDevItem UsbItem(const QString& key)
    {
        sSimDevice d;
        // Non-fatal, because ASSERT cannot be used in a function that returns a value. An unknown
        // key yields the item of a default sSimDevice.
        EXPECT_TRUE(ZSimHub::Instance().Find(key, d));
        sDevItem item;
        item.nLocationID = d.location;
        item.bUSB = true;
        return item;
    }
    // The same with its HID device, as a manager of the test finds it.
    sDevItem HidItem(const QString& key)
    {
        // The manager is kept in a member so that it outlives the returned item, whose HID device
        // came from it. A second call replaces it. The item takes the first device of the vendor,
        // so the tablet meant should be the only one of that vendor plugged in.
        m_manager = ZDevDetector::CreateIOHIDManagerRef(ZDevDetector::kVendorID);
        EXPECT_TRUE(m_manager->Open());
        sDevItem item = UsbItem(key);
        item.hDevice = m_manager->Devices().value(0);
        return item;
    }
    // Commands the tablet received since the last call.
    QVector<int> Commands(const QString& key)
    {
        // Display records are left out of the result, but clearing drops them too. Tests also call
        // this without using the result, to empty the log before the step they measure.
        QVector<int> out;
        auto tablet = ZSimHub::Instance().Tablet(key);
        for (const sSimRequest& r : tablet->Requests())
            if (r.kind == sSimRequest::Command)
                out << r.index;
        tablet->ClearRequests();
        return out;
    }

    std::unique_ptr<ZHidManager> m_manager;
};

TEST_F(SimTablets, UsbIdentificationAndCommands)
{
    sSimTabletSpec spec;
    // Differs from the 50800 of a default tablet, so the size read below must have come from this
    // tablet.
    spec.maxX = 40000;
    const QString key = ZSimHub::Instance().PlugUsb(spec);
    auto manager = ZDevDetector::CreateIOHIDManagerRef(ZDevDetector::kVendorID);
    ASSERT_TRUE(manager->Open());
    const QVector<HidDeviceRef> devs = manager->Devices();
    ASSERT_EQ(devs.size(), 1);
    sTabletBaiseInfo info;
    ASSERT_TRUE(ZDevDetector::GetRDCode_HID(devs[0], info));
    ASSERT_TRUE(ZDevDetector::GetTabletInfo_HID(devs[0], info));
    EXPECT_EQ(info.strCustomerCode, "CUS31");
    EXPECT_EQ(info.strRDCode, "V633");
    EXPECT_EQ(info.nMaxX, 40000);
    EXPECT_EQ(info.nMaxP, 16383);

    // A tablet that does not answer, and a location without a device.
    ZSimHub::Instance().Tablet(key)->SetFailing(181, true);
    EXPECT_FALSE(ZDevDetector::GetRDCode_HID(devs[0], info));
    QByteArray payload;
    EXPECT_FALSE(ZDevDetector::USB_GetString(0, 181, payload));

    // The item carries a location and no HID device, which is enough for the queries below.
    ZTabletConnectObj conn(UsbItem(key));
    auto state = ZSimHub::Instance().Tablet(key)->State();
    // Half of the default scale, which BatteryLevel rounds up to 60.
    state.batteryValue = 50;
    state.keyGroup = 2;
    ZSimHub::Instance().Tablet(key)->SetState(state);
    EXPECT_EQ(conn.QueryBattery(), 60);
    EXPECT_EQ(conn.QueryCurKeyGroupIndex(), 2);
    Commands(key);
    ZSimHub::Instance().Unplug(key);
    EXPECT_EQ(conn.QueryBattery(), 0);    // no answer: unknown, not a level
    // Group 0 is a real group, so an unknown one needs a value of its own.
    EXPECT_EQ(conn.QueryCurKeyGroupIndex(), -1);
}

TEST_F(SimTablets, BrightnessAndSleepStepping)
{
    const QString key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    auto tablet = ZSimHub::Instance().Tablet(key);
    ZTabletConnectObj conn(UsbItem(key));
    // Changes two levels, keeps the rest of the state and empties the log, so that Commands
    // afterwards lists just what the tested call sent.
    auto setState = [&](int bright, int sleep) {
        auto s = tablet->State();
        s.brightnessLevel = bright;
        s.sleepLevel = sleep;
        tablet->SetState(s);
        tablet->ClearRequests();
    };
    // 197 reads the level, 195 raises it and 196 lowers it. The level is read first and again
    // after each step: from 3 to 5 that is read, up, read, up, read. Requests outside 1 to 5 end
    // at the nearer limit, as 9 does at 5 and 0 at 1.
    const struct {
        int from, request, to;
        QVector<int> commands;
    } bright[] = {
        {3, 3, 3, {197}},
        {3, 5, 5, {197, 195, 197, 195, 197}},
        {3, 9, 5, {197, 195, 197, 195, 197}},
        {3, 1, 1, {197, 196, 197, 196, 197}},
        {2, 0, 1, {197, 196, 197}},
    };
    for (const auto& c : bright) {
        setState(c.from, 2);
        conn.SetBrightness(c.request);
        EXPECT_EQ(tablet->State().brightnessLevel, c.to) << c.from << "->" << c.request;
        EXPECT_EQ(Commands(key), c.commands) << c.from << "->" << c.request;
    }
    // Sleep levels index the codes 15, 30, 60, 90, 120.
    const struct {
        int from, request, to;
        QVector<int> commands;
    } sleep[] = {
        {1, 2, 1, {200}},                      // already 30
        {1, 4, 3, {200, 198, 200, 198, 200}},  // up to 90
        {1, 5, 3, {200, 198, 200, 198, 200}},  // 5 behaves as 4
        {4, 4, 3, {200, 199, 200}},            // 120 steps down once
        {3, 1, 0, {200, 199, 200, 199, 200, 199, 200}},  // 90 down to 15
    };
    for (const auto& c : sleep) {
        setState(3, c.from);
        conn.SetDormantTime(c.request);
        EXPECT_EQ(tablet->State().sleepLevel, c.to) << c.from << "->" << c.request;
        EXPECT_EQ(Commands(key), c.commands) << c.from << "->" << c.request;
    }
}

TEST_F(SimTablets, OneStepOfBrightnessOrSleepTimeSaysWhetherTheDeviceStepped)
{
    const QString key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    auto tablet = ZSimHub::Instance().Tablet(key);
    ZTabletConnectObj conn(UsbItem(key));
    using Step = bool (ZTabletConnectObj::*)();
    // Brightness levels 1..5; sleep levels index the codes 15 .. 120.
    const struct {
        const char* what;
        // A pointer to the member function lets one loop drive all four steps.
        Step step;
        int bright, sleep;     // before
        bool stepped;
        int command;
        int brightAfter, sleepAfter;
    } cases[] = {
        {"brightness up", &ZTabletConnectObj::Brightness_Up, 3, 2, true, 195, 4, 2},
        {"brightness up at the top", &ZTabletConnectObj::Brightness_Up, 5, 2, false, 195, 5, 2},
        {"brightness down", &ZTabletConnectObj::Brightness_Down, 2, 2, true, 196, 1, 2},
        {"brightness down at the bottom", &ZTabletConnectObj::Brightness_Down, 1, 2, false, 196, 1, 2},
        {"sleep time up", &ZTabletConnectObj::DormantTime_Up, 3, 1, true, 198, 3, 2},
        {"sleep time up at the top", &ZTabletConnectObj::DormantTime_Up, 3, 4, false, 198, 3, 4},
        {"sleep time down", &ZTabletConnectObj::DormantTime_Down, 3, 3, true, 199, 3, 2},
        {"sleep time down at the bottom", &ZTabletConnectObj::DormantTime_Down, 3, 0, false, 199, 3, 0},
    };
    for (const auto& c : cases) {
        auto state = tablet->State();
        state.brightnessLevel = c.bright;
        state.sleepLevel = c.sleep;
        tablet->SetState(state);
        tablet->ClearRequests();
        // A single step sends just its own command and no reading of the level, unlike
        // SetBrightness. At a limit the command is still sent, so the false must come from the
        // tablet's answer to it.
        EXPECT_EQ((conn.*c.step)(), c.stepped) << c.what;
        EXPECT_EQ(Commands(key), QVector<int>{c.command}) << c.what;
        // Both levels are compared in each row, so a step that moved the other setting would show.
        EXPECT_EQ(tablet->State().brightnessLevel, c.brightAfter) << c.what;
        EXPECT_EQ(tablet->State().sleepLevel, c.sleepAfter) << c.what;
    }
    // A device that does not answer has not stepped.
    tablet->SetFailing(195, true);
    // The last row left the brightness at 3, where a step up is possible, so the false is due to
    // the missing answer and not to the limit. The same holds for the step down after the unplug.
    EXPECT_FALSE(conn.Brightness_Up());
    ZSimHub::Instance().Unplug(key);
    EXPECT_FALSE(conn.Brightness_Down());
}

TEST_F(SimTablets, UsbCommandsByLocationAndTheVendorsHidDevices)
{
    sSimTabletSpec spec;
    // One tablet with two HID devices, next to a tablet of another vendor, lets the counts below
    // tell devices from tablets.
    spec.hidInterfaces = 2;
    spec.maxX = 40000;
    const QString key = ZSimHub::Instance().PlugUsb(spec);
    sSimTabletSpec other;
    other.vendorId = 0x1234;
    ZSimHub::Instance().PlugUsb(other);
    const quint32 location = UsbItem(key).nLocationID;

    sTabletBaiseInfo info;
    EXPECT_TRUE(ZDevDetector::USB_GetRDCode(location, info));
    EXPECT_EQ(info.strCustomerCode, "CUS31");
    EXPECT_EQ(info.strRDCode, "V633");
    EXPECT_TRUE(ZDevDetector::USB_GetTabletInfo(location, info, ZDevDetector::kVendorID));
    EXPECT_EQ(info.nMaxX, 40000);
    EXPECT_FALSE(ZDevDetector::USB_GetTabletInfo(location, info, 0x1234));   // not that vendor's
    EXPECT_TRUE(ZDevDetector::USB_Close(location));
    // The call with the wrong vendor came before this check and left no entry, so it was turned
    // down without asking the tablet. The inner parentheses keep the macro from splitting the list
    // at its commas.
    EXPECT_EQ(Commands(key), (QVector<int>{181, 180, 185}));
    EXPECT_EQ(ZSimHub::Instance().Tablet(key)->State().closeCount, 1);
    // No device at location 0, or one that does not answer.
    EXPECT_FALSE(ZDevDetector::USB_GetRDCode(0, info));
    EXPECT_FALSE(ZDevDetector::USB_Close(0));
    ZSimHub::Instance().Tablet(key)->SetFailing(185, true);
    EXPECT_FALSE(ZDevDetector::USB_Close(location));

    // Every HID device of the vendor, whatever its usage.
    EXPECT_EQ(ZDevDetector::GetInterfacePath_HID(ZDevDetector::kVendorID).size(), 2);
    EXPECT_EQ(ZDevDetector::GetInterfacePath_HID(0x1234).size(), 1);
    EXPECT_TRUE(ZDevDetector::GetInterfacePath_HID(0x4321).isEmpty());
    ZSimHub::Instance().Unplug(key);
    EXPECT_TRUE(ZDevDetector::GetInterfacePath_HID(ZDevDetector::kVendorID).isEmpty());
}

TEST_F(SimTablets, TheUsbHalvesOfConnectAndCloseStartAndStopTheReports)
{
    const QString key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    ZTabletConnectObj conn(HidItem(key));
    // Starts the reports without marking the connection as connected; the close half below stops
    // them the same way, and neither sends the tablet a command.
    ASSERT_TRUE(conn.Connect_HID());
    EXPECT_FALSE(conn.IsConnect());   // not marked connected
    ASSERT_TRUE(ZSimHub::Instance().SendReport(key, QByteArray(14, '\x08')));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return conn.QueuedReports() == 1; }));
    conn.CloseHID();
    ASSERT_TRUE(ZSimHub::Instance().SendReport(key, QByteArray(14, '\x08')));
    // Without this wait the next check could pass simply because the second report had not been
    // handled yet. The count of 1 is the first report, which was never read and which closing did
    // not discard.
    ASSERT_TRUE(TestHelper::WaitPosted());   // the report's callback has had its turn
    EXPECT_EQ(conn.QueuedReports(), 1);
    EXPECT_TRUE(Commands(key).isEmpty());
    ZSimHub::Instance().Unplug(key);
    EXPECT_FALSE(conn.Connect_HID());
}

TEST_F(SimTablets, UsbReportsAndDisplayRecords)
{
    const QString key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    ZTabletConnectObj conn(HidItem(key));
    ASSERT_TRUE(conn.Connect());
    // The 20 bytes come out cut to kReportSize, while the 3-byte report after it is queued at its
    // own length.
    ASSERT_TRUE(ZSimHub::Instance().SendReport(key, QByteArray(20, '\x08')));   // longer than a report
    ASSERT_TRUE(ZSimHub::Instance().SendReport(key, QByteArray(3, '\x08')));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return conn.QueuedReports() == 2; }));
    quint8 buf[64];
    int length = 0;
    ASSERT_TRUE(conn.ReadData(buf, sizeof(buf), length));
    EXPECT_EQ(length, kReportSize);
    // A buffer of 2 gets the first two of three bytes. The rest is gone with that read: the next
    // ReadData finds nothing and returns false.
    ASSERT_TRUE(conn.ReadData(buf, 2, length));
    EXPECT_EQ(length, 2);
    EXPECT_FALSE(conn.ReadData(buf, sizeof(buf), length));

    EXPECT_TRUE(conn.R79_SetGroupName(0, "Paint"));
    // Read from the raw log because Commands leaves out requests of the kind Record.
    const QVector<sSimRequest> reqs = ZSimHub::Instance().Tablet(key)->Requests();
    ASSERT_FALSE(reqs.isEmpty());
    EXPECT_EQ(reqs.last().kind, sSimRequest::Record);
    EXPECT_EQ(reqs.last().data, R79_GroupNameRecord(0, "Paint"));

    conn.DisConnect();
    ASSERT_TRUE(ZSimHub::Instance().SendReport(key, QByteArray(14, '\x08')));
    ASSERT_TRUE(TestHelper::WaitPosted());   // the report's callback has had its turn
    EXPECT_EQ(conn.QueuedReports(), 0);
}

// The diagnostic prints a feature report of the tablet's HID device: its
// id, then its bytes after the id up to the first zero.
TEST_F(SimTablets, TheFeatureReportDiagnosticPrintsTheTabletsAnswer)
{
    // "Pd" is the battery answer shown as characters: 80 is 'P' and 100 is 'd'. An answer that
    // begins with zero still prints its prefix, unlike a failed read, which prints nothing. The id
    // 256 + 181 would become 181 if it were cut to one byte; the empty `asked` shows that it is
    // refused before the tablet is asked.
    const struct {
        const char* what;
        const char* customer;
        int id;
        bool failing;
        const char* line;   // empty: nothing read, nothing printed
        QVector<int> asked;
    } cases[] = {
        {"identity: the customer code up to its zero", "CUS31", 181, false, "String Descriptor 181: CUS31", {181}},
        {"identity: a customer code of the field's width", "CUS317", 181, false, "String Descriptor 181: CUS317", {181}},
        {"battery: value 80 and scale 100 as they are", "CUS31", 189, false, "String Descriptor 189: Pd", {189}},
        {"key group 0: nothing before the zero", "CUS31", 212, false, "String Descriptor 212: ", {212}},
        {"a report the tablet does not give", "CUS31", 99, false, "", {99}},
        {"a tablet that does not answer", "CUS31", 181, true, "", {181}},
        {"no report id 0", "CUS31", 0, false, "", {}},
        {"nor one above 255", "CUS31", 256 + 181, false, "", {}},
    };
    for (const auto& c : cases) {
        sSimTabletSpec spec;
        spec.customer = c.customer;
        const QString key = ZSimHub::Instance().PlugUsb(spec);
        auto tablet = ZSimHub::Instance().Tablet(key);
        tablet->SetFailing(c.id, c.failing);
        auto state = tablet->State();
        state.batteryValue = 80;
        state.batteryScale = 100;
        tablet->SetState(state);
        ZTabletConnectObj conn(HidItem(key));
        // Created right before the call, so that it holds the lines of this row alone.
        DebugCapture debug;
        EXPECT_EQ(conn.PrintFeatureReport(c.id), c.line) << c.what;
        // The text returned and the line printed must be the same, and an empty text must not
        // print an empty line.
        EXPECT_EQ(debug.Lines(), *c.line ? QStringList{c.line} : QStringList()) << c.what;
        EXPECT_EQ(Commands(key), c.asked) << c.what;
        ZSimHub::Instance().Unplug(key);
        // `conn` still holds the HID device from before the unplug, and the read has to fail all
        // the same.
        EXPECT_EQ(conn.PrintFeatureReport(c.id), "") << c.what << ", unplugged";
        m_manager.reset();
    }
    // A Bluetooth tablet has no HID device to ask.
    sDevItem ble;
    ble.strBleUUID = QStringLiteral("AA-09");
    ZTabletConnectObj conn(ble);
    EXPECT_EQ(conn.PrintFeatureReport(181), "");
}

namespace {
// Global because the scan takes plain function pointers, which cannot capture the fixture. SetUp
// empties both lists before each scan.
QStringList g_connected;
QStringList g_gone;
void OnBleUp(const QString& id, void*) { g_connected << id; }
void OnBleDown(const QString& id, void*) { g_gone << id; }
} // namespace

class SimBle : public SimTablets {
protected:
    void SetUp() override
    {
        SimTablets::SetUp();
        // The lists must be emptied before the scan starts, or a name from an earlier test could
        // satisfy a wait.
        g_connected.clear();
        g_gone.clear();
        sBleNotify notify;
        notify.m_pHandleConnected = &OnBleUp;
        notify.m_pHandleDisConnected = &OnBleDown;
        Ble_StartDevScan(notify);
    }
    QString Plug(const QString& peripheral)
    {
        const QString key = ZSimHub::Instance().PlugBle(sSimTabletSpec(), peripheral);
        // Scans again so that the tablet just plugged is found, then waits for its callback. A
        // test that plugs more than once needs a new name each time: an old one is still in the
        // list and would end the wait at once.
        Ble_ReScan();
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return g_connected.contains(peripheral); }));
        return key;
    }
};

TEST_F(SimBle, IdentityAndInformationOverBluetooth)
{
    const QString key = Plug("AA-01");
    ZBltObj probe(false);
    ASSERT_TRUE(probe.ConnectBluetooth("AA-01"));
    sTabletBaiseInfo info;
    ASSERT_TRUE(probe.GetTabletInfoEx(info));
    ASSERT_TRUE(probe.GetTabletInfo(info));
    EXPECT_EQ(info.strCustomerCode, "CUS31");
    EXPECT_EQ(info.strRDCode, "V633");
    EXPECT_EQ(info.nMaxX, 50800);
    EXPECT_FALSE(ZBltObj(false).ConnectBluetooth("NOT-THERE"));

    // A probe closes without the close command; the tablet's own connection sends it.
    probe.CloseBLE();
    // Reading the log also empties it, so the close command found further down can only come from
    // `own`.
    EXPECT_TRUE(Commands(key).indexOf(185) < 0);
    ZBltObj own(true);
    ASSERT_TRUE(own.ConnectBluetooth("AA-01"));
    own.CloseBLE();
    EXPECT_TRUE(Commands(key).contains(185));
}

TEST_F(SimBle, ATimedOutRequestFailsEvenAfterAnEarlierAnswer)
{
    const QString key = Plug("AA-02");
    ZBltObj conn(true);
    ASSERT_TRUE(conn.ConnectBluetooth("AA-02"));
    unsigned char buf[64];
    int length = 0;
    ASSERT_TRUE(conn.RequestInfo(189, buf, sizeof(buf), length));
    // The second byte of an answer is the number of the request, as B4 (180) and B5 (181) in the
    // answers parsed above.
    EXPECT_EQ(buf[1], 189);
    ZSimHub::Instance().Tablet(key)->SetSilent(189, true);
    // The buffer still holds the earlier answer. The call must wait for a new one, give up after
    // the fixture's 300 ms and report a length of 0 rather than hand out the old bytes.
    EXPECT_FALSE(conn.RequestInfo(189, buf, sizeof(buf), length));
    EXPECT_EQ(length, 0);
    // From another thread too; this one runs the callbacks meanwhile.
    bool ok = true;
    std::atomic<bool> done{false};
    std::thread other([&] {
        // The other thread has `buf`, `length` and `ok` to itself until the join; this one looks
        // only at the atomic `done` before then.
        ok = conn.RequestInfo(189, buf, sizeof(buf), length);
        done = true;
    });
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return done.load(); }));
    other.join();
    EXPECT_FALSE(ok);
}

TEST_F(SimBle, UnplugDuringARequestEndsTheWait)
{
    const QString key = Plug("AA-03");
    ZBltObj conn(true);
    ASSERT_TRUE(conn.ConnectBluetooth("AA-03"));
    // Longer than the waits of this test, so that a request ended by its own timeout cannot pass
    // for one ended by the unplug. TearDown puts the normal value back.
    ZBltObj::SetAnswerTimeout(20000);
    ZSimHub::Instance().Tablet(key)->SetSilent(180, true);
    std::atomic<bool> done{false};
    bool ok = true;
    auto tablet = ZSimHub::Instance().Tablet(key);
    // Empties the log, so that a request 180 seen below is the asker's.
    tablet->ClearRequests();
    std::thread asker([&] {
        unsigned char buf[64];
        int length = 0;
        ok = conn.RequestInfo(180, buf, sizeof(buf), length);
        done = true;
    });
    // A failing ASSERT returns early, and destroying a std::thread that was not joined ends the
    // whole program. Declared after `asker`, this runs before the thread's destructor; joinable()
    // covers the normal path, where the join has already happened.
    TestHelper::Finally join([&] {
        if (asker.joinable())
            asker.join();
    });
    // The tablet has the request: the asker waits for its answer.
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        const QVector<sSimRequest> reqs = tablet->Requests();
        return std::any_of(reqs.begin(), reqs.end(), [](const sSimRequest& r) { return r.index == 180; });
    }));
    ZSimHub::Instance().Unplug(key);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return g_gone.contains("AA-03"); }));
    // The fixture's callback only notes the name, so the test itself tells the connection that its
    // tablet is gone. This must come after the asker has begun to wait, or the end of a running
    // wait would not be tested.
    conn.OnDisconnected();
    // Half the answer's time: only the unplug can have ended the wait so soon.
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return done.load(); }));
    asker.join();
    EXPECT_FALSE(ok);
}

TEST_F(SimBle, TheBluetoothHalvesOfCloseSendTheCloseCommandOrNot)
{
    // The close of a connection, and whether the tablet got the close command.
    const struct {
        const char* what;
        void (ZTabletConnectObj::*close)();
        bool closeCommand;
    } cases[] = {
        {"closed", &ZTabletConnectObj::CloseBle, true},
        {"gone", &ZTabletConnectObj::OnBleDisconnected, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Gives AA-10 and AA-11, because Plug needs a new name each time.
        const QString peripheral = QStringLiteral("AA-1%1").arg(n++);
        const QString key = Plug(peripheral);
        sDevItem item;
        item.strBleUUID = peripheral;
        ZTabletConnectObj conn(item);
        ASSERT_TRUE(conn.Connect()) << c.what;
        EXPECT_EQ(conn.QueryBattery(), 80) << c.what;
        // Empties the log of what connecting and the battery query sent, so that the next reading
        // shows just the close.
        Commands(key);
        (conn.*c.close)();
        EXPECT_EQ(Commands(key).contains(185), c.closeCommand) << c.what;
        EXPECT_EQ(conn.QueryBattery(), 0) << c.what;   // no longer asked
        // The reading two lines up emptied the log, so this one would show a request sent by the
        // battery query alone.
        EXPECT_TRUE(Commands(key).isEmpty()) << c.what;
    }
}

TEST_F(SimBle, PenPacketsBecomeReports)
{
    const QString key = Plug("AA-04");
    sDevItem item;
    item.strBleUUID = "AA-04";
    ZTabletConnectObj conn(item);
    ASSERT_TRUE(conn.Connect());
    QByteArray report = ZSimTablet::PenReport(0x81, 1000, 2000, 512);
    // Differs from the good report in its second byte only, so that byte decides the different
    // outcome.
    QByteArray dropped = report;
    dropped[1] = char(0xD1);
    ASSERT_TRUE(ZSimHub::Instance().SendReport(key, dropped));
    ASSERT_TRUE(ZSimHub::Instance().SendReport(key, report));
    quint8 buf[64];
    int length = -1;
    // A dropped packet still takes its turn in the queue: ReadData returns true for it with a
    // length of 0. The -1 set before shows that the call wrote the length.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return conn.ReadData(buf, sizeof(buf), length); }));
    EXPECT_EQ(length, 0);   // the 0xD1 packet
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return conn.ReadData(buf, sizeof(buf), length); }));
    ASSERT_EQ(length, kBleReportSize);
    EXPECT_EQ(buf[0], 8);
    // Byte 0 is checked on its own as 8; the other 11 bytes are those of the packet, which makes a
    // report of 12.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf) + 1, 11), report.mid(1, 11));

    // A probe that lets go after the tablet attached leaves the tablet's handlers.
    ZBltObj probe(false);
    ASSERT_TRUE(probe.ConnectBluetooth("AA-04"));
    // Connecting again makes the tablet's connection the last to attach, after the probe. The
    // probe's close must then leave those handlers in place, which the report sent next proves by
    // arriving.
    ASSERT_TRUE(conn.Connect());
    probe.CloseBLE();
    ASSERT_TRUE(ZSimHub::Instance().SendReport(key, report));
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return conn.ReadData(buf, sizeof(buf), length) && length == 12; }));

    // Brightness over Bluetooth.
    conn.SetBrightness(5);
    EXPECT_EQ(ZSimHub::Instance().Tablet(key)->State().brightnessLevel, 5);
    // Shows that requests are still answered after the probe's close and the brightness steps.
    EXPECT_EQ(conn.QueryBattery(), 80);
}
