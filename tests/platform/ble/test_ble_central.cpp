/*
 * Drives ZBleCentral against simulated tablets plugged into ZSimHub, from connection and discovery
 * to notifications, writes and disconnection. The fixture plugs one tablet and gives the central a
 * probe as its delegate; Attach() registers the same probe for the peripheral and takes the
 * connection through its steps in order. Results come back as delegate calls that the probe
 * stores, so a test pumps the main loop until the stored data shows what it waits for. Ask() uses
 * this to turn a command write and its notification into a plain call with a return value.
 */
#include "platform/ble/ZBleCentral.h"
#include "tests/platform/sim/SimTestUtil.h"

using SimTest::PumpUntil;

namespace {

// Records every delegate call, as a finder would see them.
struct Probe : IBleCentralDelegate, IBlePeripheralDelegate {
    QVector<emBleState> states;
    QStringList connected, failed, disconnected, disconnectErrors;
    QStringList services;
    QVector<sBleCharacteristic> chars;
    // Values of both characteristics share this list in order of arrival; LastOn() picks them
    // apart.
    QVector<QPair<QString, QByteArray>> values;   // characteristic, value
    QStringList writeErrors;
    int writesDone = 0;
    bool offMain = false;

    // The flag is only ever OR-ed, so a single call off the main thread stays visible however many
    // correct calls follow.
    void Check() { offMain |= QThread::currentThread() != qApp->thread(); }
    void OnStateChanged(emBleState s) override { Check(); states.append(s); }
    void OnConnected(const QString& p) override { Check(); connected << p; }
    void OnFailToConnect(const QString& p, const QString&) override { Check(); failed << p; }
    // Both lists grow together: the error at an index belongs to the peripheral at that index.
    void OnDisconnected(const QString& p, const QString& e) override
    {
        Check();
        disconnected << p;
        disconnectErrors << e;
    }
    // Replaces the stored list instead of adding to it, so the latest discovery wins.
    void OnServicesDiscovered(const QString&, const QStringList& s, const QString&) override { Check(); services = s; }
    void OnCharacteristicsDiscovered(const QString&, const QString&, const QVector<sBleCharacteristic>& c,
                                     const QString&) override
    {
        Check();
        chars = c;
    }
    void OnValueUpdated(const QString&, const QString& ch, const QByteArray& v) override
    {
        Check();
        values.append({ch, v});
    }
    void OnWriteDone(const QString&, const QString&, const QString& e) override
    {
        ++writesDone;
        writeErrors << e;
    }
    // Searches from the end so that the newest value wins. An empty result means nothing has
    // arrived on that characteristic, or that its last value was itself empty.
    QByteArray LastOn(const QString& ch) const
    {
        for (int i = values.size() - 1; i >= 0; --i)
            if (values[i].first == ch)
                return values[i].second;
        return QByteArray();
    }
};

// Builds an 8-byte command: 0xCD, the index, then zeros. An index above 127 still fits the byte,
// for example 181 is stored as 0xB5, which is why answers are read back through quint8.
QByteArray CmdPacket(int index)
{
    QByteArray p(8, '\0');
    p[0] = char(0xCD);
    p[1] = char(index);
    return p;
}

class BleCentralTest : public SimTest::World {
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the central lives only inside
        // the simulated world.
        SimTest::World::SetUp();
        sSimTabletSpec spec;
        spec.customer = "CUS40";
        spec.rdCode = "B601";
        spec.version = "1.2.03";
        // Three different bytes, so a wrong byte order in the info answer would show.
        spec.maxX = 0x012345;
        m_key = ZSimHub::Instance().PlugBle(spec, "1b2c3d4e-0000-4000-8000-00000000abcd");
        sSimDevice d;
        // The hub knows the tablet by m_key, while the central knows it by the peripheral id
        // looked up here.
        ASSERT_TRUE(ZSimHub::Instance().Find(m_key, d));
        m_id = d.peripheral;
        m_central.reset(new ZBleCentral(&m_probe));
    }
    void TearDown() override
    {
        m_central.reset();
        SimTest::World::TearDown();
    }
    // Connects, discovers both characteristics and switches notifications on.
    void Attach()
    {
        // Registered before the first request, so the discovery answers have a receiver. Each
        // later step waits for the one before it; a failed ASSERT_TRUE leaves this helper only,
        // not the calling test.
        m_central->SetPeripheralDelegate(m_id, &m_probe);
        m_central->Connect(m_id);
        ASSERT_TRUE(PumpUntil([&] { return m_probe.connected.contains(m_id); }));
        m_central->DiscoverServices(m_id, {"FFE0"});
        ASSERT_TRUE(PumpUntil([&] { return !m_probe.services.isEmpty(); }));
        m_central->DiscoverCharacteristics(m_id, "FFE0", {"FFE1", "FFE2"});
        ASSERT_TRUE(PumpUntil([&] { return m_probe.chars.size() == 2; }));
        m_central->SetNotifyValue(m_id, "FFE1", true);
        m_central->SetNotifyValue(m_id, "FFE2", true);
    }
    // Sends a command without response and returns the answer notified on FFE2. Earlier values are
    // cleared first, so an old answer cannot pass for the new one. The result of the wait is
    // ignored on purpose of the return value: if no answer comes within the limit, the array is
    // empty.
    QByteArray Ask(int index)
    {
        m_probe.values.clear();
        EXPECT_TRUE(m_central->WriteValue(m_id, "FFE2", CmdPacket(index), false));
        PumpUntil([&] { return !m_probe.LastOn("FFE2").isEmpty(); }, 1000);
        return m_probe.LastOn("FFE2");
    }

