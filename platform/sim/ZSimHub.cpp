/*
 * Holds the simulated devices, their HID interfaces, and the HID managers and Bluetooth centrals
 * that watch them, in one singleton under a recursive mutex. Plugging and unplugging change the
 * records and tell the watchers; reports and writes find their device by key or peripheral and end
 * in callbacks. Callbacks are not called directly but posted to the main queue behind a gate.
 * Those that carry a weak pointer look their target up again when they run, because a manager or
 * link may be gone by then.
 */
#include "platform/sim/ZSimHub.h"

#include <QUuid>

namespace {

using ZSimBle::kCmdChar;
using ZSimBle::kPenChar;
const quint8 kCmdMark = 0xCD;

// Must run without the hub's mutex held: Close waits for a running callback, and that callback may
// be waiting for the mutex, which would deadlock.
void CloseGates(const QVector<ZSimGatePtr>& gates)
{
    for (const ZSimGatePtr& g : gates)
        g->Close();
}

} // namespace

ZSimHub& ZSimHub::Instance()
{
    static ZSimHub hub;
    return hub;
}

// Zero in a matching field accepts any value: vendor 0, usage page 13 and usage 0 take every
// vendor's interfaces on page 13.
bool ZSimHub::Matches(const ZHidManager::sMatching& m, const ZSimHidInterface& i)
{
    return (m.vendorId == 0 || m.vendorId == i.vendorId) && (m.usagePage == 0 || m.usagePage == i.usagePage)
        && (m.usage == 0 || m.usage == i.usage);
}

QString ZSimHub::PlugUsb(const sSimTabletSpec& spec, quint32 location)
{
    QMutexLocker lock(&m_mutex);
    // The counter starts at 0x14100000, so the first slot picked is 0x14110000. After 0xFFFF0000
    // the 32-bit sum wraps to 0, which the loop passes over, and slots freed earlier come round
    // again.
    if (location == 0) {
        // Each of the 0xFFFF slots is looked at once at most.
        for (int tries = 0; tries < 0x10000 && (location == 0 || DeviceByLocation(location)); ++tries)
            location = (m_nextLocation += 0x10000);
        if (location == 0 || DeviceByLocation(location))
            return QString();
    } else if (DeviceByLocation(location)) {
        return QString();
    }
    sSimDevice dev;
    // The location is written in decimal: 0x14110000 gives "usb:336658432".
    dev.key = QStringLiteral("usb:%1").arg(location);
    dev.tablet = std::make_shared<ZSimTablet>(spec);
    dev.tablet->SetKey(dev.key);
    dev.location = location;
    // A spec that asks for no interfaces still gets one. They share the location and differ only
    // by id.
    for (int n = 0; n < qMax(1, spec.hidInterfaces); ++n) {
        ZSimHidInterface i;
        i.id = m_nextInterface++;
        i.deviceKey = dev.key;
        i.location = location;
        i.vendorId = spec.vendorId;
        i.productId = spec.productId;
        i.usagePage = spec.usagePage;
        i.usage = spec.usage;
        m_interfaces.insert(i.id, i);
        dev.interfaces.append(i.id);
    }
    m_devices.insert(dev.key, dev);
    m_usbByLocation.insert(location, dev.key);
    // AnnounceTo locks the mutex again, which works because it is recursive. It passes over
    // managers that are not both open and scheduled.
    for (const auto& m : m_managers)
        AnnounceTo(m);
    return dev.key;
}

QString ZSimHub::PlugBle(const sSimTabletSpec& spec, const QString& peripheral, bool offersService,
                         bool writeWithoutResponse)
{
    QMutexLocker lock(&m_mutex);
    // Trimmed and upper-cased, so " ab12 " and "AB12" are the same peripheral. DeviceByPeripheral
    // compares exactly, so lookups must use this form.
    QString id = peripheral.trimmed().toUpper();
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (DeviceByPeripheral(id))
        return QString();
    sSimDevice dev;
    dev.key = QStringLiteral("ble:") + id;
    dev.ble = true;
    dev.tablet = std::make_shared<ZSimTablet>(spec);
    dev.tablet->SetKey(dev.key);
    dev.peripheral = id;
    dev.offersService = offersService;
    dev.writeWithoutResponse = writeWithoutResponse;
    m_devices.insert(dev.key, dev);
    return dev.key;
}

