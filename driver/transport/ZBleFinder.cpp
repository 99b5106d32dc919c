/*
 * Keeps one connection object per tablet that the system has connected over Bluetooth LE and
 * routes its data to whoever attached a handler. A powered-on state or a rescan runs ScanBLE,
 * which connects new peripherals; the central's callbacks then discover services and
 * characteristics until both needed ones are found and the peripheral is reported ready. Values
 * flow through OnValueUpdated to the handler, and commands go back through Write. Losing the
 * connection or the powered-on state reports the peripheral as gone and retires its object.
 */
#include "driver/transport/ZBleFinder.h"

#include "driver/transport/TabletProtocol.h"

#include <QDebug>
#include <QMutexLocker>

namespace {

// The Ble_ functions take this lock first and the finder's own second. Data handlers run under the
// finder's lock, so one that called a Ble_ function would take them in the opposite order and
// could deadlock with another thread.
QRecursiveMutex g_finderLock;
std::unique_ptr<BlueDevFinder> g_finder;

} // namespace

BluConnectObj::BluConnectObj(BlueDevFinder* finder, const QString& id) : m_pFinder(finder), m_id(id)
{
    // The lambdas hold a bare this, and the central is given a pointer to m_Delegate, so the
    // object must stay in place while the central may still call it.
    m_Delegate.servicesDiscovered = [this](const QString& peripheral, const QStringList& services,
                                           const QString& error) { OnServicesDiscovered(peripheral, services, error); };
    m_Delegate.characteristicsDiscovered = [this](const QString& peripheral, const QString& service,
                                                  const QVector<sBleCharacteristic>& chars, const QString& error) {
        OnCharacteristicsDiscovered(peripheral, service, chars, error);
    };
    m_Delegate.valueUpdated = [this](const QString& peripheral, const QString& characteristic,
                                     const QByteArray& value) { OnValueUpdated(peripheral, characteristic, value); };
}

bool BluConnectObj::Write(const QByteArray& value)
{
    // No command can be sent until the command characteristic has been found, some time after the
    // peripheral enters the map.
    if (!m_bCmd)
        return false;
    return m_pFinder->Central()->WriteValue(m_id, BlueDevFinder::kCmdChar, value, !m_bWithoutResponse);
}

bool BluConnectObj::GetStringDesc(int index)
{
    QByteArray packet(8, '\0');
    // A command is 0xCD, the index and six zero bytes: 181 goes out as CD B5 00 00 00 00 00 00.
    packet[0] = char(0xCD);
    packet[1] = char(index);
    return Write(packet);
}

bool BluConnectObj::SendData(const QByteArray& data) { return Write(data); }

void BluConnectObj::OnServicesDiscovered(const QString& peripheral, const QStringList& services, const QString& error)
{
    if (!error.isEmpty())
        return;
    for (const QString& service : services)
        m_pFinder->Central()->DiscoverCharacteristics(peripheral, service,
                                                      {BlueDevFinder::kPenChar, BlueDevFinder::kCmdChar});
}

void BluConnectObj::OnCharacteristicsDiscovered(const QString& peripheral, const QString&,
                                                const QVector<sBleCharacteristic>& chars, const QString& error)
{
    if (!error.isEmpty())
        return;
    {
        QMutexLocker lock(&m_pFinder->Lock());
        for (const sBleCharacteristic& c : chars) {
            if (c.uuid == QLatin1String(BlueDevFinder::kCmdChar)) {
                m_bCmd = true;
                m_bWithoutResponse = (c.properties & sBleCharacteristic::PropWriteWithoutResponse) != 0;
            } else if (c.uuid == QLatin1String(BlueDevFinder::kPenChar)) {
                m_bPenData = true;
            } else {
                continue;
            }
            m_pFinder->Central()->SetNotifyValue(peripheral, c.uuid, true);
        }
    }
    // The characteristics may come in several calls, one per service, so readiness is tested after
    // each and reported once. The lock taken above is released by now, so the receiver of the
    // report does not run under it.
    if (IsReady() && !m_bReported) {
        m_bReported = true;
        m_pFinder->ReportReady(peripheral);
    }
}

