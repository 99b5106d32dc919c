#include "driver/dev/ZDevMng.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZLogFile.h"

namespace Drv {

ZDevMng::ZDevMng() = default;
ZDevMng::~ZDevMng() = default;

void ZDevMng::Init() {}

void ZDevMng::GetTabletNum(std::vector<sDevType_UUID>& list) { list.clear(); }

bool ZDevMng::GetTabletInfo(const QString&, sTabletBaiseInfo&) { return false; }

int ZDevMng::QueryBattery(const QString&) { return 0; }

int ZDevMng::QueryCurKeyGroupIndex(const QString&) { return -1; }

void ZDevMng::OnOptionMsg(int cmd, const Json::Value& param)
{
    const QString id = ZJson::String(param, "UUID", QStringLiteral(""));
    g_Log.WriteLog(QStringLiteral("OnOptionMsg:DevMsg=%1       %2 not find").arg(cmd).arg(id));
}

void ZDevMng::OnConfigChanged(const QString&) {}
void ZDevMng::OnMonitorChanged() {}
void ZDevMng::OnDialSettingFinish() {}
void ZDevMng::StartCalibrate(const QString&, const QString&) {}
void ZDevMng::EndCalibrate(const QString&) {}

void ZDevMng::OnDoEKeyCfg(const QString& id, const sEKInfo&)
{
    g_Log.WriteLog(QStringLiteral("OnDoEKeyCfg-----UUID:%1 not find").arg(id));
}

void ZDevMng::OnRunPreciseMode(const QString&, bool, const sPreciseModeCfg&) {}
void ZDevMng::OnSetCurPen(const QString&, int) {}
void ZDevMng::SetCurSelectedApp(const QString&, const QString&) {}
void ZDevMng::R79_ShowEKeyV(const QString&, const Json::Value&) {}
void ZDevMng::CloseAllDev() {}

void ZDevMng::OnCmd(QString, sCmdParam&) {}

} // namespace Drv
