// The link to one tablet: its read thread connects at once, hands over each
// report in order and reloads after connecting, and a failed or lost
// connection is tried again after a pause of real time; while it is held up, the reports that wait
// lose pen samples but no press or release; a stop ends the threads, and
// the close sends the device its close command or, for a device gone,
// nothing.
#include "driver/tablet/ZTabletLink.h"
#include "driver/transport/ZBleFinder.h"
#include "driver/transport/ZTabletConnectObj.h"
#include "platform/hid/ZHidManager.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZPlatClock.h"
#include "platform/sim/ZSimMainQueue.h"
#include "tests/driver/DriverHarness.h"
#include "tests/driver/TabletFixtures.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QTemporaryDir>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Drv;

namespace {

class TabletLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        DriverTest::StartTabletWorld(m_dir.path() + "/EKeySetting.dt");
        ZTabletLink::SetReconnectPause(20);
        m_key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
        sSimDevice dev;
        ASSERT_TRUE(ZSimHub::Instance().Find(m_key, dev));
        ZHidManager::sMatching m;
        m.vendorId = 0x3866;
        m_manager = std::make_unique<ZHidManager>(m);
        ASSERT_TRUE(m_manager->Open());
        m_item = DriverTest::TabletItem();
        m_item.nLocationID = dev.location;
        m_item.hDevice = m_manager->Devices().value(0);
        m_item.bUSB = true;
    }
    void TearDown() override
    {
        m_manager.reset();
        ZTabletLink::SetReconnectPause(1000);
        ZPlatClock::UseRealTime();
        ZSimHub::Instance().Reset();
        ZSimMainQueue::Drain();
    }
    std::unique_ptr<ZTabletLink> NewLink()
    {
        return std::make_unique<ZTabletLink>(
            m_item,
            [this](const quint8* report, int length) {
                QMutexLocker lock(&m_lock);
                m_reports << QByteArray(reinterpret_cast<const char*>(report), length);
                // Held up as by a slow report: the next ones wait in the queue.
                while (m_hold)
                    m_released.wait(&m_lock);
            },
            [this] { ++m_connected; });
    }
    QList<QByteArray> Reports()
    {
        QMutexLocker lock(&m_lock);
        return m_reports;
    }
    void Hold(bool on)
    {
        QMutexLocker lock(&m_lock);
        m_hold = on;
        m_released.wakeAll();
    }

    QTemporaryDir m_dir;
    QString m_key;
    std::unique_ptr<ZHidManager> m_manager;
    sDevItem m_item;
    QMutex m_lock;
    QList<QByteArray> m_reports;
    bool m_hold = false;
    QWaitCondition m_released;
    std::atomic<int> m_connected{0};
};

TEST_F(TabletLink, ReportsArriveInOrderUntilTheLinkStopsAndTheCloseCommandEndsIt)
{
    std::unique_ptr<ZTabletLink> link = NewLink();
    link->StartReadData();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_connected.load() == 1; }));
    QList<QByteArray> sent;
    for (int i = 0; i < 20; ++i) {
        sent << ZSimTablet::PenReport(0x81, i, 2 * i, 10 + i);
        ASSERT_TRUE(ZSimHub::Instance().SendReport(m_key, sent.back()));
    }
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return Reports().size() == 20; }));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Reports()[i], sent[i].left(Reports()[i].size())) << i;

    link->Stop();
    EXPECT_TRUE(link->IsStopping());
    auto sim = ZSimHub::Instance().Tablet(m_key);
    sim->ClearRequests();
    // A stopped link starts no agent for key-pad names.
    Json::Value names(Json::objectValue);
    names["Time"] = 1;
    names["GroupNum"] = 1;
    names["GroupName"] = "G";
    names["KeyText"] = Json::Value(Json::arrayValue);
    link->R79_ShowEKeyV(names);
    link->CloseTransport(false);
    const QVector<sSimRequest> reqs = sim->Requests();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_EQ(reqs.first().index, 185);
    // Without a transport the commands answer as for no device.
    EXPECT_EQ(link->QueryBattery(), 100);
    EXPECT_EQ(link->QueryCurKeyGroupIndex(), -1);
    link->CloseTransport(false);   // a second close has nothing to close
    EXPECT_EQ(sim->Requests().size(), 1);
}

