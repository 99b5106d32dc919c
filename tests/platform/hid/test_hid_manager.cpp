/*
 * Runs ZHidManager against USB tablets plugged into ZSimHub and checks what reaches its callbacks,
 * on which thread and when. A manager gets its match and callbacks, then Open(), then
 * ScheduleOnMainLoop(); plugging, unplugging and sending reports queue work that is delivered when
 * the main loop is pumped. Several tests call the hub from another thread, so that delivery on the
 * main thread is really put to the test. The report tests use a fixture that has already received
 * its device and can register for input reports.
 */
#include "platform/hid/ZHidManager.h"
#include "tests/platform/sim/SimTestUtil.h"

#include <QMutexLocker>
#include <QThread>
#include <atomic>

using SimTest::PumpUntil;

namespace {

// Vendor id, usage page and usage, in that order; a device must agree in all three.
ZHidManager::sMatching TabletMatch() { return {0x3866, 0xFF00, 1}; }

struct Seen {
    QVector<HidDeviceRef> arrived;
    QVector<HidDeviceRef> removed;
    QVector<qint64> removedLocations;
    bool offMain = false;
};

// The callbacks keep a reference to seen, so it must still exist whenever the loop delivers
// something. The two removal lists grow together, one entry each per removed device.
void Watch(ZHidManager& m, Seen& seen)
{
    m.SetMatchingCallback([&seen](HidDeviceRef d) {
        seen.offMain |= QThread::currentThread() != qApp->thread();
        seen.arrived.append(d);
    });
    m.SetRemovalCallback([&seen](HidDeviceRef d) {
        seen.offMain |= QThread::currentThread() != qApp->thread();
        qint64 loc = -1;
        ZHidManager::GetProperty(d, "LocationID", loc);   // still readable on removal
        seen.removed.append(d);
        seen.removedLocations.append(loc);
    });
}

class HidManagerTest : public SimTest::World {};

} // namespace

TEST_F(HidManagerTest, PlugAndUnplugArriveOnMainThreadWithProperties)
{
    ZSimHub& hub = ZSimHub::Instance();
    const QString present = hub.PlugUsb(sSimTabletSpec(), 0x14200000);   // before the manager starts
    ZHidManager m(TabletMatch());
    Seen seen;
    Watch(m, seen);
    ASSERT_TRUE(m.Open());
    m.ScheduleOnMainLoop();
    EXPECT_TRUE(seen.arrived.isEmpty()) << "callbacks are delivered later, on the main thread";

    QString later;
    // Written by the other thread and read only after the join.
    std::thread plugger([&] { later = hub.PlugUsb(sSimTabletSpec(), 0x14300000); });
    plugger.join();
    // Both the tablet plugged before the manager existed and the one plugged afterwards are
    // reported, in that order.
    ASSERT_TRUE(PumpUntil([&] { return seen.arrived.size() == 2; }));

    qint64 loc = 0, vendor = 0, page = 0, usage = 0;
    ASSERT_TRUE(ZHidManager::GetProperty(seen.arrived[0], "LocationID", loc));
    ASSERT_TRUE(ZHidManager::GetProperty(seen.arrived[0], "VendorID", vendor));
    ASSERT_TRUE(ZHidManager::GetProperty(seen.arrived[0], "PrimaryUsagePage", page));
    ASSERT_TRUE(ZHidManager::GetProperty(seen.arrived[0], "PrimaryUsage", usage));
    EXPECT_EQ(loc, 0x14200000);
    EXPECT_EQ(vendor, 0x3866);
    EXPECT_EQ(page, 0xFF00);
    EXPECT_EQ(usage, 1);
    EXPECT_FALSE(ZHidManager::GetProperty(seen.arrived[0], "NoSuchKey", loc));

    std::thread unplugger([&] { hub.Unplug(later); });
    unplugger.join();
    ASSERT_TRUE(PumpUntil([&] { return seen.removed.size() == 1; }));
    EXPECT_EQ(seen.removed[0], seen.arrived[1]);
    EXPECT_EQ(seen.removedLocations[0], 0x14300000);
    // The device no longer counts as present, although its location could still be read inside the
    // removal callback.
    EXPECT_FALSE(ZHidManager::IsPresent(seen.removed[0]));
    EXPECT_FALSE(seen.offMain);
    EXPECT_EQ(m.Devices().size(), 1);
    EXPECT_TRUE(hub.Unplug(present));
    // The key is used up by the first unplug, so the second one reports failure.
    EXPECT_FALSE(hub.Unplug(present));
}