bool ZSimHub::Unplug(const QString& key)
{
    QVector<ZSimGatePtr> closing;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_devices.find(key);
        if (it == m_devices.end())
            return false;
        // A copy, because the entry is erased next while its interfaces and peripheral are still
        // needed.
        const sSimDevice dev = *it;
        m_devices.erase(it);
        if (!dev.ble)
            m_usbByLocation.remove(dev.location);
        bool announced = false;
        for (quint64 id : dev.interfaces) {
            // Marked rather than removed, so AnnounceTo no longer offers it while removal
            // callbacks can still read the record.
            m_interfaces[id].present = false;
            auto in = m_inputs.find(id);
            if (in != m_inputs.end()) {
                closing.append(in->gate);
                m_inputs.erase(in);
            }
            for (const auto& m : m_managers) {
                // Only managers that were told of the arrival hear of the removal.
                if (!m->announced.remove(id))
                    continue;
                announced = true;
                std::weak_ptr<ZSimHidManagerState> weak = m;
                ZSimMainQueue::Post(m->gate, [this, weak, id]() {
                    // The callback is copied under the mutex and called after it is released, so
                    // the client's code does not run inside this lock.
                    HidDeviceCallback cb;
                    if (auto s = weak.lock()) {
                        QMutexLocker l(&m_mutex);
                        cb = s->removeCb;
                    }
                    if (cb)
                        cb(HidDeviceRef{id});
                });
            }
        }
        // The records stay readable for the removal callbacks, then go.
        const QVector<quint64> ids = dev.interfaces;
        auto forget = [this, ids]() {
            QMutexLocker l(&m_mutex);
            for (quint64 id : ids)
                m_interfaces.remove(id);
        };
        // Posted last, so it runs after the removal callbacks above. It has a gate of its own,
        // because closing a manager's gate must not cancel the cleanup. With nothing announced, no
        // callback needs the records and they go at once.
        if (announced)
            ZSimMainQueue::Post(std::make_shared<ZSimGate>(), forget);
        else
            forget();
        if (dev.ble) {
            for (const auto& c : m_centrals) {
                auto link = c->links.find(dev.peripheral);
                if (link == c->links.end())
                    continue;
                const bool wasConnected = link->connected;
                c->links.erase(link);
                // A link that never got connected disappears without a disconnected callback.
                if (!wasConnected)
                    continue;
                // The bare delegate pointer travels with the callback, so the central's gate has
                // to be closed before its delegate is destroyed.
                const sBleCentralDelegate* d = c->delegate;
                const QString id = dev.peripheral;
                ZSimMainQueue::Post(c->gate, [d, id]() {
                    if (d->disconnected)
                        d->disconnected(id, QStringLiteral("connection lost"));
                });
            }
        }
    }
    // Done after the lock's scope has ended; on return, no input callback of this device starts
    // any more.
    CloseGates(closing);
    return true;
}

void ZSimHub::UnplugAll()
{
    // Devices returns a copy of the keys, so Unplug may change the map during the loop.
    for (const QString& key : Devices())
        Unplug(key);
}

QStringList ZSimHub::Devices() const
{
    QMutexLocker lock(&m_mutex);
    return m_devices.keys();
}

// The copy is a snapshot, except that its tablet pointer still leads to the live tablet. When the
// key is unknown, `out` is left as it was.
bool ZSimHub::Find(const QString& key, sSimDevice& out) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_devices.find(key);
    if (it == m_devices.end())
        return false;
    out = *it;
    return true;
}

std::shared_ptr<ZSimTablet> ZSimHub::Tablet(const QString& key) const
{
    sSimDevice d;
    return Find(key, d) ? d.tablet : nullptr;
}

Json::Value ZSimHub::DeviceJson(const QString& key) const
{
    sSimDevice d;
    if (!Find(key, d))
        return Json::Value();
    // The tablet is asked after Find has released the mutex. The simulation's own fields are added
    // on top of the spec's JSON.
    Json::Value v = d.tablet->Spec().ToJson();
    v["device"] = d.key.toStdString();
    v["route"] = d.ble ? "ble" : "usb";
    if (d.ble)
        v["peripheral"] = d.peripheral.toStdString();
    else
        v["location"] = d.location;
    v["state"] = d.tablet->StateJson();
    return v;
}

