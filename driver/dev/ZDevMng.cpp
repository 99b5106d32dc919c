/*
 * Turns USB and Bluetooth arrivals into tablet objects held in one map, and runs each mail command
 * on the tablet its identifier names. A USB device is identified on the spot; a Bluetooth one
 * first goes through a probe, whose result adds the tablet. Bluetooth finder events are not
 * handled where they occur but posted on the command bus and picked up again in OnCmd. Commands
 * copy a tablet reference under the lock and work without it, so a removal can overlap them.
 * Closing everything sets a flag that is not cleared again, so discovery after it adds nothing.
 */
#include "driver/dev/ZDevMng.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/res/ZLogFile.h"
#include "common/text/ZStrCoding.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"
#include "driver/translate/ZTranslateTabletEvent.h"
#include "driver/transport/ZBleFinder.h"
#include "driver/transport/ZBleProbe.h"
#include "driver/transport/ZBltObj.h"
#include "driver/transport/ZDevDetector.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <thread>

namespace Drv {

namespace {

// The names given here must match those OnCmd compares, and the identifier travels as a UTF-8 JSON
// string that OnCmd turns back into a QString.
void PostBle(const char* name, const QString& id)
{
    qDebug() << "----" << id;
    ZCmd::PostCmd(QString::fromLatin1(name), sCmdParam(0, 0, Json::Value(ZStrCoding::QStringToUTF8(id))));
}

// The user pointer is ignored: the event reaches the manager through the bus, so a late callback
// does not touch one that has gone.
void OnBleConnected(const QString& id, void*) { PostBle("BleConnected", id); }
void OnBleDisConnected(const QString& id, void*) { PostBle("BleDisConnected", id); }

// The empty-identifier test matters because Bluetooth tablets keep location 0: without it a lookup
// of location 0 would match one of them.
bool AtLocation(const sDevItem& item, quint32 location)
{
    return item.strBleUUID.isEmpty() && item.nLocationID == location;
}

// An empty identifier names no peripheral (a USB tablet has none).
bool OfPeripheral(const sDevItem& item, const QString& id)
{
    return !id.isEmpty() && item.strBleUUID == id;
}

// The managers of the process, each with the thread that made it.
struct sManagers {
    // Taken before a manager's map lock, since ThreadEnd calls EndAll while holding it. Code that
    // holds a map lock must therefore not make or destroy a manager. It is not recursive, so
    // nothing under EndAll may do so either.
    QMutex lock;
    std::map<ZDevMng*, std::thread::id> all;
};

sManagers& Managers()
{
    // Built during the first manager's constructor, hence destroyed after that manager even when
    // it has static storage and its destructor still needs the list.
    static sManagers managers;
    return managers;
}

} // namespace

// One per thread that makes managers. Objects of thread storage go when
// their thread ends, and when it calls exit() (returning from main does)
// before any object of static storage: the process-wide objects a read
// thread uses are still there while it ends.
class ZDevMng::ThreadEnd {
public:
    // Managers made by other threads are passed over. Those ended here stay listed, so their own
    // destructor may run EndAll a second time.
    ~ThreadEnd()
    {
        sManagers& managers = Managers();
        QMutexLocker lock(&managers.lock);   // a manager destroyed meanwhile waits
        bool ended = false;
        for (const auto& m : managers.all) {
            if (m.second != std::this_thread::get_id())
                continue;
            m.first->EndAll();
            ended = true;
        }
        // The finder their discovery started goes before the simulated or
        // system state it uses.
        if (ended)
            Ble_StopDevScan();
    }
};

ZDevMng::ZDevMng()
{
    m_PressureChannel.CreateMapFile();
    {
        sManagers& managers = Managers();
        QMutexLocker lock(&managers.lock);
        managers.all[this] = std::this_thread::get_id();
    }
    // Constructed the first time a thread passes here, which books its destructor for that
    // thread's end; later managers of the same thread share it.
    thread_local ThreadEnd end;
    (void)end;
}

ZDevMng::~ZDevMng()
{
    // No Bluetooth arrival or removal reaches the manager while its parts go.
    LeaveBus();
    {
        sManagers& managers = Managers();
        QMutexLocker lock(&managers.lock);
        // Once erased, the manager can't be reached by ThreadEnd; if ThreadEnd is ending it right
        // now, the lock above waits for that to finish.
        managers.all.erase(this);
    }
    EndAll();
}

// Has to bear a second call. The order counts: no rescan, then no probe that could still add a
// tablet, then the tablets close while the HID manager that found them still exists.
void ZDevMng::EndAll()
{
    m_ScanTimer.stop();
    m_probes.clear();
    CloseAllNow();
    m_hHIDManager.reset();
}

QString ZDevMng::MakeDevUUID_HID(const QString& rd, quint32 location)
{
    // For example "rd1" at location 5 gives "RD1_5". The location is part of the key, so the same
    // tablet in another port gets another identifier.
    return rd.toUpper() + "_" + QString::number(location);
}

QString ZDevMng::MakeDevUUID_Ble(const QString& rd, const QString& peripheral)
{
    // For example "rd1" and peripheral "ab" give "RD1_Ble:ab"; only the code is put in upper case.
    // A tablet seen over both USB and Bluetooth has two identifiers.
    return rd.toUpper() + "_Ble:" + peripheral;
}

void ZDevMng::Init()
{
    m_hHIDManager = ZDevDetector::CreateIOHIDManagerRef(ZDevDetector::kVendorID);
    if (!m_hHIDManager->Open()) {
        m_hHIDManager.reset();   // no USB tablets this run
    } else {
        // Both callbacks are set before the manager is scheduled, so a device reported at once
        // finds them in place. Bluetooth discovery below starts whether or not USB opened.
        m_hHIDManager->SetMatchingCallback([this](HidDeviceRef dev) { OnDeviceMatching(dev); });
        m_hHIDManager->SetRemovalCallback([this](HidDeviceRef dev) { OnDeviceRemoval(dev); });
        m_hHIDManager->ScheduleOnMainLoop();
    }
    sBleNotify notify;
    notify.m_pHandleConnected = &OnBleConnected;
    notify.m_pHandleDisConnected = &OnBleDisConnected;
    notify.m_pUserParam = this;
    Ble_StartDevScan(notify);
    // Init is for one call per manager: a second would connect the timer again and each timeout
    // would rescan twice.
    connect(&m_ScanTimer, &QTimer::timeout, this, &ZDevMng::OnTimeout_ScanBle);
    m_ScanTimer.start(kRescanMs);
}

void ZDevMng::OnTimeout_ScanBle() { Ble_ReScan(); }

// The tablet gets its pressure channel before it enters the map, because the mail thread can find
// it from then on. When the identifier is already present the older tablet stays and the new one
// is dropped without having started.
void ZDevMng::AddTablet(const sDevItem& item, const QString& id)
{
    const TabletPtr tablet = std::make_shared<ZTabletObj>(item, id);
    tablet->SetPressureChannel(&m_PressureChannel);
    {
        QMutexLocker lock(&m_Lock);
        // After the end's close no tablet starts reading again.
        if (m_bClosed || m_mapTablet.count(id))
            return;
        m_mapTablet[id] = tablet;
    }
    // Started outside the lock so that lookups from the mail thread need not wait for it.
    tablet->StartReadData();
    g_Log.WriteLog(QString::fromUtf8("检测到设备接入:") + tablet->GetName());
}

// The test runs under the map's lock, so it should do no more than compare fields of the item.
ZDevMng::TabletPtr ZDevMng::FindTablet(const std::function<bool(const sDevItem&)>& is)
{
    QMutexLocker lock(&m_Lock);
    for (const auto& t : m_mapTablet)
        if (is(t.second->Item()))
            return t.second;
    return nullptr;
}

ZDevMng::TabletPtr ZDevMng::TakeTablet(const std::function<bool(const sDevItem&)>& is)
{
    QMutexLocker lock(&m_Lock);
    for (auto it = m_mapTablet.begin(); it != m_mapTablet.end(); ++it) {
        if (is(it->second->Item())) {
            // Moved out before the erase, so the caller closes the tablet, and perhaps destroys
            // it, after the lock is released.
            TabletPtr gone = std::move(it->second);
            m_mapTablet.erase(it);
            return gone;
        }
    }
    return nullptr;
}

ZDevMng::TabletPtr ZDevMng::FindTabletObjWithHIDLocationID(quint32 location)
{
    return FindTablet([location](const sDevItem& item) { return AtLocation(item, location); });
}

ZDevMng::TabletPtr ZDevMng::FindTabletObjWithBleUUID(const QString& id)
{
    return FindTablet([&id](const sDevItem& item) { return OfPeripheral(item, id); });
}

void ZDevMng::OnDeviceMatching(HidDeviceRef device)
{
    const quint32 location = ZDevDetector::LocationOf(device);
    // A second match at a location already served ends here, before the device is asked for
    // anything.
    if (FindTabletObjWithHIDLocationID(location))
        return;
    sDevItem item;
    if (!ZDevDetector::GetRDCode_HID(device, item.info))
        return;
    // In upper case before the check and before storing, since the type name used as a settings
    // key is built from these codes.
    item.info.strCustomerCode = item.info.strCustomerCode.toUpper();
    item.info.strRDCode = item.info.strRDCode.toUpper();
    if (!AppConfig::IsValidCustomerCode(item.info.strCustomerCode))
        return;
    // Read only once the customer code is accepted, so other makers' devices are asked for no more
    // than their codes.
    if (!ZDevDetector::GetTabletInfo_HID(device, item.info))
        return;
    // The Bluetooth identifier stays empty, which AtLocation needs to find this tablet again at
    // removal.
    item.nLocationID = location;
    item.hDevice = device;
    item.bUSB = true;
    AddTablet(item, MakeDevUUID_HID(item.info.strRDCode, location));
}

void ZDevMng::RemoveTabletObjWithHIDLocationID(quint32 location)
{
    // The close runs without the lock. A command still using the tablet holds its own reference,
    // so the object lasts until that command returns.
    if (const TabletPtr gone = TakeTablet([location](const sDevItem& item) { return AtLocation(item, location); }))
        gone->Close();
}

void ZDevMng::OnDeviceRemoval(HidDeviceRef device)
{
    RemoveTabletObjWithHIDLocationID(ZDevDetector::LocationOf(device));
}

void ZDevMng::OnBleDevMatching(const QString& id)
{
    if (FindTabletObjWithBleUUID(id))
        return;
    // A peripheral reported again while it is being identified waits for
    // the probe under way.
    if (m_probes.count(id))
        return;
    auto probe = std::make_unique<ZBleProbe>(
        id, [](const QString& customer) { return AppConfig::IsValidCustomerCode(customer); },
        [this, id](ZBleProbe::emOutcome outcome, const sTabletBaiseInfo& info) { OnProbeDone(id, outcome, info); });
    ZBleProbe* raw = probe.get();
    // Stored before the start, because OnProbeDone ignores a result whose identifier is not in the
    // map. The raw pointer is kept since such a result moves the entry out.
    m_probes[id] = std::move(probe);
    if (!raw->Start())
        m_probes.erase(id);
}

void ZDevMng::OnProbeDone(const QString& id, int outcome, const sTabletBaiseInfo& info)
{
    auto it = m_probes.find(id);
    // The peripheral was removed before its result came, so the result is dropped.
    if (it == m_probes.end())
        return;
    // The probe is still on the stack: it goes once the event loop has it back.
    m_finishedProbes.push_back(std::move(it->second));
    m_probes.erase(it);
    // Tied to this object: if the manager is destroyed first, the queued call is discarded and the
    // member's own destruction frees the probes.
    QMetaObject::invokeMethod(this, [this] { m_finishedProbes.clear(); }, Qt::QueuedConnection);
    if (outcome == ZBleProbe::Failed) {
        Ble_Remove(id);   // the next rescan tries it again
        return;
    }
    // Any other outcome makes no tablet and, unlike a failure, leaves the finder's record alone.
    if (outcome != ZBleProbe::Identified)
        return;
    sDevItem item;
    item.info = info;
    item.info.bBluetooth = true;
    item.strBleUUID = id;
    AddTablet(item, MakeDevUUID_Ble(item.info.strRDCode, id));
}

void ZDevMng::RemoveTabletObjWithBleUUID(const QString& id)
{
    // A probe of a peripheral that has gone ends here, without a word to the finder.
    m_probes.erase(id);
    if (const TabletPtr gone = TakeTablet([&id](const sDevItem& item) { return OfPeripheral(item, id); }))
        gone->OnDisconnected();
}

void ZDevMng::OnBleDevRemoval(const QString& id) { PostBle("BleDisConnected", id); }

void ZDevMng::SetOption(const QString& id, emFuncOption option, bool on)
{
    WithTablet(id, [&](ZTabletObj& t) { t.EnableFuncOption(option, on); });
}

// False, with `fn` not called, when no tablet has the identifier. The reference keeps the object
// alive during `fn`, but a removal may close it meanwhile, so `fn` can meet a closed tablet.
bool ZDevMng::WithTablet(const QString& id, const std::function<void(ZTabletObj&)>& fn)
{
    TabletPtr tablet;
    {
        QMutexLocker lock(&m_Lock);
        auto it = m_mapTablet.find(id);
        if (it == m_mapTablet.end())
            return false;
        tablet = it->second;
    }
    fn(*tablet);
    return true;
}

// A snapshot: tablets added afterwards are missed, and ones removed meanwhile are still visited.
std::vector<ZDevMng::TabletPtr> ZDevMng::AllTablets()
{
    std::vector<TabletPtr> all;
    QMutexLocker lock(&m_Lock);
    for (const auto& t : m_mapTablet)
        all.push_back(t.second);
    return all;
}

void ZDevMng::GetTabletNum(std::vector<sDevType_UUID>& list)
{
    list.clear();
    QMutexLocker lock(&m_Lock);
    for (const auto& t : m_mapTablet)
        list.push_back({t.second->GetName(), t.first});
}

bool ZDevMng::GetTabletInfo(const QString& id, sTabletBaiseInfo& info)
{
    // The copy happens only when the tablet is found, which keeps the caller's `info` untouched
    // otherwise.
    return WithTablet(id, [&](ZTabletObj& t) { info = t.Item().info; });
}

int ZDevMng::QueryBattery(const QString& id)
{
    int level = 0;
    WithTablet(id, [&](ZTabletObj& t) { level = t.QueryBattery(); });
    return level;
}

int ZDevMng::QueryCurKeyGroupIndex(const QString& id)
{
    int index = -1;
    WithTablet(id, [&](ZTabletObj& t) { index = t.QueryCurKeyGroupIndex(); });
    return index;
}

void ZDevMng::OnOptionMsg(int cmd, const Json::Value& param)
{
    const QString id = ZJson::String(param, "UUID", QStringLiteral(""));
    const bool found = WithTablet(id, [&](ZTabletObj& t) {
        // The on and off numbers do not follow one pattern: for multimedia the even 24 is off and
        // 25 on, while for wheel and touch the even 26 and 28 are on and 27 and 29 off.
        switch (cmd) {
        case 24: t.EnableFuncOption(FuncOpt_Multimedia, false); break;
        case 25: t.EnableFuncOption(FuncOpt_Multimedia, true); break;
        case 26: t.EnableFuncOption(FuncOpt_Wheel, true); break;
        case 27: t.EnableFuncOption(FuncOpt_Wheel, false); break;
        case 28: t.EnableFuncOption(FuncOpt_Touch, true); break;
        case 29: t.EnableFuncOption(FuncOpt_Touch, false); break;
        case 36:
            // A mail without the value changes nothing, rather than applying a default; the same
            // goes for 37.
            if (param.isMember("Brightness"))
                t.SetBrightness(ZJson::Int(param, "Brightness"));
            break;
        case 37:
            if (param.isMember("DormantTime"))
                t.SetDormantTime(ZJson::Int(param, "DormantTime"));
            break;
        default: break;
        }
    });
    if (!found)
        g_Log.WriteLog(QStringLiteral("OnOptionMsg:DevMsg=%1       %2 not find").arg(cmd).arg(id));
}

// The identifier is ignored: each tablet in the map is told, whichever one the mail names.
void ZDevMng::OnConfigChanged(const QString&)
{
    for (const TabletPtr& t : AllTablets())
        t->OnConfigChanged();
}

void ZDevMng::OnMonitorChanged()
{
    for (const TabletPtr& t : AllTablets())
        t->OnMonitorChanged();
}

void ZDevMng::OnDialSettingFinish()
{
    for (const TabletPtr& t : AllTablets())
        t->DialSettingFinish();
}

void ZDevMng::StartCalibrate(const QString& id, const QString& mailbox)
{
    WithTablet(id, [&](ZTabletObj& t) { t.StartCalibrate(mailbox); });
}

void ZDevMng::EndCalibrate(const QString& id)
{
    WithTablet(id, [&](ZTabletObj& t) { t.EndCalibrate(); });
}

void ZDevMng::OnDoEKeyCfg(const QString& id, const sEKInfo& info)
{
    if (!WithTablet(id, [&](ZTabletObj& t) { ZTranslateTabletEvent::DoEKeyCfg(*t.NewContext(), info); }))
        g_Log.WriteLog(QStringLiteral("OnDoEKeyCfg-----UUID:%1 not find").arg(id));
}

void ZDevMng::OnRunPreciseMode(const QString& id, bool on, const sPreciseModeCfg& cfg)
{
    WithTablet(id, [&](ZTabletObj& t) { t.SetScreenMapArea_PreciseMode(on, cfg); });
}

void ZDevMng::OnSetCurPen(const QString& id, int pen)
{
    WithTablet(id, [&](ZTabletObj& t) { t.SetPenID(pen); });
}

void ZDevMng::SetCurSelectedApp(const QString& id, const QString& app)
{
    WithTablet(id, [&](ZTabletObj& t) { t.SetCurSelectedApp(app); });
}

void ZDevMng::R79_ShowEKeyV(const QString& id, const Json::Value& param)
{
    WithTablet(id, [&](ZTabletObj& t) { t.R79_ShowEKeyV(param); });
}

void ZDevMng::CloseAllDev()
{
    QCoreApplication* app = QCoreApplication::instance();
    // The queued call runs on the thread this object lives in, so the manager has to be made on
    // the main thread. Until it runs, commands still find the tablets. Without an application
    // object the close is done directly.
    if (app && QThread::currentThread() != app->thread()) {
        // Asked by a mail: the main thread closes, before what the mail posts next.
        QMetaObject::invokeMethod(this, [this] { CloseAllNow(); }, Qt::QueuedConnection);
        return;
    }
    CloseAllNow();
}

void ZDevMng::CloseAllNow()
{
    std::map<QString, TabletPtr> all;
    {
        QMutexLocker lock(&m_Lock);
        // Set under the same lock as AddTablet's check: a tablet is either in the map before the
        // swap and closed below, or refused. Closing then happens outside the lock, so a report
        // callback being waited for cannot block on it.
        m_bClosed = true;
        all.swap(m_mapTablet);
    }
    // Each transport unregisters its report callback (waiting for one that
    // runs) as it closes, so no report reaches a closed tablet.
    for (auto& t : all)
        t.second->Close();
    all.clear();
}

// Other bus commands pass without effect. A disconnection ends both a probe under way and a tablet
// already made.
void ZDevMng::OnCmd(QString name, sCmdParam& param)
{
    if (name == QLatin1String("BleConnected"))
        OnBleDevMatching(ZJson::ToQString(param.vParam, QStringLiteral("")));
    else if (name == QLatin1String("BleDisConnected"))
        RemoveTabletObjWithBleUUID(ZJson::ToQString(param.vParam, QStringLiteral("")));
}

} // namespace Drv