void BluConnectObj::OnValueUpdated(const QString&, const QString& characteristic, const QByteArray& value)
{
    // Handlers get exactly 20 bytes: a shorter value is filled up with zeros, a longer one is cut.
    unsigned char packet[TabletProtocol::kBlePacketSize] = {};
    memcpy(packet, value.constData(), size_t(qMin(value.size(), TabletProtocol::kBlePacketSize)));
    QMutexLocker lock(&m_pFinder->Lock());
    const sDataHandle h = m_DataHandle;
    if (characteristic == QLatin1String(BlueDevFinder::kPenChar) && h.m_pHandlePenData)
        h.m_pHandlePenData(packet, TabletProtocol::kBlePacketSize, h.m_pUserParam);
    else if (characteristic == QLatin1String(BlueDevFinder::kCmdChar) && h.m_pHandleCommandData)
        h.m_pHandleCommandData(packet, TabletProtocol::kBlePacketSize, h.m_pUserParam);
}

BlueDevFinder::BlueDevFinder(const sBleNotify& notify) : m_Notify(notify)
{
    m_Delegate.stateChanged = [this](emBleState state) { OnStateChanged(state); };
    m_Delegate.connected = [this](const QString& peripheral) { OnConnected(peripheral); };
    m_Delegate.failToConnect = [this](const QString& peripheral, const QString& error) {
        OnFailToConnect(peripheral, error);
    };
    m_Delegate.disconnected = [this](const QString& peripheral, const QString& error) {
        OnDisconnected(peripheral, error);
    };
}

BlueDevFinder::~BlueDevFinder()
{
    // The central holds pointers to the delegates in the finder and in the connection objects, so
    // it must go before them. The peripherals dropped here are not reported as disconnected.
    m_pCentralManager.reset();   // no delegate call runs afterwards
    QMutexLocker lock(&m_lock);
    m_ConnectObjs.clear();
    m_retired.clear();
}

void BlueDevFinder::Open()
{
    // Scanning waits for the central to report that it is powered on.
    if (!m_pCentralManager)
        m_pCentralManager = std::make_unique<ZBleCentral>(&m_Delegate);
}

void BlueDevFinder::Close()
{
    QMap<QString, std::shared_ptr<BluConnectObj>> objs;
    {
        QMutexLocker lock(&m_lock);
        // With the map emptied first, a disconnect event that follows finds nothing in Gone, so
        // the peripheral is not reported twice. The notifications run after the lock is released.
        // They also cover peripherals that never became ready, so the receiver must cope with an
        // id it has not heard of.
        objs.swap(m_ConnectObjs);
        for (const auto& obj : objs) {
            obj->m_DataHandle = sDataHandle();
            m_retired.push_back(obj);
        }
    }
    for (const QString& id : objs.keys()) {
        if (m_Notify.m_pHandleDisConnected)
            m_Notify.m_pHandleDisConnected(id, m_Notify.m_pUserParam);
        if (m_pCentralManager)
            m_pCentralManager->CancelConnection(id);
    }
}

void BlueDevFinder::ScanBLE()
{
    if (!m_pCentralManager)
        return;
    const QStringList ids = m_pCentralManager->RetrieveConnectedPeripherals({kService});
    for (const QString& id : ids) {
        std::shared_ptr<BluConnectObj> obj;
        {
            QMutexLocker lock(&m_lock);
            // Already picked up by an earlier scan: a rescan touches only new peripherals.
            if (m_ConnectObjs.contains(id))
                continue;
            obj = std::make_shared<BluConnectObj>(this, id);
            m_ConnectObjs.insert(id, obj);
        }
        // The delegate is set before connecting so that no event of this peripheral is missed.
        m_pCentralManager->SetPeripheralDelegate(id, obj->Delegate());
        m_pCentralManager->Connect(id);
    }
}

void BlueDevFinder::ReScan() { ScanBLE(); }

// True as soon as a scan has picked the peripheral up, even before it is connected or ready.
bool BlueDevFinder::IsConnected(const QString& id)
{
    QMutexLocker lock(&m_lock);
    return m_ConnectObjs.contains(id);
}

bool BlueDevFinder::SetDataHandle(const QString& id, const sDataHandle& handle)
{
    QMutexLocker lock(&m_lock);
    auto it = m_ConnectObjs.find(id);
    if (it == m_ConnectObjs.end())
        return false;
    (*it)->m_DataHandle = handle;
    return true;
}

bool BlueDevFinder::ClearDataHandle(const QString& id, void* user)
{
    QMutexLocker lock(&m_lock);
    auto it = m_ConnectObjs.find(id);
    if (it == m_ConnectObjs.end() || (*it)->m_DataHandle.m_pUserParam != user)
        return false;
    (*it)->m_DataHandle = sDataHandle();
    return true;
}

