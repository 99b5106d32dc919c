/*
 * Plays a Bluetooth central against the simulated devices of ZSimHub. The hub is given m_state,
 * whose links map holds per peripheral the delegate, the connection flag and what discovery has
 * found; the methods here touch that map under the hub's mutex. Calls update the state at once and
 * report through ZSimMainQueue with the central's gate. A client uses Connect and
 * SetPeripheralDelegate first, then DiscoverServices, DiscoverCharacteristics, and last
 * notifications and writes, since the later steps check what the earlier ones left.
 */
#include "platform/ble/ZBleCentral.h"

#include "platform/sim/ZSimHub.h"

struct ZBleCentral::Impl : ZSimBleCentralState {};

namespace {

const QString kService = QStringLiteral("FFE0");
using ZSimBle::kPenChar;
using ZSimBle::kCmdChar;

// Ids and UUIDs are compared and stored in this one form, so " ffe0" and "FFE0" mean the same
// service. Link keys and the ids given to callbacks have it too.
QString Norm(const QString& uuid) { return uuid.trimmed().toUpper(); }

} // namespace

ZBleCentral::ZBleCentral(const sBleCentralDelegate* delegate) : m_state(std::make_shared<Impl>())
{
    m_state->delegate = delegate;
    ZSimHub::Instance().AddCentral(m_state);
}

ZBleCentral::~ZBleCentral()
{
    ZSimHub::Instance().RemoveCentral(m_state);
    m_state->gate->Close();
}

emBleState ZBleCentral::State() const { return ZSimHub::Instance().BleState(); }

QStringList ZBleCentral::RetrieveConnectedPeripherals(const QStringList& services) const
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    QStringList out;
    if (hub.BleState() != emBleState::PoweredOn)
        return out;
    bool wantsTablet = false;
    for (const QString& s : services)
        wantsTablet = wantsTablet || Norm(s) == kService;
    // A query that does not name the tablet's service gets nothing, and that includes an empty
    // list; DiscoverServices takes an empty list the other way, as a wish for everything.
    if (!wantsTablet)
        return out;
    for (const QString& key : hub.Devices()) {
        sSimDevice d;
        if (hub.Find(key, d) && d.ble && d.offersService)
            out << d.peripheral;
    }
    return out;
}

void ZBleCentral::Connect(const QString& peripheral)
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    const sBleCentralDelegate* d = m_state->delegate;
    const QString id = Norm(peripheral);
    if (hub.BleState() != emBleState::PoweredOn || !hub.DeviceByPeripheral(id)) {
        // The lambda carries the raw delegate pointer, so the delegate has to stay valid for as
        // long as a posted callback can run.
        ZSimMainQueue::Post(m_state->gate, [d, id]() {
            if (d->failToConnect)
                d->failToConnect(id, QStringLiteral("peripheral not available"));
        });
        return;
    }
    // Creates the link when there is none. SetPeripheralDelegate may have made it earlier, and its
    // delegate is then kept.
    ZSimBleLink& link = m_state->links[id];
    if (link.connected)
        return;
    // Set before the callback is posted, so IsConnected is already true and a second Connect posts
    // nothing.
    link.connected = true;
    ZSimMainQueue::Post(m_state->gate, [d, id]() {
        if (d->connected)
            d->connected(id);
    });
}

void ZBleCentral::CancelConnection(const QString& peripheral)
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    const QString id = Norm(peripheral);
    auto it = m_state->links.find(id);
    if (it == m_state->links.end())
        return;
    // Read now because erase invalidates the iterator. A link that only held a delegate goes
    // without a disconnected callback.
    const bool wasConnected = it->connected;
    // Drops the peripheral delegate and the discovery results too: after a new Connect they have
    // to be set and found again.
    m_state->links.erase(it);
    if (!wasConnected)
        return;
    const sBleCentralDelegate* d = m_state->delegate;
    ZSimMainQueue::Post(m_state->gate, [d, id]() {
        if (d->disconnected)
            d->disconnected(id, QString());
    });
}

bool ZBleCentral::IsConnected(const QString& peripheral) const
{
    QMutexLocker lock(&ZSimHub::Instance().Mutex());
    auto it = m_state->links.constFind(Norm(peripheral));
    return it != m_state->links.constEnd() && it->connected;
}

