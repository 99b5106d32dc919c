// The driver inside the configuration application: keeps the driver running
// with a heartbeat on a thread of its own (which keeps its own time and sends
// its mails itself), builds every mail to it, keeps the set of connected
// devices and turns driver mails into bus commands. The device set and the
// current device belong to the thread that created the proxy (the GUI
// thread): driver mails are handed to it in arrival order.
#pragma once

#include "common/bus/CReqPack.h"
#include "common/bus/ICmdMsgHandler.h"
#include "model/ZDevSet.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <json/json.h>
#include <map>
#include <memory>
#include <vector>

class ZVirtualDevice : public QObject, public CPackHandle, public ICmdMsgHandler {
    Q_OBJECT

public:
    static constexpr int kHeartbeatMs = 2000;
    // The interval in use: kHeartbeatMs unless PELLAN_HEARTBEAT_MS
    // shortens it (tests do).
    static int HeartbeatMs();
    static constexpr long kHeartbeatType = 1;
    static const char* const kSimulatorMail;   // "Mail:PellanSimulator"
    static constexpr const char* kDriverBundle = "PellanDriver.app";   // in the resource folder

    ZVirtualDevice();
    ~ZVirtualDevice() override;   // Close() first

    // Starts the heartbeat's thread: one tick at once, then one every
    // HeartbeatMs().
    void StartWork();
    // How long Close waits for the mails posted before mail 21 and for the
    // driver's box to take mail 21 (a driver takes its mails as they come),
    // together: within the grace of a second request to end
    // (Platform::Termination::kGraceMs), so that the driver is told before
    // the program is ended. The mails before it get at most kEndFlushMs.
    static constexpr int kEndMailMs = 7000;
    static constexpr int kEndFlushMs = 2000;

    // Stops the heartbeat's thread, then sends mail 21 (the application
    // closes) after the mails posted before it, waiting up to `endMailMs`
    // while the driver's box is full (noted in the log when it was not
    // taken; a driver this program started is then ended by its process);
    // a driver this program started that has no mailbox yet is ended.
    void Close(int endMailMs = kEndMailMs);
    // Called on the heartbeat's thread as each beat begins, before its tick
    // (tests hold a beat there).
    void SetBeatHook(std::function<void()> hook);

    void HandlePack(CReqPack& pack) override;   // a heartbeat pack: one tick
    void OnCmd(QString name, sCmdParam& param) override;

    // Any thread: takes one mail of the driver. A device list (257) that
    // would change nothing is not handed to the owner thread.
    void OnMsgFromDriver(const Json::Value& mail);

    // Makes the device current; an empty identifier leaves none current.
    void Handle_DevConnected(const sTabletInfo& info);
    void GetDevList(std::vector<QString>& out) const;
    bool GetDevInfo(QString id, sTabletInfo& out) const;
    QString CurDevUUID() const { return m_strCurDevUUID; }
    int HeartbeatCount() const { return m_nHeartbeatCount; }

    void StartCalibrate(QString id);   // 6
    void EndCalibrate(QString id);     // 7
    void RunAsAdmin();                 // 22

    // Mails to the driver: the parameter mail (brand, customer codes and the
    // identifier in "param"; paths, language and inject flag too for a mail
    // that makes the driver read the settings file) and the data mail
    // ("UUID" at the top, `param` as given). A mail that makes the driver
    // read the settings file (ReadsSettingsFile: 1 and 4) goes
    // once every save asked before it has landed or failed
    // (StoreSaver::AfterSaves), from the store's thread when one waits.
    static bool ReadsSettingsFile(int cmd);
    static void SendMsgToDriver(int cmd, QString id);
    static void SendMsgToDriver(int cmd, const Json::Value& param, QString id);
    static Json::Value ParamMail(int cmd, const QString& id);
    static Json::Value DataMail(int cmd, const Json::Value& param, const QString& id);

    // Whether the simulator's or else the driver's mailbox exists; chooses
    // the box mails go to.
    static bool DriverIsRunning();
    static QString DriverMailName();
    // Starts the driver bundle of the resource folder, unless the one it
    // started still runs or the back-off after the last start has not passed.
    static void OpenDriver();
    // Ends every running driver, whoever started it (nothing calls it: mail
    // 21 ends the driver), by the name of its bundle; true when one ended.
    static bool CloseDriver() { return CloseDriver_Mac(); }
    static bool CloseDriver_Mac();
    // The start and end of the driver on the other systems, for a port to
    // them to fill and call; here they do nothing.
    static void OpenDriver_Win(const QString&) {}
    static void OpenDriver_Linux(const QString&) {}
    static bool CloseDriver_Win() { return false; }
    static bool CloseDriver_Linux() { return false; }
    // Tests take the name the drivers would be ended by instead.
    static void SetProcessEnder(std::function<bool(const QString& name)> ender);
    static int LaunchAttempts();   // starts tried by this process
    static qint64 DriverPid();     // the process of the latest start; 0 when none
    static bool DriverAlive();     // whether that process still runs