void BlueDevFinder::RemoveDevWithUUID(const QString& id) { RemoveDev(id); }

void BlueDevFinder::RemoveDev(const QString& id)
{
    std::shared_ptr<BluConnectObj> obj;
    {
        QMutexLocker lock(&m_lock);
        // take gives a null pointer for an unknown id, so a second removal does nothing. Once out
        // of the map, the peripheral can be picked up again by a later scan. No notification is
        // sent here; Gone does that.
        obj = m_ConnectObjs.take(id);
        if (!obj)
            return;
        obj->m_DataHandle = sDataHandle();
        m_retired.push_back(obj);
    }
    if (m_pCentralManager)
        m_pCentralManager->SetPeripheralDelegate(id, nullptr);
}

bool BlueDevFinder::SendCmd(const QString& id, int index)
{
    QMutexLocker lock(&m_lock);
    // The lock is held through the write, so the object cannot be removed half-way.
    auto it = m_ConnectObjs.find(id);
    return it != m_ConnectObjs.end() && (*it)->GetStringDesc(index);
}

bool BlueDevFinder::SendData(const QString& id, const QByteArray& data)
{
    QMutexLocker lock(&m_lock);
    auto it = m_ConnectObjs.find(id);
    return it != m_ConnectObjs.end() && (*it)->SendData(data);
}

void BlueDevFinder::ReportReady(const QString& id)
{
    if (m_Notify.m_pHandleConnected)
        m_Notify.m_pHandleConnected(id, m_Notify.m_pUserParam);
}

void BlueDevFinder::OnStateChanged(emBleState state)
{
    // Any state but powered on ends the connections; the central stays, and a later powered-on
    // state scans again.
    if (state == emBleState::PoweredOn)
        ScanBLE();
    else
        Close();
}

void BlueDevFinder::OnConnected(const QString& peripheral)
{
    m_pCentralManager->DiscoverServices(peripheral, {kService});
}

void BlueDevFinder::Gone(const QString& id)
{
    // An id already removed, by Close or an earlier event, is not reported again. The report comes
    // before the removal, so the receiver still finds the peripheral in the map.
    if (!IsConnected(id))
        return;
    if (m_Notify.m_pHandleDisConnected)
        m_Notify.m_pHandleDisConnected(id, m_Notify.m_pUserParam);
    RemoveDev(id);
}

void BlueDevFinder::OnFailToConnect(const QString& peripheral, const QString&) { Gone(peripheral); }
void BlueDevFinder::OnDisconnected(const QString& peripheral, const QString&) { Gone(peripheral); }

void Ble_StartDevScan(const sBleNotify& notify)
{
    QMutexLocker lock(&g_finderLock);
    // A second start is ignored, along with its notify.
    if (g_finder)
        return;
    g_finder = std::make_unique<BlueDevFinder>(notify);
    g_finder->Open();
}

void Ble_StopDevScan()
{
    std::unique_ptr<BlueDevFinder> finder;
    {
        QMutexLocker lock(&g_finderLock);
        // The finder is destroyed after the lock is released, when the local pointer goes out of
        // scope; other callers meanwhile find no finder.
        finder.swap(g_finder);
    }
}

void Ble_ReScan()
{
    QMutexLocker lock(&g_finderLock);
    if (g_finder)
        g_finder->ReScan();
}

bool Ble_SetDataHandle(const QString& id, const sDataHandle& handle)
{
    QMutexLocker lock(&g_finderLock);
    return g_finder && g_finder->SetDataHandle(id, handle);
}

bool Ble_ClearDataHandle(const QString& id, void* user)
{
    QMutexLocker lock(&g_finderLock);
    return g_finder && g_finder->ClearDataHandle(id, user);
}

void Ble_Remove(const QString& id)
{
    QMutexLocker lock(&g_finderLock);
    if (g_finder)
        g_finder->RemoveDevWithUUID(id);
}

bool Ble_SendCmd(const QString& id, int index)
{
    QMutexLocker lock(&g_finderLock);
    return g_finder && g_finder->SendCmd(id, index);
}

bool Ble_SendData(const QString& id, const unsigned char* data, int length)
{
    QMutexLocker lock(&g_finderLock);
    return g_finder && g_finder->SendData(id, QByteArray(reinterpret_cast<const char*>(data), length));
}