    QString m_key, m_id;
    // Declared before m_central, which holds a pointer to it, so the probe is destroyed later.
    Probe m_probe;
    std::unique_ptr<ZBleCentral> m_central;
};

} // namespace

TEST_F(BleCentralTest, StateAndConnectedPeripheralsOfferingTheService)
{
    // last() needs a non-empty list, so the first state must have arrived.
    ASSERT_TRUE(PumpUntil([&] { return !m_probe.states.isEmpty(); }));
    EXPECT_EQ(m_probe.states.last(), emBleState::PoweredOn);
    const QString other = ZSimHub::Instance().PlugBle(sSimTabletSpec(), QString(), /*offersService*/ false);
    ASSERT_FALSE(other.isEmpty());
    // Comparing the whole list shows both that the tablet is listed before this central connects
    // to it and that the one without the service is left out.
    EXPECT_EQ(m_central->RetrieveConnectedPeripherals({"FFE0"}), QStringList{m_id});
    EXPECT_TRUE(m_central->RetrieveConnectedPeripherals({"180F"}).isEmpty());

    ZSimHub::Instance().SetBleState(emBleState::PoweredOff);
    ASSERT_TRUE(PumpUntil([&] { return m_probe.states.last() == emBleState::PoweredOff; }));
    EXPECT_TRUE(m_central->RetrieveConnectedPeripherals({"FFE0"}).isEmpty());
    // With the radio off, a connection attempt has to be reported as a failure, not dropped
    // silently.
    m_central->Connect(m_id);
    ASSERT_TRUE(PumpUntil([&] { return m_probe.failed.contains(m_id); }));
    EXPECT_FALSE(m_probe.offMain);
}

TEST_F(BleCentralTest, DiscoveryFindsTheTwoCharacteristics)
{
    Attach();
    EXPECT_EQ(m_probe.services, QStringList{"FFE0"});
    ASSERT_EQ(m_probe.chars.size(), 2);
    EXPECT_EQ(m_probe.chars[0].uuid, "FFE1");
    EXPECT_TRUE(m_probe.chars[0].properties & sBleCharacteristic::PropNotify);
    EXPECT_EQ(m_probe.chars[1].uuid, "FFE2");
    EXPECT_TRUE(m_probe.chars[1].properties & sBleCharacteristic::PropWriteWithoutResponse);
    EXPECT_FALSE(m_probe.offMain);
}

TEST_F(BleCentralTest, CommandAnswersAsNotifications)
{
    Attach();
    const QByteArray id = Ask(ZSimTablet::IdxIdentity);
    ASSERT_EQ(id.size(), 20);
    EXPECT_EQ(quint8(id[1]), ZSimTablet::IdxIdentity);
    // The length is given explicitly because the terminating zero is part of the comparison;
    // without it the array would stop after five characters.
    EXPECT_EQ(id.mid(2, 6), QByteArray("CUS40\0", 6));
    EXPECT_EQ(id.mid(9, 4), QByteArray("B601"));
    EXPECT_EQ(id.mid(14, 6), QByteArray("1.2.03"));

    const QByteArray info = Ask(ZSimTablet::IdxInfo);
    ASSERT_EQ(info.size(), 18);
    // The value is sent low byte first: 0x45 | 0x23 << 8 | 0x01 << 16 gives 0x012345.
    EXPECT_EQ(quint8(info[2]) | quint8(info[3]) << 8 | quint8(info[4]) << 16, 0x012345);

    std::shared_ptr<ZSimTablet> tablet = ZSimHub::Instance().Tablet(m_key);
    ZSimTablet::sState s;
    s.brightnessLevel = 5;
    tablet->SetState(s);
    EXPECT_EQ(quint8(Ask(ZSimTablet::IdxBrightDown)[2]), 1);
    EXPECT_EQ(quint8(Ask(ZSimTablet::IdxBrightState)[2]), 8);

    tablet->SetSilent(ZSimTablet::IdxBattery, true);
    // Ask() runs into its limit here and returns the empty array. Only this index is silenced, so
    // the key group below is still answered.
    EXPECT_TRUE(Ask(ZSimTablet::IdxBattery).isEmpty()) << "a silent index gets no answer";

    tablet->SetDelayMs(50);
    EXPECT_EQ(quint8(Ask(ZSimTablet::IdxKeyGroup)[1]), ZSimTablet::IdxKeyGroup) << "a slow answer still comes";
}