void ZBleCentral::SetPeripheralDelegate(const QString& peripheral, const sBlePeripheralDelegate* delegate)
{
    QMutexLocker lock(&ZSimHub::Instance().Mutex());
    m_state->links[Norm(peripheral)].delegate = delegate;
}

void ZBleCentral::DiscoverServices(const QString& peripheral, const QStringList& services)
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    const QString id = Norm(peripheral);
    auto it = m_state->links.find(id);
    if (it == m_state->links.end() || !it->connected || !it->delegate)
        return;
    const sSimDevice* dev = hub.DeviceByPeripheral(id);
    QStringList found;
    bool wanted = services.isEmpty();
    for (const QString& s : services)
        wanted = wanted || Norm(s) == kService;
    if (dev && dev->offersService && wanted)
        found << kService;
    // DiscoverCharacteristics depends on this flag; a later search that finds nothing takes it
    // back.
    it->servicesFound = !found.isEmpty();
    const sBlePeripheralDelegate* d = it->delegate;
    ZSimMainQueue::Post(m_state->gate, [d, id, found]() {
        if (d->servicesDiscovered)
            d->servicesDiscovered(id, found, QString());
    });
}

void ZBleCentral::DiscoverCharacteristics(const QString& peripheral, const QString& service, const QStringList& chars)
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    const QString id = Norm(peripheral);
    auto it = m_state->links.find(id);
    if (it == m_state->links.end() || !it->connected || !it->delegate)
        return;
    const sSimDevice* dev = hub.DeviceByPeripheral(id);
    const sBlePeripheralDelegate* d = it->delegate;
    const QString svc = Norm(service);
    if (!dev || !it->servicesFound || svc != kService) {
        ZSimMainQueue::Post(m_state->gate, [d, id, svc]() {
            if (d->characteristicsDiscovered)
                d->characteristicsDiscovered(id, svc, {}, QStringLiteral("service not discovered"));
        });
        return;
    }
    QVector<sBleCharacteristic> found;
    // No names means both characteristics. Unknown ones are skipped without an error, so the
    // answer can be an empty list.
    for (const QString& c : chars.isEmpty() ? QStringList{kPenChar, kCmdChar} : chars) {
        const QString u = Norm(c);
        sBleCharacteristic ch;
        ch.uuid = u;
        if (u == kPenChar)
            ch.properties = sBleCharacteristic::PropNotify;
        else if (u == kCmdChar)
            ch.properties = sBleCharacteristic::PropNotify | sBleCharacteristic::PropWrite
                | (dev->writeWithoutResponse ? sBleCharacteristic::PropWriteWithoutResponse : 0);
        else
            continue;
        // SetNotifyValue and WriteValue accept only characteristics recorded here.
        it->chars.insert(u);
        found.append(ch);
    }
    ZSimMainQueue::Post(m_state->gate, [d, id, svc, found]() {
        if (d->characteristicsDiscovered)
            d->characteristicsDiscovered(id, svc, found, QString());
    });
}

void ZBleCentral::SetNotifyValue(const QString& peripheral, const QString& characteristic, bool on)
{
    QMutexLocker lock(&ZSimHub::Instance().Mutex());
    auto it = m_state->links.find(Norm(peripheral));
    if (it == m_state->links.end() || !it->chars.contains(Norm(characteristic)))
        return;
    if (on)
        it->notifying.insert(Norm(characteristic));
    else
        it->notifying.remove(Norm(characteristic));
}

bool ZBleCentral::WriteValue(const QString& peripheral, const QString& characteristic, const QByteArray& value,
                             bool withResponse)
{
    const QString id = Norm(peripheral);
    const QString ch = Norm(characteristic);
    {
        ZSimHub& hub = ZSimHub::Instance();
        QMutexLocker lock(&hub.Mutex());
        auto it = m_state->links.find(id);
        if (it == m_state->links.end() || !it->connected || !it->chars.contains(ch))
            return false;
        const sSimDevice* dev = hub.DeviceByPeripheral(id);
        // A write without response needs a device that supports it; one with response passes
        // either way.
        if (!dev || (!withResponse && !dev->writeWithoutResponse))
            return false;
    }
    // Runs after the block above has released its lock. The true below says that the write was
    // handed over, not how the device took it.
    ZSimHub::Instance().BleWrite(m_state, id, ch, value, withResponse);
    return true;
}
