// The device manager in process, with simulated tablets: a command that
// waits for a device holds nothing the main thread needs, Bluetooth
// peripherals are identified without re-entering the main thread, and a
// process that ends while its tablets stream ends their threads first.
#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "common/text/ZStrCoding.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/dev/ZDevMng.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"
#include "driver/transport/ZBleFinder.h"
#include "driver/translate/ITabletEvent.h"
#include "driver/transport/ZBltObj.h"
#include "driver/transport/ZDevDetector.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWindows.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZSimMainQueue.h"
#include "platform/sim/ZSimTablet.h"
#include "tests/driver/DriverHarness.h"
#include "tests/driver/TabletFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace Drv;
using TestHelper::WaitUntil;

namespace {

// Counts the Bluetooth departures the finder reports on the bus.
class DepartureSpy : public ICmdMsgHandler {
public:
    void OnCmd(QString name, sCmdParam&) override
    {
        if (name == QLatin1String("BleDisConnected"))
            ++departures;
    }
    std::atomic<int> departures{0};
};

class DevMngTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        DriverTest::StartTabletWorld(m_dir.path() + "/EKeySetting.dt");
        Json::Value cfg(Json::objectValue);
        cfg["CustomerCode"].append("CUS31");
        AppConfig::Init(cfg);
        ZTabletLink::SetReconnectPause(20);
        m_mng = std::make_unique<ZDevMng>();
        m_mng->Init();
    }
    void TearDown() override
    {
        m_mng.reset();
        Ble_StopDevScan();
        ZBltObj::SetAnswerTimeout(ZBltObj::kAnswerTimeoutMs);
        ZTabletLink::SetReconnectPause(1000);
        AppConfig::Clear();
        Platform::Displays::ClearSimulated();
        ZSimHub::Instance().Reset();
        ZSimMainQueue::Drain();
    }
    bool Listed(const QString& id)
    {
        std::vector<sDevType_UUID> list;
        m_mng->GetTabletNum(list);
        for (const sDevType_UUID& d : list)
            if (d.strUUID == id)
                return true;
        return false;
    }
    int Count()
    {
        std::vector<sDevType_UUID> list;
        m_mng->GetTabletNum(list);
        return int(list.size());
    }
    // Commands `index` the simulated device `key` has received.
    static int Requests(const QString& key, int index)
    {
        int n = 0;
        if (auto tablet = ZSimHub::Instance().Tablet(key))
            for (const sSimRequest& r : tablet->Requests())
                n += r.kind == sSimRequest::Command && r.index == index;
        return n;
    }
    // True once a battery query, made off the main thread as the mailbox
    // thread makes it, answers `level`; the main thread serves meanwhile.
    bool BatteryBecomes(const QString& id, int level)
    {
        std::atomic<bool> done{false};
        bool answered = false;
        std::thread asker([&] {
            answered = WaitUntil([&] { return m_mng->QueryBattery(id) == level; });
            done = true;
        });
        TestHelper::WaitUntil([&] { return done.load(); }, 2 * TestHelper::kWaitMs);
        asker.join();
        return answered;
    }
    // Serves the main thread for `ms`: lets a time-out pass. The clock is
    // what the caller tests; no other thread is waited for.
    static void ServeFor(int ms) { TestHelper::WaitUntil([] { return false; }, ms); }

    QTemporaryDir m_dir;
    std::unique_ptr<ZDevMng> m_mng;
};

} // namespace