QByteArray Hover(int i) { return ZSimTablet::PenReport(0x80, 100 + i % 500, 200 + i % 300, 0); }
QByteArray Contact(int i) { return ZSimTablet::PenReport(0x81, 100 + i % 500, 200 + i % 300, quint16(300 + i % 200)); }
QByteArray Button(int i) { return ZSimTablet::PenReport(0x82, 100 + i % 500, 200 + i % 300, 0); }
QByteArray KeyDown(int) { return ZSimTablet::KeyReport(1); }
QByteArray KeyUp(int) { return ZSimTablet::KeyReport(0); }
QByteArray Toggle(int i) { return ZSimTablet::KeyReport(i % 2 ? 0 : 1); }
QByteArray Leave(int) { return ZSimTablet::LeaveReport(); }
QByteArray Step(int i)
{
    QByteArray r(12, '\0');
    r[0] = 8;
    r[1] = char(0xF1);
    r[3] = 1;
    r[5] = char(1 + i % 2);
    return r;
}

TEST_F(TabletLink, AHeldUpReadThreadLosesPenSamplesButNoPressOrRelease)
{
    // What arrives while the read thread is held up, in runs of one state:
    // the first and the last report of each run (where the state changes
    // and where it ends) must arrive, in order.
    struct sRun {
        QByteArray (*make)(int);
        int count;
    };
    const int many = ZTabletConnectObj::kMaxQueued + 900;
    const struct {
        const char* what;
        QByteArray held;   // taken before the hold-up
        std::vector<sRun> runs;
        int most;          // reports that may arrive at most
    } cases[] = {
        {"a key released among pen samples", KeyDown(0), {{Hover, 3000}, {KeyUp, 1}, {Hover, many}}, 4200},
        {"the pen lifted from a long stroke", Contact(0),
         {{Contact, many}, {Hover, 2}, {Leave, 1}, {Button, 1500}, {Hover, many}}, 4200},
        {"dial steps give way to a release", KeyDown(0), {{Step, many}, {KeyUp, 1}, {Hover, 10}}, 4200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QMutexLocker lock(&m_lock);
            m_reports.clear();
        }
        m_connected = 0;
        std::unique_ptr<ZTabletLink> link = NewLink();
        link->StartReadData();
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_connected.load() >= 1; }));
        Hold(true);
        ASSERT_TRUE(ZSimHub::Instance().SendReport(m_key, c.held));
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return Reports().size() == 1; }));
        // Expected: per run its first and last report.
        std::vector<QByteArray> ends;
        QByteArray last;
        for (const sRun& run : c.runs) {
            ends.push_back(run.make(0));
            ends.push_back(run.make(run.count - 1));
            for (int i = 0; i < run.count; ++i)
                ASSERT_TRUE(ZSimHub::Instance().SendReport(m_key, run.make(i)));
        }
        // A key of its own marks the end.
        last = ZSimTablet::KeyReport(0x80000000u);
        ends.push_back(last);
        ASSERT_TRUE(ZSimHub::Instance().SendReport(m_key, last));
        // Every report is queued before the read thread goes on.
        ZSimMainQueue::Drain();
        Hold(false);
        ASSERT_TRUE(TestHelper::WaitUntil([&] {
            const QList<QByteArray> got = Reports();
            return got.size() > 1 && got.back() == last.left(got.back().size());
        }));
        const QList<QByteArray> got = Reports();
        EXPECT_LE(got.size(), c.most);
        int at = 1;
        for (size_t e = 0; e < ends.size(); ++e) {
            while (at < got.size() && got[at] != ends[e].left(got[at].size()))
                ++at;
            ASSERT_LT(at, got.size()) << "report " << e << " of the runs' ends is missing: "
                                      << ends[e].toHex().toStdString();
        }
        link->Stop();
    }
}

