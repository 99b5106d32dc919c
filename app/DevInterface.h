// The one door from the pages to the current device: its record, its
// settings in the store, its layout and the driver (through the proxy).
// GUI thread; driver mails reach the proxy through OnMail from any thread.
#pragma once

#include "app/ZVirtualDevice.h"
#include "settings/records/sTabletInfo.h"

#include <QString>
#include <json/json.h>
#include <vector>

class DevInterface {
public:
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
    static void RunAsAdmin();

    // ---- devices and the current device ----
    static void GetDevList(std::vector<QString>& out);
    static bool GetDevInfo(QString id, sTabletInfo& out);
    static sTabletInfo GetCurTabletInfo();
    // Takes the record (pen id too) and selects the device's own configuration.
    static void SetCurTabletInfo(const sTabletInfo& info);
    // Makes the device current with every message and mail that go with it.
    static void SetCurTabletInfoEx(const sTabletInfo& info);
    static void Clear();
    // Whether a device of that configuration name can be shown: it needs a
    // layout, and settings in the store (copied from the factory file once).
    static bool IsValidDev(QString name);
    // The factory settings of a device from "data.rs".
    static bool GetDevDefaultEKeyCfg(QString dev, Json::Value& out);

    // ---- per-application configurations ----
    static void SetCurCfg(QString appPath);   // mails 39
    static QString GetCurCfg();

private:
    static ZVirtualDevice* m_pDevInterface;
    static sTabletInfo m_TabletInfo;
    static QString m_strCurCfgName;
};
