// The link to one tablet: its read thread hands over each report in order
// and reloads after connecting; a stop ends the threads, and the close
// sends the device its close command or, for a device gone, nothing.
#include "driver/tablet/ZTabletLink.h"
#include "platform/hid/ZHidManager.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZSimMainQueue.h"
#include "tests/driver/DriverHarness.h"
#include "tests/driver/TabletFixtures.h"

#include <QMutex>
#include <QTemporaryDir>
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
            },
            [this] { ++m_connected; });
    }
    QList<QByteArray> Reports()
    {
        QMutexLocker lock(&m_lock);
        return m_reports;
    }

    QTemporaryDir m_dir;
    QString m_key;
    std::unique_ptr<ZHidManager> m_manager;
    sDevItem m_item;
    QMutex m_lock;
    QList<QByteArray> m_reports;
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
