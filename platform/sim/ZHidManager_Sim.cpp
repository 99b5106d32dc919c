/*
 * Presents the hub's simulated interfaces as HID devices. A manager's own state (matching,
 * callbacks, open and scheduled flags) is shared with the hub, which is asked to announce devices
 * to it; property, feature report and input report calls work on the device alone and ask nothing
 * of the manager. The hub's mutex guards this state and is released before a tablet command runs
 * or an input gate is closed.
 */
#include "platform/hid/ZHidManager.h"

#include "platform/sim/ZSimHub.h"

struct ZHidManager::Impl : ZSimHidManagerState {};

ZHidManager::ZHidManager(const sMatching& matching) : m_state(std::make_shared<Impl>())
{
    m_state->matching = matching;
    ZSimHub::Instance().AddManager(m_state);
}

ZHidManager::~ZHidManager()
{
    ZSimHub::Instance().RemoveManager(m_state);
    m_state->gate->Close();
}

bool ZHidManager::Open()
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    if (!hub.HidAvailable())
        return false;
    m_state->open = true;
    // Called here and in ScheduleOnMainLoop, so whichever of the two comes second runs with both
    // flags set.
    hub.AnnounceTo(m_state);
    return true;
}

void ZHidManager::Close()
{
    QMutexLocker lock(&ZSimHub::Instance().Mutex());
    m_state->open = false;
    // Forgets which devices were announced, which Unschedule does not do.
    m_state->announced.clear();
}

void ZHidManager::SetMatchingCallback(HidDeviceCallback cb)
{
    QMutexLocker lock(&ZSimHub::Instance().Mutex());
    m_state->matchCb = std::move(cb);
}

void ZHidManager::SetRemovalCallback(HidDeviceCallback cb)
{
    QMutexLocker lock(&ZSimHub::Instance().Mutex());
    m_state->removeCb = std::move(cb);
}

void ZHidManager::ScheduleOnMainLoop()
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    m_state->scheduled = true;
    hub.AnnounceTo(m_state);
}

void ZHidManager::Unschedule()
{
    QMutexLocker lock(&ZSimHub::Instance().Mutex());
    m_state->scheduled = false;
}

QVector<HidDeviceRef> ZHidManager::Devices() const
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    QVector<HidDeviceRef> out;
    if (!m_state->open)
        return out;
    // Walks the devices and then their interfaces, so one device can give several references.
    // Interfaces that are not present or do not match are left out.
    for (const QString& key : hub.Devices()) {
        sSimDevice d;
        if (!hub.Find(key, d))
            continue;
        for (quint64 id : d.interfaces) {
            const ZSimHidInterface* i = hub.Interface(id);
            if (i && i->present && ZSimHub::Matches(m_state->matching, *i))
                out.append(HidDeviceRef{id});
        }
    }
    return out;
}

bool ZHidManager::GetProperty(HidDeviceRef dev, const QString& key, qint64& value)
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    // The interface only has to be known, not present. `value` keeps its old content when the
    // interface or the key is unknown.
    const ZSimHidInterface* i = hub.Interface(dev.id);
    if (!i)
        return false;
    if (key == QLatin1String("LocationID"))
        value = i->location;
    else if (key == QLatin1String("VendorID"))
        value = i->vendorId;
    else if (key == QLatin1String("ProductID"))
        value = i->productId;
    else if (key == QLatin1String("PrimaryUsagePage"))
        value = i->usagePage;
    else if (key == QLatin1String("PrimaryUsage"))
        value = i->usage;
    else
        return false;
    return true;
}

bool ZHidManager::IsPresent(HidDeviceRef dev)
{
    ZSimHub& hub = ZSimHub::Instance();
    QMutexLocker lock(&hub.Mutex());
    const ZSimHidInterface* i = hub.Interface(dev.id);
    return i && i->present;
}

// The tablet gives as feature report `id` its answer to the command of that
// index, in the 8-bit form of its Bluetooth answers.
bool ZHidManager::GetFeatureReport(HidDeviceRef dev, int reportId, QByteArray& report, int size)
{
    report.clear();
    // The id has to fit the report's first byte, and `size` counts that byte.
    if (reportId < 1 || reportId > 255 || size < 1)
        return false;
    ZSimHub& hub = ZSimHub::Instance();
    // Shared ownership keeps the tablet alive after the lock is released, so Command runs without
    // holding up the hub.
    std::shared_ptr<ZSimTablet> tablet;
    {
        QMutexLocker lock(&hub.Mutex());
        const ZSimHidInterface* i = hub.Interface(dev.id);
        if (!i || !i->present)
            return false;
        tablet = hub.Tablet(i->deviceKey);
    }
    QByteArray payload;
    if (!tablet || !tablet->Command(reportId, false, payload))
        return false;
    // The result is exactly `size` bytes. With id 2 and a 5-byte payload, size 8 gives the 2, the
    // payload and two zeros; size 4 gives the 2 and the payload's first three bytes.
    report = QByteArray(size, '\0');
    report[0] = char(reportId);
    report.replace(1, qMin(payload.size(), size - 1), payload.left(size - 1));
    return true;
}

bool ZHidManager::RegisterInputReportCallback(HidDeviceRef dev, int bufferLength, HidReportCallback cb)
{
    if (!cb || bufferLength <= 0)
        return false;
    ZSimGatePtr old;
    {
        ZSimHub& hub = ZSimHub::Instance();
        QMutexLocker lock(&hub.Mutex());
        const ZSimHidInterface* i = hub.Interface(dev.id);
        if (!i || !i->present)
            return false;
        // Inputs are kept per device, not per manager, so a new registration replaces any earlier
        // one. Each gets its own gate, so closing the old one leaves the new callback alone.
        auto& inputs = hub.Inputs();
        auto it = inputs.find(dev.id);
        if (it != inputs.end())
            old = it->gate;
        ZSimHidInput in;
        in.gate = std::make_shared<ZSimGate>();
        in.cb = std::move(cb);
        in.bufferLength = bufferLength;
        inputs.insert(dev.id, in);
    }
    if (old)
        old->Close();
    return true;
}

void ZHidManager::UnregisterInputReportCallback(HidDeviceRef dev)
{
    ZSimGatePtr gate;
    {
        ZSimHub& hub = ZSimHub::Instance();
        QMutexLocker lock(&hub.Mutex());
        auto it = hub.Inputs().find(dev.id);
        if (it == hub.Inputs().end())
            return;
        // Copied out, since erase destroys the entry that holds it.
        gate = it->gate;
        hub.Inputs().erase(it);
    }
    gate->Close();
}
