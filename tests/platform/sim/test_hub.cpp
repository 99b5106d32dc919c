/*
 * Plugs and unplugs simulated tablets to check what becomes of their USB locations and interface
 * records. One test fills the whole range of automatic locations and then frees a single one; the
 * other waits for a HID manager's main-thread callbacks before it looks at the records. The hub is
 * one shared instance, so the fixture's reset before and after each test keeps devices from
 * carrying over.
 */
#include "platform/hid/ZHidManager.h"
#include "tests/platform/sim/SimTestUtil.h"

#include <QSet>

using SimTest::PumpUntil;

namespace {

class SimHubTest : public SimTest::World {};

} // namespace

TEST_F(SimHubTest, UsbSlotsRunOutCleanlyAndFreedOnesAreReused)
{
    ZSimHub& hub = ZSimHub::Instance();
    const QString fixed = hub.PlugUsb(sSimTabletSpec(), 0x12345678);   // off the slot grid
    ASSERT_FALSE(fixed.isEmpty());
    QSet<quint32> used;
    QString key;
    // Automatic locations are nonzero multiples of 0x10000, which makes 0xFFFF of them; the bound
    // lies above that, so the loop ends even if no plug is refused.
    for (int n = 0; n < 0x10001; ++n) {
        key = hub.PlugUsb(sSimTabletSpec());
        if (key.isEmpty())
            break;
        sSimDevice d;
        ASSERT_TRUE(hub.Find(key, d));
        ASSERT_NE(d.location, 0u);
        ASSERT_EQ(d.location & 0xFFFF, 0u);
        used.insert(d.location);
    }
    EXPECT_TRUE(key.isEmpty()) << "a plug with every slot taken is refused";
    EXPECT_EQ(used.size(), 0xFFFF);

    // Keys carry the location in decimal: 0x50000 is "usb:327680".
    ASSERT_TRUE(hub.Unplug("usb:" + QString::number(0x50000)));
    EXPECT_EQ(hub.PlugUsb(sSimTabletSpec()), "usb:" + QString::number(0x50000));
    EXPECT_TRUE(hub.PlugUsb(sSimTabletSpec()).isEmpty());
    EXPECT_TRUE(hub.PlugUsb(sSimTabletSpec(), 0x50000).isEmpty()) << "taken";
}

TEST_F(SimHubTest, UnpluggedInterfaceRecordsAreFreedAfterTheRemovalCallbacks)
{
    ZSimHub& hub = ZSimHub::Instance();
    ZHidManager m({0x3866, 0xFF00, 1});
    QVector<HidDeviceRef> arrived;
    qint64 locationOnRemoval = -1;
    m.SetMatchingCallback([&](HidDeviceRef d) { arrived.append(d); });
    m.SetRemovalCallback([&](HidDeviceRef d) { ZHidManager::GetProperty(d, "LocationID", locationOnRemoval); });
    ASSERT_TRUE(m.Open());
    m.ScheduleOnMainLoop();

    sSimTabletSpec spec;
    spec.hidInterfaces = 2;
    const QString watched = hub.PlugUsb(spec, 0x14200000);
    ASSERT_TRUE(PumpUntil([&] { return arrived.size() == 2; }));
    sSimTabletSpec other = spec;
    other.vendorId = 0x1234;   // no manager sees it
    const QString unseen = hub.PlugUsb(other, 0x14300000);
    // Filled before the unplugging, since the interface ids are needed afterwards to look the
    // records up.
    sSimDevice a, b;
    ASSERT_TRUE(hub.Find(watched, a));
    ASSERT_TRUE(hub.Find(unseen, b));

    ASSERT_TRUE(hub.Unplug(watched));
    ASSERT_TRUE(hub.Unplug(unseen));
    ASSERT_TRUE(PumpUntil([&] { return locationOnRemoval == 0x14200000; }));
    ASSERT_TRUE(PumpUntil([&] {
        QMutexLocker lock(&hub.Mutex());
        for (quint64 id : a.interfaces + b.interfaces) {
            if (hub.Interface(id))
                return false;
        }
        return true;
    }));
}
