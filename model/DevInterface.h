// The one door from the pages to the current device: its record, its
// settings in the store, its layout and the driver (through the proxy).
// GUI thread; driver mails reach the proxy through OnMail from any thread.
#pragma once

#include "common/base/ZQXTypes.h"
#include "model/ZVirtualDevice.h"
#include "settings/records/sTabletInfo.h"
#include "settings/records/sUIAreaConfig.h"
#include "settings/records/sUIPenConfig.h"
#include "settings/records/sUITabletConfig.h"

#include <QString>
#include <json/json.h>
#include <functional>
#include <vector>

struct sDevLayout;

class DevInterface {
public:
    // Device options the driver switches at once.
    enum emFuncOption { Opt_Multimedia = 1, Opt_Wheel = 2, Opt_Touch = 3 };

    DevInterface() = delete;

    // ---- proxy and mail ----
    // The proxy, created on first use (create it on the GUI thread).
    static ZVirtualDevice* Instance();
    static void StartWork();
    static void Close();
    static void ReleaseInstance();   // destroys the proxy (mails 21)
    static void OnMail(const Json::Value& mail);
    static void SendMsgToDriver(int cmd);                            // parameter mail
    static void SendMsgToDriver(int cmd, const Json::Value& param);  // data mail
    static void SendMsgToDriverWithDevUUID(QString id, int cmd, const Json::Value& param);
    static void SendMsgToDriverFor(const QString& id, int cmd);      // parameter mail for that device
    static void RunAsAdmin();

    // ---- devices and the current device ----
    static void GetDevList(std::vector<QString>& out);
    static bool GetDevInfo(QString id, sTabletInfo& out);
    // Whether the device of that identifier is still connected.
    static bool IsConnected(const QString& id);
    static sTabletInfo GetCurTabletInfo();
    // Takes the record (pen id too) and selects the device's own configuration.
    static void SetCurTabletInfo(const sTabletInfo& info);
    // Makes the device current with every message and mail that go with it.
    static void SetCurTabletInfoEx(const sTabletInfo& info);
    static void Clear();
    // Whether a device of that configuration name can be shown: it needs a
    // layout, and settings in the store (copied from the factory file once).
    static bool IsValidDev(QString name);
    // The same, reading only: settings in the store or in the factory file.
    static bool IsShowableDev(QString name);
    // Makes what a described device's settings lack in the store's tree: its
    // node from the factory file, a pen curve of its maximum pressure. True
    // when anything was made (the caller saves and announces it); false when
    // nothing was missing.
    static bool CompleteDevSettings(const sTabletInfo& info);
    // The factory settings of a device from "data.rs".
    static bool GetDevDefaultEKeyCfg(QString dev, Json::Value& out);

    static bool GetDevMarkInfo(sDevLayout& layout);
    // The current pen's layout, else the layout of the device's pen type.
    static bool GetPenMarkInfo(sDevLayout& layout);
    static void SetCurPen(int id, bool notify);   // notify: mails 34
    static int GetCurPenID();

    // ---- per-application configurations ----
    static void SetCurCfg(QString appPath);   // mails 39
    static QString GetCurCfg();
    static std::vector<QString> GetAllAppPath();
    static QString GetAppCfgName(QString appPath);
    static QString GetAppPathByCfgName(QString name);
    // The application's configuration, created from the factory settings
    // when it has none.
    static QString CreateAppConfig(QString appPath);
    // Falls back to the device's own configuration when the selected one goes.
    static bool RemoveAppConfig(QString appPath);
    // The same for the application of a device of configuration name `dev`,
    // current or not.
    static bool RemoveAppConfig(const QString& dev, QString appPath);

    // What an editor's edit goes to: the device, the application's
    // configuration (empty: the device's own) and the key group selected
    // when the editor opened, whatever is selected when it is confirmed.
    struct sEditTarget {
        QString dev;
        QString cfg;
        int group = 0;
    };
    // The current device, configuration and key group.
    static sEditTarget EditTarget();

    // ---- reading settings of the current device ----
    static bool GetTabletConfig(sUITabletConfig& config);
    static bool GetTabletConfig(const sEditTarget& target, sUITabletConfig& config);
    static bool GetTabletConfig(sUITabletConfig& config, QString name);
    // May create the pen's settings first (saved and announced by the store).
    static bool GetPenConfig(sUIPenConfig& config);
    // Every edge within 0..1, as the store reads it.
    static bool GetAreaConfig(sUIAreaConfig& area);
    static int GetCurKeyGroup();
    static QString GetKeyGroupName(QString name, int index);

    // ---- writing settings: save, then announce "UIConfigChanged" once ----
    static void UsingConfig(sUITabletConfig& config, bool announce);
    static void UsingConfig(const sEditTarget& target, sUITabletConfig& config);
    static void ModifyPenCfg(sUIPenConfig& config);
    static void UsingConfig(sUIAreaConfig& area);
    static void SelectKeyGroup(int index);
    static void SetKeyGroupName(QString name, int index, QString text);
    static void SetKeyGroupName(const QString& dev, QString name, int index, QString text);
    static void SetMKeyMuxFuncIndex(int key, int index);
    // Curve control points (0, 0), (m, m), (2m, 2m), m a third of the maximum pressure.
    static void SetDefaultPenCoefficient();
    // Nine measured points, in the order of the calibration targets.
    static bool SaveCalibrate(const std::vector<ZQX::POINT>& points);
    static void ResetCalibrate();
    // Reads the settings file again on another program's word, off this
    // thread (StoreSaver::Reload); `then` runs here once the tree took it
    // (false: a file that cannot be read left the settings in use).
    static void ReloadConfig(std::function<void(bool taken)> then = {});
    // The backup of the device of configuration name `dev` with its virtual
    // keyboards, written off this thread (StoreSaver::Run) after the saves
    // asked before it: `done` runs here with the result once the file landed.
    static void ConfigSaveAs(const QString& dev, QString path, std::function<void(bool saved)> done);
    // Restores such a backup: read and landed off this thread (StoreSaver::
    // Run), both files together or neither, then taken here in one step, the
    // device's node and keyboards together; `done` runs here with the result.
    // Nothing changes, in memory or in the files, when it could not be read
    // or did not land.
    static void LoadConfig(const QString& dev, QString path, std::function<void(bool loaded)> done);
    // A device's factory settings and virtual keyboards (the current one's
    // when none is named).
    static bool ResetCurDevEKeyCfg();
    static bool ResetDevEKeyCfg(const QString& dev);

    // ---- device options and queries (mails only) ----
    static void SetBrightness(int value);    // 36
    static void SetDormantTime(int value);   // 37
    static void GetDormantTime();            // 41 for devices with a battery
    static void QueryCurDevPower();          // 17 for devices with a battery
    static void QueryKeyGroupIndex();        // 35 for models with key groups
    static void EnableOption(int option, bool on);
    static void StartCalibrate();            // 6
    static void EndCalibrate();              // 7

private:
    // What follows an import, in the step that takes it into memory.
    static void Imported(const QString& dev);

    static ZVirtualDevice* m_pDevInterface;
    static sTabletInfo m_TabletInfo;
    static QString m_strCurCfgName;
};