    // A touch key's value to show ("ShowHKeyValue" with the device's
    // configuration name, the application and the key), for a known device;
    // the driver's mail 266 does not come here.
    void Handle_MSG_CORE_SHOW_HKEY_VALUE(const Json::Value& param);

    // The device record of a description mail's "param".
    static sTabletInfo TabletInfoFromJson(const Json::Value& param);

private:
    using Listed = std::map<QString, QString>;   // identifier -> configuration name
    // The devices of a list's "param"; false when it is malformed.
    static bool ListedOf(const Json::Value& param, Listed& listed);

    // Posts the mail `make` builds, as SendMsgToDriver tells.
    static void PostToDriver(int cmd, const std::function<Json::Value()>& make);
    static void EndDriver(int limitMs);
    // Ends the driver this program started, if it still runs; `why` goes
    // to the log.
    static void EndStartedDriver(const char* why);
    // Starts the bundle of the resource folder with that argument and notes
    // its process; under the launch lock.
    static void OpenDriver_Mac(const QString& argument);
    void Beat();   // the heartbeat's thread
    void Tick();
    void HandleDriverMail(const Json::Value& mail);   // owner thread
    // One handler per driver mail, by number: 256 to 259, 261, 263 to 265,
    // 267 to 277.
    void Handle_MSG_CORE_MONITOR_CHANGED(const Json::Value& param);
    void Handle_MSG_CORE_TABLET_NUM(const Json::Value& param);
    void Handle_MSG_CORE_TABLET_INFO(const Json::Value& param);
    void Handle_MSG_CORE_ADMIN_STATE(const Json::Value& param);
    void Handle_MSG_CORE_POWER_INFO(const Json::Value& param);   // the current device's only
    void Handle_MSG_CORE_SHOW_SWITCH_MEK_MUX_FUNC(const Json::Value& param);   // reloads first
    void Handle_MSG_CORE_SHOW_EKEYS_VALUE(const Json::Value& param);   // a known device's only
    void Handle_MSG_CORE_SHOW_CFGWIND(const Json::Value& param);
    void Handle_MSG_CORE_TOUCH_HKEY_UP(const Json::Value& param);   // a known device's only
    void Handle_MSG_CORE_DATA_CALIBRATE(const Json::Value& param);
    void Handle_SELECT_KEYGROUP(const Json::Value& param);
    void Handle_SHOW_VKEYBOARD(const Json::Value& param);
    void Handle_HKEYDOWN(const Json::Value& param);
    void Handle_PRECISEMODE(const Json::Value& param);
    void Handle_PenChanged(const Json::Value& param);   // a new pen gets its settings entry
    void Handle_CurKeyGroupIndex(const Json::Value& param);
    void Handle_KeyGroupUpOrDown(const Json::Value& param, bool up);
    void Handle_MSG_CORE_DORMANT_TIME(const Json::Value& param);
    // What a page that shows keys is told: the device's configuration name
    // and the trimmed "appPath" of `param`.
    static Json::Value KeysShown(const sTabletInfo& info, const Json::Value& param);
    // The record of the device that the trimmed "UUID" of `param` names.
    bool KnownDevice(const Json::Value& param, sTabletInfo& info) const;

    // Owner thread: whether the set and the current device are what the
    // last list left (then `m_settled` is that list).
    void Settle(const Listed* listed);

    QString m_strCurDevUUID;
    std::unique_ptr<QThread> m_WorkThread;
    QMutex m_beatMutex;
    QWaitCondition m_beatWake;
    bool m_beatStop = false;   // under m_beatMutex
    std::function<void()> m_beatHook;   // under m_beatMutex
    ZDevSet m_DevSet;
    // The last device list that left the set as it was, while nothing has
    // changed the set or the current device since; driver mails on their
    // way to the owner thread.
    mutable QMutex m_settledMutex;
    Listed m_settled;
    bool m_bSettled = false;
    std::atomic<int> m_nMailsOnTheWay{0};
    std::atomic<int> m_nHeartbeatCount{3};
    bool m_bDriverOpened = false;   // work thread only
    bool m_bClosed = false;
};