TEST_F(DevMngTest, TabletsOfALocationOrAPeripheralTheirOptionsAndTheirRemovals)
{
    ASSERT_TRUE(IDevCfg::LoadFromMemory(R"({"CUS31_V633": {"isTouchMonitor": true, "bMultimedia": true}})"));
    TestHelper::Finally unload([] { IDevCfg::LoadFromMemory(QByteArray()); });
    const QString usb = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    const QString ble = ZSimHub::Instance().PlugBle(sSimTabletSpec(), "DD-10");
    Ble_ReScan();
    sSimDevice device;
    ASSERT_TRUE(ZSimHub::Instance().Find(usb, device));
    const quint32 location = device.location;
    const QString usbId = ZDevMng::MakeDevUUID_HID("V633", location);
    const QString bleId = "V633_Ble:DD-10";
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return Listed(usbId) && Listed(bleId); }));

    // Found by location (USB tablets only) or by peripheral.
    const struct {
        ZDevMng::TabletPtr found;
        const char* item;   // the tablet's location or peripheral, "" for none
    } finds[] = {
        {m_mng->FindTabletObjWithHIDLocationID(location), "usb"},
        {m_mng->FindTabletObjWithHIDLocationID(location + 1), ""},
        {m_mng->FindTabletObjWithHIDLocationID(0), ""},   // the Bluetooth tablet's location
        {m_mng->FindTabletObjWithBleUUID("DD-10"), "DD-10"},
        {m_mng->FindTabletObjWithBleUUID("DD-11"), ""},
        {m_mng->FindTabletObjWithBleUUID(""), ""},
    };
    for (size_t i = 0; i < std::size(finds); ++i) {
        const std::string item = finds[i].item;
        ASSERT_EQ(finds[i].found != nullptr, !item.empty()) << i;
        if (item == "usb") {
            EXPECT_EQ(finds[i].found->Item().nLocationID, location) << i;
            EXPECT_TRUE(finds[i].found->Item().strBleUUID.isEmpty()) << i;
        } else if (!item.empty()) {
            EXPECT_EQ(finds[i].found->Item().strBleUUID.toStdString(), item) << i;
        }
    }

    // An option of one tablet: touch off, multimedia keys off.
    m_mng->SetOption(usbId, FuncOpt_Touch, false);
    m_mng->SetOption(bleId, FuncOpt_Multimedia, false);
    m_mng->SetOption("V633_0", FuncOpt_Touch, true);   // no such tablet
    EXPECT_FALSE(ZSimHub::Instance().Tablet(usb)->State().touch);
    EXPECT_TRUE(ZSimHub::Instance().Tablet(usb)->State().multimedia);
    EXPECT_FALSE(ZSimHub::Instance().Tablet(ble)->State().multimedia);
    EXPECT_TRUE(ZSimHub::Instance().Tablet(ble)->State().touch);

    // The removals: a HID device, a peripheral (from any thread), and ones
    // without a tablet.
    DepartureSpy spy;
    m_mng->OnDeviceRemoval(HidDeviceRef{0});
    m_mng->RemoveTabletObjWithBleUUID("");   // names no peripheral: the USB tablet stays
    std::thread([&] { m_mng->OnBleDevRemoval("DD-11"); }).join();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return spy.departures.load() == 1; }));
    EXPECT_EQ(Count(), 2);
    std::thread([&] { m_mng->OnBleDevRemoval("DD-10"); }).join();
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return !Listed(bleId); }));
    EXPECT_FALSE(m_mng->FindTabletObjWithBleUUID("DD-10"));
    auto manager = ZDevDetector::CreateIOHIDManagerRef(ZDevDetector::kVendorID);
    ASSERT_TRUE(manager->Open());
    m_mng->OnDeviceRemoval(manager->Devices().value(0));
    EXPECT_FALSE(Listed(usbId));
    EXPECT_FALSE(m_mng->FindTabletObjWithHIDLocationID(location));
}

TEST_F(DevMngTest, AQueryWaitingForATabletLeavesTheMainThreadServing)
{
    const QString ble = ZSimHub::Instance().PlugBle(sSimTabletSpec(), "DD-01");
    const QString id = "V633_Ble:DD-01";
    Ble_ReScan();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return Listed(id); }));
    ASSERT_TRUE(BatteryBecomes(id, 80));

    // A query whose answer does not come yet, from the mailbox thread...
    ZBltObj::SetAnswerTimeout(30000);
    auto tablet = ZSimHub::Instance().Tablet(ble);
    tablet->SetSilent(189, true);
    tablet->ClearRequests();
    std::atomic<bool> done{false};
    int level = -1;
    std::thread asker([&] {
        level = m_mng->QueryBattery(id);
        done = true;
    });
    TestHelper::Finally join([&] {
        if (asker.joinable())
            asker.join();
    });
    ASSERT_TRUE(WaitUntil([&] { return Requests(ble, 189) == 1; }));
    // ...while a USB tablet arrives on the main thread.
    ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return Count() == 2; }));
    EXPECT_FALSE(done.load());
    // The Bluetooth tablet leaves: the query ends, its level unknown.
    ZSimHub::Instance().Unplug(ble);
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return done.load(); }));
    asker.join();
    EXPECT_EQ(level, 0);
    EXPECT_FALSE(Listed(id));
}

TEST_F(DevMngTest, APeripheralReportedAgainWhileItAnswersLateIsProbedOnce)
{
    ZBltObj::SetAnswerTimeout(3000);
    const QString ble = ZSimHub::Instance().PlugBle(sSimTabletSpec(), "DD-02");
    ZSimHub::Instance().Tablet(ble)->SetDelayMs(700);
    const QString id = "V633_Ble:DD-02";
    std::atomic<bool> reported{false};
    std::thread helper([&] {
        // The finder reports the peripheral once more during its probe.
        if (WaitUntil([&] { return Requests(ble, 181) == 1; }))
            ZCmd::PostCmd("BleConnected", sCmdParam(0, 0, Json::Value("DD-02")));
        reported = true;
    });
    Ble_ReScan();
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return reported && Listed(id); }));
    helper.join();
    EXPECT_EQ(Requests(ble, 181), 1);
    EXPECT_EQ(Requests(ble, 180), 1);
    ZSimHub::Instance().Tablet(ble)->SetDelayMs(0);
    EXPECT_TRUE(BatteryBecomes(id, 80));
}