TEST_F(HidManagerTest, OnlyMatchingInterfacesArrive)
{
    // Each refused case differs from the match in a single field, so each field is shown to count
    // on its own.
    struct Case {
        const char* what;
        quint16 vendor, page, usage;
        bool matches;
    } cases[] = {
        {"our interface", 0x3866, 0xFF00, 1, true},
        {"other vendor", 0x1234, 0xFF00, 1, false},
        {"keyboard usage page", 0x3866, 0x0001, 1, false},
        {"other usage", 0x3866, 0xFF00, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZHidManager m(TabletMatch());
        Seen seen;
        Watch(m, seen);
        ASSERT_TRUE(m.Open());
        m.ScheduleOnMainLoop();
        sSimTabletSpec spec;
        spec.vendorId = c.vendor;
        spec.usagePage = c.page;
        spec.usage = c.usage;
        const QString key = ZSimHub::Instance().PlugUsb(spec);
        // A missing arrival cannot be waited for, so the queued work is run to its end and the
        // arrivals are counted afterwards.
        ASSERT_TRUE(TestHelper::WaitPosted());
        EXPECT_EQ(seen.arrived.size(), c.matches ? 1 : 0);
        // A device left plugged would be reported to the next case's manager as already present
        // and spoil its count.
        ZSimHub::Instance().Unplug(key);
        ASSERT_TRUE(TestHelper::WaitPosted());
    }
}

TEST_F(HidManagerTest, SeveralInterfacesShareOneLocation)
{
    ZHidManager m(TabletMatch());
    Seen seen;
    Watch(m, seen);
    ASSERT_TRUE(m.Open());
    m.ScheduleOnMainLoop();
    sSimTabletSpec spec;
    spec.hidInterfaces = 2;
    ZSimHub::Instance().PlugUsb(spec, 0x14500000);
    ASSERT_TRUE(PumpUntil([&] { return seen.arrived.size() == 2; }));
    qint64 a = 0, b = 0;
    ZHidManager::GetProperty(seen.arrived[0], "LocationID", a);
    ZHidManager::GetProperty(seen.arrived[1], "LocationID", b);
    // Two interfaces give two distinct references with the same location, so a location alone does
    // not identify a device reference.
    EXPECT_NE(seen.arrived[0], seen.arrived[1]);
    EXPECT_EQ(a, 0x14500000);
    EXPECT_EQ(b, 0x14500000);
}

TEST_F(HidManagerTest, UnavailableHidSystemCannotOpen)
{
    ZSimHub::Instance().SetHidAvailable(false);
    ZHidManager m(TabletMatch());
    Seen seen;
    Watch(m, seen);
    EXPECT_FALSE(m.Open());
    // Scheduling after a failed Open() is allowed and delivers nothing.
    m.ScheduleOnMainLoop();
    ZSimHub::Instance().PlugUsb(sSimTabletSpec());
    ASSERT_TRUE(TestHelper::WaitPosted());
    EXPECT_TRUE(seen.arrived.isEmpty());
}

TEST_F(HidManagerTest, DestroyedManagerGetsNoQueuedCallbacks)
{
    // Declared outside the block so that it outlives the manager and can be checked after the loop
    // has run.
    Seen seen;
    {
        ZHidManager m(TabletMatch());
        Watch(m, seen);
        ASSERT_TRUE(m.Open());
        m.ScheduleOnMainLoop();
        ZSimHub::Instance().PlugUsb(sSimTabletSpec());   // arrival queued, not yet run
    }
    ASSERT_TRUE(TestHelper::WaitPosted());
    EXPECT_TRUE(seen.arrived.isEmpty());
}

namespace {

class HidReportTest : public SimTest::World {
protected:
    void SetUp() override
    {
        SimTest::World::SetUp();
        m_key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
        m_mgr.reset(new ZHidManager(TabletMatch()));
        // Each arrival overwrites m_dev; the fixture plugs one tablet, so it ends up holding that
        // one.
        m_mgr->SetMatchingCallback([this](HidDeviceRef d) { m_dev = d; });
        ASSERT_TRUE(m_mgr->Open());
        m_mgr->ScheduleOnMainLoop();
        ASSERT_TRUE(PumpUntil([this] { return !m_dev.IsNull(); }));
    }
    void TearDown() override
    {
        // The manager's callback refers to this fixture, so it goes before the simulated world is
        // taken down.
        m_mgr.reset();
        SimTest::World::TearDown();
    }
    void Register()
    {
        // 14 is the buffer length: longer reports are cut to it. The bytes are copied because the
        // tests read them after the callback has returned.
        ASSERT_TRUE(ZHidManager::RegisterInputReportCallback(m_dev, 14, [this](HidDeviceRef, const quint8* r, int n) {
            m_offMain |= QThread::currentThread() != qApp->thread();
            m_reports.append(QByteArray(reinterpret_cast<const char*>(r), n));
        }));
    }
    QString m_key;
    std::unique_ptr<ZHidManager> m_mgr;
    HidDeviceRef m_dev;
    QVector<QByteArray> m_reports;
    bool m_offMain = false;
};

} // namespace

TEST_F(HidReportTest, ReportsArriveInOrderCutToTheBuffer)
{
    Register();
    ZSimHub& hub = ZSimHub::Instance();
    const QByteArray pen = ZSimTablet::PenReport(0x81, 1000, 2000, 500, 3, -4, 2);
    const QByteArray longReport(20, '\x08');
    std::thread sender([&] {
        EXPECT_TRUE(hub.SendReport(m_key, pen));
        // The hub accepts all 20 bytes; the cut to 14 happens on the way to the callback.
        EXPECT_TRUE(hub.SendReport(m_key, longReport));
        EXPECT_TRUE(hub.SendReport(m_key, ZSimTablet::KeyReport(1u << 3)));
    });
    sender.join();
    ASSERT_TRUE(PumpUntil([&] { return m_reports.size() == 3; }));
    EXPECT_EQ(m_reports[0], pen);
    EXPECT_EQ(quint8(m_reports[0][0]), 8) << "report id first";
    EXPECT_EQ(m_reports[1].size(), 14);
    EXPECT_EQ(quint8(m_reports[2][1]), 0xE0);
    // 1u << 3 is 0x08, and the key bits show up in byte 4.
    EXPECT_EQ(quint8(m_reports[2][4]), 0x08);
    EXPECT_FALSE(m_offMain);
}

TEST_F(HidReportTest, BadReportsAreRefusedWithAReason)
{
    Register();
    QString why;
    EXPECT_FALSE(ZSimHub::Instance().SendReport(m_key, QByteArray(), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(ZSimHub::Instance().SendReport(m_key, QByteArray(ZSimHub::kMaxUsbReport + 1, '\x08'), &why));
    EXPECT_TRUE(why.contains("too long"));
    // The length is acceptable here, so it is the unknown key that gets the report refused.
    EXPECT_FALSE(ZSimHub::Instance().SendReport("usb:1", QByteArray(12, '\x08'), &why));
}

TEST_F(HidReportTest, NoReportAfterUnregisterOrUnplug)
{
    // Unregistering leaves the device in place, so Register() works again for the next case.
    // Unplugging has to come last, and the check after the loop depends on it.
    struct Case {
        const char* what;
        bool unplug;
    } cases[] = {{"unregistered", false}, {"unplugged", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_reports.clear();
        Register();
        ZSimHub::Instance().SendReport(m_key, ZSimTablet::LeaveReport());   // queued, not yet delivered
        if (c.unplug)
            ZSimHub::Instance().Unplug(m_key);
        else
            ZHidManager::UnregisterInputReportCallback(m_dev);
        ASSERT_TRUE(TestHelper::WaitPosted());
        EXPECT_TRUE(m_reports.isEmpty());
    }
    EXPECT_FALSE(ZHidManager::RegisterInputReportCallback(m_dev, 14, [](HidDeviceRef, const quint8*, int) {}))
        << "a removed device takes no callback";
}

TEST_F(HidReportTest, UnregisterWaitsForARunningCallback)
{
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    std::atomic<long> closerId{0};
    std::atomic<bool> closerDone{false};
    const quint64 id = m_dev.id;
    // Tells whether the hub still lists the device's input callback. It takes the hub's mutex, as
    // the closer thread may be changing the list at that moment.
    auto registered = [id] {
        ZSimHub& hub = ZSimHub::Instance();
        QMutexLocker lock(&hub.Mutex());
        return hub.Inputs().contains(id);
    };
    bool sawWait = false;
    // Runs on the main thread while the test pumps, and stays inside until the closer is seen
    // waiting. Had UnregisterInputReportCallback() returned at once, closerDone would end the wait
    // and finishedWhenUnregistered would be false.
    ASSERT_TRUE(ZHidManager::RegisterInputReportCallback(m_dev, 14, [&](HidDeviceRef, const quint8*, int) {
        inside = true;
        // Runs on until the closer waits for it: the device is off the hub's
        // list and the closer waits for the lock this call holds (or it did
        // not wait at all).
        sawWait = TestHelper::WaitUntil([&] {
            const long closer = closerId;
            return closerDone || (closer != 0 && !registered() && TestHelper::IsBlocked(closer, TestHelper::Wait::Lock));
        });
        finished = true;
    }));
    bool finishedWhenUnregistered = false;
    std::thread closer([&] {
        if (!TestHelper::WaitUntil([&] { return bool(inside); }))
            return;
        // Published before the unregister call, so the callback can look up whether this thread is
        // blocked; 0 means not there yet.
        closerId = TestHelper::ThreadId();
        ZHidManager::UnregisterInputReportCallback(m_dev);
        // Sampled right after the call returns, which is the moment the callback must already be
        // over.
        finishedWhenUnregistered = finished;
        closerDone = true;
    });
    // A failed ASSERT_TRUE below returns early, and destroying a thread that is still joinable
    // would terminate the program. On the normal path the thread is already joined and this does
    // nothing.
    TestHelper::Finally join([&] {
        if (closer.joinable())
            closer.join();
    });
    ZSimHub::Instance().SendReport(m_key, ZSimTablet::LeaveReport());
    ASSERT_TRUE(PumpUntil([&] { return bool(finished); }));
    closer.join();
    EXPECT_TRUE(sawWait);
    EXPECT_TRUE(finishedWhenUnregistered);
}
