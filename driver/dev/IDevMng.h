// What the mail endpoint asks of the device manager; the manager owns the
// tablets and carries each mail command to the right one.
#pragma once

#include "driver/dev/sTabletBaiseInfo.h"
#include "settings/records/sPreciseModeCfg.h"

#include <QString>
#include <json/json.h>
#include <vector>

struct sEKInfo;

class IDevMng {
public:
    virtual ~IDevMng() = default;

    // Starts device discovery.
    virtual void Init() = 0;
    // One pair per tablet, in the order of their identifiers.
    virtual void GetTabletNum(std::vector<sDevType_UUID>& list) = 0;
    // False, `info` untouched, when no tablet has the identifier.
    virtual bool GetTabletInfo(const QString& id, sTabletBaiseInfo& info) = 0;
    virtual int QueryBattery(const QString& id) = 0;            // 0 when unknown
    virtual int QueryCurKeyGroupIndex(const QString& id) = 0;   // -1 when unknown
    // Commands 24 to 29, 36 and 37 with their "param".
    virtual void OnOptionMsg(int cmd, const Json::Value& param) = 0;
    virtual void OnConfigChanged(const QString& id) = 0;
    virtual void OnMonitorChanged() = 0;
    virtual void OnDialSettingFinish() = 0;
    virtual void StartCalibrate(const QString& id, const QString& mailbox) = 0;
    virtual void EndCalibrate(const QString& id) = 0;
    virtual void OnDoEKeyCfg(const QString& id, const sEKInfo& info) = 0;
    virtual void OnRunPreciseMode(const QString& id, bool on, const sPreciseModeCfg& cfg) = 0;
    virtual void OnSetCurPen(const QString& id, int pen) = 0;
    virtual void SetCurSelectedApp(const QString& id, const QString& app) = 0;
    virtual void R79_ShowEKeyV(const QString& id, const Json::Value& param) = 0;
    // Closes and destroys every tablet; asked off the main thread, the main
    // thread does it next.
    virtual void CloseAllDev() = 0;
};