// True means the report was accepted, not that somebody received it: a USB device whose interfaces
// have no input open gives true as well.
bool ZSimHub::SendReport(const QString& key, const QByteArray& report, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QMutexLocker lock(&m_mutex);
    auto it = m_devices.find(key);
    if (it == m_devices.end())
        return fail(QStringLiteral("no such device"));
    if (report.isEmpty())
        return fail(QStringLiteral("empty report"));
    if (it->ble) {
        if (report.size() > kMaxBleReport)
            return fail(QStringLiteral("report too long (at most %1 bytes over Bluetooth)").arg(kMaxBleReport));
        // A packet is 20 bytes: a zero byte, the report, then zero padding. An 8-byte report gets
        // 11 bytes of padding, and one of kMaxBleReport, 19 bytes, gets none.
        QByteArray packet(1, '\0');
        packet += report;
        packet.append(QByteArray(20 - packet.size(), '\0'));
        NotifyBle(it->peripheral, kPenChar, packet);
        return true;
    }
    if (report.size() > kMaxUsbReport)
        return fail(QStringLiteral("report too long (at most %1 bytes)").arg(kMaxUsbReport));
    for (quint64 id : it->interfaces) {
        auto in = m_inputs.find(id);
        if (in == m_inputs.end())
            continue;
        const HidReportCallback cb = in->cb;
        // Cut to the reader's buffer: a 10-byte report for an 8-byte buffer arrives as its first 8
        // bytes. The closure owns this copy, which keeps the pointer given to the callback valid.
        const QByteArray data = report.left(in->bufferLength);
        ZSimMainQueue::Post(in->gate, [cb, data, id]() {
            cb(HidDeviceRef{id}, reinterpret_cast<const quint8*>(data.constData()), data.size());
        });
    }
    return true;
}

void ZSimHub::NotifyBle(const QString& peripheral, const QString& characteristic, const QByteArray& value)
{
    QMutexLocker lock(&m_mutex);
    for (const auto& c : m_centrals) {
        auto link = c->links.find(peripheral);
        // Checked here and once more on delivery, since the link may drop or its notifications be
        // turned off while the callback waits in the queue.
        if (link == c->links.end() || !link->connected || !link->notifying.contains(characteristic))
            continue;
        std::weak_ptr<ZSimBleCentralState> weak = c;
        ZSimMainQueue::Post(c->gate, [this, weak, peripheral, characteristic, value]() {
            const sBlePeripheralDelegate* d = nullptr;
            if (auto s = weak.lock()) {
                QMutexLocker l(&m_mutex);
                auto ln = s->links.find(peripheral);
                if (ln != s->links.end() && ln->connected && ln->notifying.contains(characteristic))
                    d = ln->delegate;
            }
            if (d && d->valueUpdated)
                d->valueUpdated(peripheral, characteristic, value);
        });
    }
}

void ZSimHub::BleWrite(const std::shared_ptr<ZSimBleCentralState>& c, const QString& peripheral,
                       const QString& characteristic, const QByteArray& value, bool withResponse)
{
    // Taken under the mutex and used after its release; the shared pointer keeps the tablet alive
    // if it is unplugged in the meantime.
    std::shared_ptr<ZSimTablet> tablet;
    {
        QMutexLocker lock(&m_mutex);
        sSimDevice* dev = DeviceByPeripheral(peripheral);
        if (!dev)
            return;
        tablet = dev->tablet;
    }
    bool ok = true;
    // Eight bytes that start with the mark are a command, with its index in the second byte: CD 05
    // and six more bytes run command 5, and the answer is CD 05 followed by the payload. Other
    // values written to this characteristic are handed to Record.
    if (characteristic == kCmdChar && value.size() == 8 && quint8(value[0]) == kCmdMark) {
        const int index = quint8(value[1]);
        QByteArray payload;
        if (tablet->Command(index, false, payload)) {
            QByteArray answer;
            answer.append(char(kCmdMark));
            answer.append(char(index));
            answer += payload;
            const ZSimGatePtr gate = std::make_shared<ZSimGate>();   // the answer outlives no link: checked on delivery
            ZSimMainQueue::PostDelayed(tablet->DelayMs(), gate, [this, peripheral, answer]() {
                NotifyBle(peripheral, kCmdChar, answer);
            });
        } else {
            // A command without an answer still counts as a good write, unless the tablet is set
            // to fail that index.
            ok = !tablet->IsFailing(index);
        }
    } else if (characteristic == kCmdChar) {
        ok = tablet->Record(value);
    }
    // Without a response requested, a failed write goes unreported.
    if (withResponse) {
        QMutexLocker lock(&m_mutex);
        std::weak_ptr<ZSimBleCentralState> weak = c;
        ZSimMainQueue::Post(c->gate, [this, weak, peripheral, characteristic, ok]() {
            const sBlePeripheralDelegate* d = nullptr;
            if (auto s = weak.lock()) {
                QMutexLocker l(&m_mutex);
                auto ln = s->links.find(peripheral);
                if (ln != s->links.end() && ln->connected)
                    d = ln->delegate;
            }
            if (d && d->writeDone)
                d->writeDone(peripheral, characteristic, ok ? QString() : QStringLiteral("write failed"));
        });
    }
}