TEST_F(TabletLink, WhenEveryReportChangesStateTheOldestPressesGoWithTheirReleases)
{
    // Reports that each change a state, while the read thread is held up:
    // the queue keeps its bound; what arrives keeps its order, holds no
    // press without its release (each kind still alternates) and ends with
    // the last report of each kind.
    const int many = 3 * ZTabletConnectObj::kMaxQueued;
    const struct {
        const char* what;
        QByteArray (*make)(int);
    } cases[] = {
        {"key presses and releases", Toggle},
        {"key presses between pen touches and lifts", [](int i) {
             return i % 2 ? (i / 2 % 2 ? Hover(i) : Contact(i)) : Toggle(i / 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QMutexLocker lock(&m_lock);
            m_reports.clear();
        }
        m_connected = 0;
        std::unique_ptr<ZTabletLink> link = NewLink();
        link->StartReadData();
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_connected.load() >= 1; }));
        // Taken before the hold-up: the key up and the pen hovering.
        Hold(true);
        ASSERT_TRUE(ZSimHub::Instance().SendReport(m_key, KeyUp(0)));
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return Reports().size() == 1; }));
        QList<QByteArray> sent;
        for (int i = 0; i < many; ++i) {
            sent << c.make(i);
            ASSERT_TRUE(ZSimHub::Instance().SendReport(m_key, sent.back()));
        }
        const QByteArray marker = ZSimTablet::KeyReport(0x80000000u);
        sent << marker;
        ASSERT_TRUE(ZSimHub::Instance().SendReport(m_key, marker));
        ZSimMainQueue::Drain();
        EXPECT_LE(link->Transport()->QueuedReports(), ZTabletConnectObj::kMaxQueued);
        Hold(false);
        ASSERT_TRUE(TestHelper::WaitUntil([&] {
            const QList<QByteArray> got = Reports();
            return got.size() > 1 && got.back() == marker.left(got.back().size());
        }, 30000));
        link->Stop();

        const QList<QByteArray> got = Reports().mid(1);
        EXPECT_LE(got.size(), ZTabletConnectObj::kMaxQueued + 1);
        EXPECT_GE(got.size(), ZTabletConnectObj::kMaxQueued / 2);
        // In order, each one of those sent; per kind (byte 1 of a key
        // report, else the pen) no state twice in a row.
        int at = 0;
        QMap<bool, QByteArray> previous;
        previous[true] = KeyUp(0);
        for (const QByteArray& r : got) {
            while (at < sent.size() && sent[at].left(r.size()) != r)
                ++at;
            ASSERT_LT(at, sent.size()) << "not sent, or out of order: " << r.toHex().toStdString();
            const bool key = quint8(r[1]) == 0xE0;
            const QByteArray state = key ? r : r.mid(1, 1);
            EXPECT_NE(previous.value(key), state) << "a press or release went without its pair";
            previous[key] = state;
            ++at;
        }
        // The last pen report arrives too.
        for (int i = many - 1; i >= 0; --i) {
            if (quint8(sent[i][1]) == 0xE0)
                continue;
            EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                                    [&](const QByteArray& r) { return sent[i].left(r.size()) == r; }));
            break;
        }
    }
}

namespace {
// Bluetooth tablets the scan has made ready: connected, their pen data
// notified. A report sent before that is lost, as a tablet's would be.
std::atomic<int> g_bleReady{0};
void CountReady(const QString&, void*) { ++g_bleReady; }

// The read thread's failed Bluetooth connects, by the line each one logs, and
// the thread that logged it.
std::atomic<int> g_bleFailures{0};
std::atomic<long> g_bleThread{0};
QtMessageHandler g_previousHandler = nullptr;
void CountBleFailures(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("Connect BLE ERROR"))) {
        g_bleThread = TestHelper::ThreadId();
        ++g_bleFailures;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}
} // namespace

