// The driver's device manager: finds the tablets (USB HID and Bluetooth LE),
// keeps one tablet object per device in a map keyed by the device
// identifier, and carries the mail commands to them.
//
// Threads: tablets are created, closed and destroyed on the main thread (HID
// and Bluetooth arrivals and removals; a close of all that a mail asks for
// is handed to it); mail commands run on the mail thread (ZUser). One lock
// guards the map and is held only to look up: a command keeps a shared
// reference to its tablet while it waits for the device.
//
// The end: when the thread that made a manager ends or calls exit(), the
// manager closes its tablets and ends its discovery before any object of
// static storage goes, so no read thread outlives what it reads, even when
// the manager itself is never destroyed (on the stack of main when exit()
// ends the loop) or goes after objects made later (in static storage).
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "common/ipc/PressureChannel_QT.h"
#include "driver/dev/IDevMng.h"
#include "driver/dev/sDevItem.h"
#include "driver/tablet/ZTabletLink.h"
#include "platform/hid/ZHidManager.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ZBleProbe;

namespace Drv {

class ZTabletObj;

class ZDevMng : public QObject, public ICmdMsgHandler, public IDevMng {
    Q_OBJECT
public:
    ZDevMng();
    ~ZDevMng() override;

    static constexpr int kRescanMs = 3000;

    using TabletPtr = std::shared_ptr<ZTabletObj>;

    void Init() override;
    void OnDeviceMatching(HidDeviceRef device);
    void RemoveTabletObjWithHIDLocationID(quint32 location);
    // The removal of a HID device: its tablet goes.
    void OnDeviceRemoval(HidDeviceRef device);
    void OnBleDevMatching(const QString& id);
    void RemoveTabletObjWithBleUUID(const QString& id);
    // A peripheral went (any thread): its tablet goes on the main thread.
    void OnBleDevRemoval(const QString& id);
    // The tablet of a USB location or of a peripheral; null when none.
    TabletPtr FindTabletObjWithHIDLocationID(quint32 location);
    TabletPtr FindTabletObjWithBleUUID(const QString& id);
    // Switches a function of the tablet (multimedia keys, wheel, touch).
    void SetOption(const QString& id, emFuncOption option, bool on);

    void GetTabletNum(std::vector<sDevType_UUID>& list) override;
    bool GetTabletInfo(const QString& id, sTabletBaiseInfo& info) override;
    int QueryBattery(const QString& id) override;
    int QueryCurKeyGroupIndex(const QString& id) override;
    void OnOptionMsg(int cmd, const Json::Value& param) override;
    void OnConfigChanged(const QString& id) override;
    void OnMonitorChanged() override;
    void OnDialSettingFinish() override;
    void StartCalibrate(const QString& id, const QString& mailbox) override;
    void EndCalibrate(const QString& id) override;
    void OnDoEKeyCfg(const QString& id, const sEKInfo& info) override;
    void OnRunPreciseMode(const QString& id, bool on, const sPreciseModeCfg& cfg) override;
    void OnSetCurPen(const QString& id, int pen) override;
    void SetCurSelectedApp(const QString& id, const QString& app) override;
    void R79_ShowEKeyV(const QString& id, const Json::Value& param) override;
    void CloseAllDev() override;

    void OnCmd(QString name, sCmdParam& param) override;

    static QString MakeDevUUID_HID(const QString& rd, quint32 location);
    static QString MakeDevUUID_Ble(const QString& rd, const QString& peripheral);

public slots:
    void OnTimeout_ScanBle();

private:
    // Runs `fn` on the tablet of that identifier, without the map's lock.
    bool WithTablet(const QString& id, const std::function<void(ZTabletObj&)>& fn);
    std::vector<TabletPtr> AllTablets();
    // The first tablet whose item `is` accepts; Take also erases it from the map.
    TabletPtr FindTablet(const std::function<bool(const sDevItem&)>& is);
    TabletPtr TakeTablet(const std::function<bool(const sDevItem&)>& is);
    void AddTablet(const sDevItem& item, const QString& id);
    void CloseAllNow();
    // Closes the tablets and ends the discovery for good.
    void EndAll();
    class ThreadEnd;
    void OnProbeDone(const QString& id, int outcome, const sTabletBaiseInfo& info);

    QRecursiveMutex m_Lock;
    std::map<QString, TabletPtr> m_mapTablet;
    bool m_bClosed = false;            // all closed for the end: no tablet is added again
    // Bluetooth peripherals being identified, one probe each; main thread.
    std::map<QString, std::unique_ptr<ZBleProbe>> m_probes;
    std::vector<std::unique_ptr<ZBleProbe>> m_finishedProbes;
    std::unique_ptr<ZHidManager> m_hHIDManager;
    QTimer m_ScanTimer;
    PressureChannel_QT m_PressureChannel;
};

} // namespace Drv