void ZSimHub::SetBleState(emBleState state)
{
    QMutexLocker lock(&m_mutex);
    m_bleState = state;
    for (const auto& c : m_centrals) {
        // Links vanish here without a disconnected callback; the central learns of it from
        // stateChanged alone. Turning the radio on again does not bring them back.
        if (state != emBleState::PoweredOn)
            c->links.clear();
        const sBleCentralDelegate* d = c->delegate;
        ZSimMainQueue::Post(c->gate, [d, state]() {
            if (d->stateChanged)
                d->stateChanged(state);
        });
    }
}

emBleState ZSimHub::BleState() const
{
    QMutexLocker lock(&m_mutex);
    return m_bleState;
}

void ZSimHub::SetHidAvailable(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_hidAvailable = on;
}

bool ZSimHub::HidAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_hidAvailable;
}

void ZSimHub::Reset()
{
    UnplugAll();
    QMutexLocker lock(&m_mutex);
    m_hidAvailable = true;
    // Called only on a real change, so centrals get no needless stateChanged. Registered managers
    // and centrals stay, and the id and location counters run on.
    if (m_bleState != emBleState::PoweredOn)
        SetBleState(emBleState::PoweredOn);
}

// The pointer leads into the map, so hold Mutex() while using it. An unplugged interface is still
// found, with `present` false, until its record is forgotten.
ZSimHidInterface* ZSimHub::Interface(quint64 id)
{
    auto it = m_interfaces.find(id);
    return it == m_interfaces.end() ? nullptr : &*it;
}

sSimDevice* ZSimHub::DeviceByLocation(quint32 location)
{
    const auto key = m_usbByLocation.constFind(location);
    if (key == m_usbByLocation.cend())
        return nullptr;
    auto it = m_devices.find(*key);
    return it == m_devices.end() ? nullptr : &*it;
}

// Searches all devices for an exact match; the pointer needs the same care as that of Interface.
sSimDevice* ZSimHub::DeviceByPeripheral(const QString& peripheral)
{
    for (auto& d : m_devices)
        if (d.ble && d.peripheral == peripheral)
            return &d;
    return nullptr;
}

void ZSimHub::AddManager(const std::shared_ptr<ZSimHidManagerState>& m)
{
    QMutexLocker lock(&m_mutex);
    if (!m_managers.contains(m))
        m_managers.append(m);
}

// Stops later announcements only; callbacks already posted still run while the gate is open and
// the state is alive.
void ZSimHub::RemoveManager(const std::shared_ptr<ZSimHidManagerState>& m)
{
    QMutexLocker lock(&m_mutex);
    m_managers.removeAll(m);
}

void ZSimHub::AnnounceTo(const std::shared_ptr<ZSimHidManagerState>& m)
{
    QMutexLocker lock(&m_mutex);
    if (!m->open || !m->scheduled)
        return;
    for (const ZSimHidInterface& i : m_interfaces) {
        if (!i.present || !Matches(m->matching, i) || m->announced.contains(i.id))
            continue;
        // Noted when posted rather than when delivered, so a second call before the main queue
        // runs does not announce the interface twice.
        m->announced.insert(i.id);
        std::weak_ptr<ZSimHidManagerState> weak = m;
        const quint64 id = i.id;
        ZSimMainQueue::Post(m->gate, [this, weak, id]() {
            HidDeviceCallback cb;
            if (auto s = weak.lock()) {
                QMutexLocker l(&m_mutex);
                cb = s->matchCb;
            }
            if (cb)
                cb(HidDeviceRef{id});
        });
    }
}

void ZSimHub::AddCentral(const std::shared_ptr<ZSimBleCentralState>& c)
{
    QMutexLocker lock(&m_mutex);
    m_centrals.append(c);
    const sBleCentralDelegate* d = c->delegate;
    const emBleState state = m_bleState;
    // A new central is told the present state even though nothing changed, through the queue and
    // not from inside this call.
    ZSimMainQueue::Post(c->gate, [d, state]() {
        if (d->stateChanged)
            d->stateChanged(state);
    });
}

void ZSimHub::RemoveCentral(const std::shared_ptr<ZSimBleCentralState>& c)
{
    QMutexLocker lock(&m_mutex);
    m_centrals.removeAll(c);
}