TEST_F(TabletLink, TheFirstConnectGoesAtOnceAndAFailedOrLostOneIsTriedAgainAfterThePauseInRealTime)
{
    // The program's clock stands still throughout: the pause does not count on it.
    ZPlatClock::SetFixed(1000000);
    sBleNotify notify;
    notify.m_pHandleConnected = &CountReady;
    Ble_StartDevScan(notify);
    TestHelper::Finally stopScan([] { Ble_StopDevScan(); });
    g_previousHandler = qInstallMessageHandler(&CountBleFailures);
    TestHelper::Finally restore([] { qInstallMessageHandler(g_previousHandler); });
    const sDevItem usb = m_item;
    sDevItem ble = m_item;
    ble.bUSB = false;
    ble.hDevice = HidDeviceRef();

    // A pause of an hour: the first attempt does not wait it, and a stop
    // ends it (the Bluetooth tablet is not there, so the read thread's one
    // wait is the pause).
    ZTabletLink::SetReconnectPause(3600 * 1000);
    {
        ble.strBleUUID = QStringLiteral("BLE-AWAY");
        m_item = ble;
        g_bleFailures = 0;
        std::unique_ptr<ZTabletLink> link = NewLink();
        link->StartReadData();
        ASSERT_TRUE(TestHelper::WaitUntil([] { return g_bleFailures.load() >= 1; }))
            << "a newly found tablet waited the pause before its first connect";
        ASSERT_TRUE(TestHelper::WaitUntil([] {
            return TestHelper::IsBlocked(g_bleThread, TestHelper::Wait::Condition)
                || TestHelper::IsBlocked(g_bleThread, TestHelper::Wait::Sleep);
        }));
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            link->Stop();
            stopped = true;
        });
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return stopped.load(); })) << "the stop waited for the pause";
        stopper.join();
        EXPECT_EQ(g_bleFailures.load(), 1);
        EXPECT_EQ(m_connected.load(), 0);
    }

    // A short pause: the next attempt comes once it has passed, and the
    // tablet's reports arrive again.
    const int pause = 200;
    ZTabletLink::SetReconnectPause(pause);
    const struct {
        const char* what;
        bool bluetooth;
    } cases[] = {{"a failed first connect", true}, {"a lost connection", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_connected = 0;
        {
            QMutexLocker lock(&m_lock);
            m_reports.clear();
        }
        QString key = m_key;
        QElapsedTimer waited;
        std::unique_ptr<ZTabletLink> link;
        if (c.bluetooth) {
            ble.strBleUUID = QStringLiteral("BLE-LATE");
            m_item = ble;
            g_bleFailures = 0;
            waited.start();
            link = NewLink();
            link->StartReadData();
            ASSERT_TRUE(TestHelper::WaitUntil([] { return g_bleFailures.load() >= 1; }));
            EXPECT_EQ(m_connected.load(), 0);
            g_bleReady = 0;
            key = ZSimHub::Instance().PlugBle(sSimTabletSpec(), ble.strBleUUID);
            Ble_ReScan();
        } else {
            m_item = usb;
            link = NewLink();
            link->StartReadData();
            ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_connected.load() == 1; }));
            m_connected = 0;
            const std::shared_ptr<ZTabletConnectObj> conn = link->Transport();
            waited.start();
            conn->OnDisconnected();
            conn->Wake();
        }
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_connected.load() == 1; }))
            << "not tried again while the program's clock stood still";
        EXPECT_GE(waited.elapsed(), pause);
        // The link may connect to a Bluetooth tablet that the scan has found
        // before the scan has switched its pen data on.
        if (c.bluetooth) {
            ASSERT_TRUE(TestHelper::WaitUntil([] { return g_bleReady.load() >= 1; }));
        }
        ASSERT_TRUE(ZSimHub::Instance().SendReport(key, ZSimTablet::KeyReport(1)));
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return Reports().size() == 1; }));
        link->Stop();
    }
}

TEST_F(TabletLink, ADeviceGoneGetsNoCloseCommand)
{
    std::unique_ptr<ZTabletLink> link = NewLink();
    link->StartReadData();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_connected.load() == 1; }));
    auto sim = ZSimHub::Instance().Tablet(m_key);
    sim->ClearRequests();
    link->Stop();
    link->CloseTransport(true);
    EXPECT_TRUE(sim->Requests().isEmpty());
    link.reset();
    EXPECT_TRUE(sim->Requests().isEmpty());
}

} // namespace