TEST_F(BleCentralTest, PenDataAndRecords)
{
    Attach();
    const QByteArray report = ZSimTablet::PenReport(0x81, 300, 400, 1000, 5, -5);
    ASSERT_TRUE(ZSimHub::Instance().SendReport(m_key, report));
    ASSERT_TRUE(PumpUntil([&] { return !m_probe.LastOn("FFE1").isEmpty(); }));
    const QByteArray packet = m_probe.LastOn("FFE1");
    ASSERT_EQ(packet.size(), 20);
    // The report starts at byte 1 of the 20-byte packet, which leaves room for 19 bytes; the
    // 20-byte report below is therefore refused.
    EXPECT_EQ(packet.mid(1, report.size()), report);
    QString why;
    EXPECT_FALSE(ZSimHub::Instance().SendReport(m_key, QByteArray(20, '\x08'), &why));
    EXPECT_TRUE(why.contains("too long"));

    QByteArray record(64, '\0');
    record[0] = 0x18;
    EXPECT_TRUE(m_central->WriteValue(m_id, "FFE2", record, true));
    // Only this write asks for a response, so exactly one completion is expected; an empty error
    // means success.
    ASSERT_TRUE(PumpUntil([&] { return m_probe.writesDone == 1; }));
    EXPECT_TRUE(m_probe.writeErrors[0].isEmpty());
    const QVector<sSimRequest> log = ZSimHub::Instance().Tablet(m_key)->Requests();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().kind, sSimRequest::Record);
    EXPECT_EQ(log.last().data, record);
}

TEST_F(BleCentralTest, WritesNeedDiscoveryAndTheRightProperty)
{
    m_central->SetPeripheralDelegate(m_id, &m_probe);
    EXPECT_FALSE(m_central->WriteValue(m_id, "FFE2", CmdPacket(181), false)) << "not connected";
    m_central->Connect(m_id);
    ASSERT_TRUE(PumpUntil([&] { return m_probe.connected.contains(m_id); }));
    EXPECT_FALSE(m_central->WriteValue(m_id, "FFE2", CmdPacket(181), false)) << "not discovered";

    // This tablet's FFE2 lacks the write-without-response property, so the same packet must be
    // refused in one mode and accepted in the other.
    const QString strict = ZSimHub::Instance().PlugBle(sSimTabletSpec(), QString(), true, /*writeWithoutResponse*/ false);
    sSimDevice d;
    ASSERT_TRUE(ZSimHub::Instance().Find(strict, d));
    m_central->SetPeripheralDelegate(d.peripheral, &m_probe);
    m_central->Connect(d.peripheral);
    // Issued without waiting for the connection or the services, so the test also relies on the
    // central working through the requests in order.
    m_central->DiscoverServices(d.peripheral, {"FFE0"});
    m_central->DiscoverCharacteristics(d.peripheral, "FFE0", {"FFE2"});
    ASSERT_TRUE(PumpUntil([&] { return m_probe.chars.size() == 1; }));
    EXPECT_FALSE(m_probe.chars[0].properties & sBleCharacteristic::PropWriteWithoutResponse);
    EXPECT_FALSE(m_central->WriteValue(d.peripheral, "FFE2", CmdPacket(181), false));
    EXPECT_TRUE(m_central->WriteValue(d.peripheral, "FFE2", CmdPacket(181), true));
}

TEST_F(BleCentralTest, DisconnectionsAreReported)
{
    // The order matters: after a cancel the tablet is still plugged and Attach() works again,
    // while after the unplug it could not, so that case comes last.
    struct Case {
        const char* what;
        bool byUs;
    } cases[] = {{"cancelled by the central", true}, {"tablet gone", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning keeps the probe's address, so the central's delegate pointers stay valid,
        // while old entries can no longer satisfy the waits in Attach().
        m_probe = Probe();
        Attach();
        if (c.byUs)
            m_central->CancelConnection(m_id);
        else
            ZSimHub::Instance().Unplug(m_key);
        ASSERT_TRUE(PumpUntil([&] { return m_probe.disconnected.contains(m_id); }));
        // The error text is empty for our own cancel and filled when the tablet disappears.
        EXPECT_EQ(m_probe.disconnectErrors.last().isEmpty(), c.byUs);
        EXPECT_FALSE(m_central->IsConnected(m_id));
        EXPECT_FALSE(m_central->WriteValue(m_id, "FFE2", CmdPacket(181), false));
        EXPECT_FALSE(m_probe.offMain);
    }
    EXPECT_TRUE(m_central->RetrieveConnectedPeripherals({"FFE0"}).isEmpty());
}

TEST_F(BleCentralTest, DestroyedCentralGetsNoQueuedCalls)
{
    Attach();
    ZSimHub::Instance().SendReport(m_key, ZSimTablet::LeaveReport());
    // Counted before the loop runs again; the report sent above must not raise it once the central
    // is gone.
    const int before = m_probe.values.size();
    m_central.reset();
    ASSERT_TRUE(TestHelper::WaitPosted());
    EXPECT_EQ(m_probe.values.size(), before);
}