TEST_F(DevMngTest, APeripheralThatLeavesDuringItsProbeIsProbedAfreshAndKeepsWorking)
{
    const int timeoutMs = 3000;
    ZBltObj::SetAnswerTimeout(timeoutMs);
    DepartureSpy spy;
    const QString first = ZSimHub::Instance().PlugBle(sSimTabletSpec(), "DD-03");
    ZSimHub::Instance().Tablet(first)->SetSilent(181, true);
    const QString id = "V633_Ble:DD-03";
    std::atomic<bool> back{false};
    std::thread helper([&] {
        // It leaves during its probe and comes back at once, answering.
        if (WaitUntil([&] { return Requests(first, 181) == 1; })) {
            ZSimHub::Instance().Unplug(first);
            if (WaitUntil([&] { return spy.departures.load() == 1; })) {
                ZSimHub::Instance().PlugBle(sSimTabletSpec(), "DD-03");
                Ble_ReScan();
            }
        }
        back = true;
    });
    Ble_ReScan();
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return back && Listed(id); }));
    helper.join();
    // Past the time-out of the first probe, the tablet still answers.
    ServeFor(timeoutMs + 500);
    EXPECT_TRUE(Listed(id));
    EXPECT_TRUE(BatteryBecomes(id, 80));
}

namespace {

// The devices of a manager that a process made and never destroys before it
// ends, and the reports they have sent: plugged, read, then given a long
// backlog, and the process ends with exit() while the read threads work
// through it. A manager of static storage (a fuzz harness's world) goes
// only after the objects made after it; one on the stack of main never goes
// when exit() ends a running loop.
[[noreturn]] void EndWhileTabletsStream(int usb, int ble)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + "/EKeySetting.dt";
    DriverTest::StartTabletWorld(path);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(R"({"CUS31_V633": {"ScreenNum": 0, "TabFuncOpts": 1, "KeyCfgGroupNum": 0}})");
    file.close();
    ZEKConfig::LoadConfig(path);
    Json::Value cfg(Json::objectValue);
    cfg["CustomerCode"].append("CUS31");
    AppConfig::Init(cfg);
    Platform::Windows::SetFrontApplication("/Applications/Krita.app/Contents/MacOS/Krita");
    TlKeyboard::Init();
    ZTabletLink::SetReconnectPause(20);
    static ZDevMng manager;
    manager.Init();
    QStringList keys;
    for (int i = 0; i < usb; ++i)
        keys << ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    for (int i = 0; i < ble; ++i)
        keys << ZSimHub::Instance().PlugBle(sSimTabletSpec(), QStringLiteral("EE-%1").arg(i));
    Ble_ReScan();
    const auto listed = [&] {
        std::vector<sDevType_UUID> list;
        manager.GetTabletNum(list);
        return int(list.size());
    };
    if (!TestHelper::WaitUntil([&] { return listed() == usb + ble; })) {
        std::fprintf(stderr, "tablets not found\n");
        std::exit(3);
    }
    // Every tablet read: each one's pen reaches the events.
    for (const QString& key : keys) {
        const quint64 before = ZEventRecorder::LastSeq();
        const bool read = TestHelper::WaitUntil([&] {
            ZSimHub::Instance().SendReport(key, ZSimTablet::PenReport(0x80, 100, 100, 0));
            return ZEventRecorder::LastSeq() > before;
        });
        if (!read) {
            std::fprintf(stderr, "%s not read\n", qPrintable(key));
            std::exit(3);
        }
    }
    for (int n = 0; n < 4000; ++n)
        for (const QString& key : keys)
            ZSimHub::Instance().SendReport(key, ZSimTablet::PenReport(0x81, 100 + n % 500, 100 + n % 400, 300));
    ZSimMainQueue::Drain();   // every report in its tablet's queue
    std::exit(0);
}

} // namespace

TEST(DevMngExit, EndingTheProcessWhileTabletsStreamEndsTheirThreadsFirst)
{
    // A process of its own for each case.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        int usb, ble;
    } cases[] = {
        {"USB tablets", 3, 0},
        {"USB and Bluetooth tablets", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(EndWhileTabletsStream(c.usb, c.ble), ::testing::ExitedWithCode(0), "");
    }
    GTEST_FLAG_SET(death_test_style, style);
}
