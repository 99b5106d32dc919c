// The driver's device manager: finds the tablets, keeps one tablet object per
// device in a map keyed by the device identifier and carries the mail
// commands to them.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "driver/dev/IDevMng.h"

#include <QObject>

namespace Drv {

class ZDevMng : public QObject, public ICmdMsgHandler, public IDevMng {
    Q_OBJECT
public:
    ZDevMng();
    ~ZDevMng() override;

    void Init() override;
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
};

} // namespace Drv
