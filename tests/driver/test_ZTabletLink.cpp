// The link to one tablet: its read thread hands over each report in order
// and reloads after connecting; while it is held up, the reports that wait
// lose pen samples but no press or release; a stop ends the threads, and
// the close sends the device its close command or, for a device gone,
// nothing.
#include "driver/tablet/ZTabletLink.h"
#include "driver/transport/ZTabletConnectObj.h"
#include "platform/hid/ZHidManager.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZSimMainQueue.h"
#include "tests/driver/DriverHarness.h"
#include "tests/driver/TabletFixtures.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QWaitCondition>
#include <gtest/gtest.h>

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
        // Every report a change: nothing may go, the queue grows instead.
        {"presses and releases only", KeyUp(0), {{Toggle, many}}, 2 + many},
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
            if (run.make == Toggle) {
                for (int i = 0; i < run.count; ++i)
                    ends.push_back(run.make(i));
            } else {
                ends.push_back(run.make(0));
                ends.push_back(run.make(run.count - 1));
            }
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
