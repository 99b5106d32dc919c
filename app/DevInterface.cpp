/*
 * Keeps the record of the current device and the name of its active configuration in static
 * members, and passes other work on to a ZVirtualDevice proxy, the settings store and ZDevContext.
 * Taking a device stores its record first and then selects a configuration, which also mails the
 * choice to the driver under that device's UUID. Incoming mails go the other way, through OnMail
 * into the proxy.
 */
#include "app/DevInterface.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/text/ZStrCoding.h"
#include "settings/ZDevContext.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"

ZVirtualDevice* DevInterface::m_pDevInterface = nullptr;
sTabletInfo DevInterface::m_TabletInfo;
QString DevInterface::m_strCurCfgName;

namespace {
std::string U8(const QString& text) { return ZStrCoding::QStringToUTF8(text); }
}

// ---- proxy and mail ----

ZVirtualDevice* DevInterface::Instance()
{
    if (!m_pDevInterface)
        m_pDevInterface = new ZVirtualDevice;
    return m_pDevInterface;
}

void DevInterface::StartWork() { Instance()->StartWork(); }
void DevInterface::Close() { Instance()->Close(); }

void DevInterface::ReleaseInstance()
{
    // The proxy is owned by this class; with the pointer back at null, the next call that goes
    // through Instance() creates a fresh one.
    delete m_pDevInterface;
    m_pDevInterface = nullptr;
}

void DevInterface::OnMail(const Json::Value& mail) { Instance()->OnMsgFromDriver(mail); }

void DevInterface::SendMsgToDriver(int cmd)
{
    // The send itself is static and takes no object; this call only makes sure that the proxy
    // exists by then.
    Instance();
    ZVirtualDevice::SendMsgToDriver(cmd, m_TabletInfo.UUID);
}

void DevInterface::SendMsgToDriver(int cmd, const Json::Value& param)
{
    Instance();
    ZVirtualDevice::SendMsgToDriver(cmd, param, m_TabletInfo.UUID);
}

void DevInterface::SendMsgToDriverWithDevUUID(QString id, int cmd, const Json::Value& param)
{
    Instance();
    ZVirtualDevice::SendMsgToDriver(cmd, param, id);
}

void DevInterface::RunAsAdmin() { Instance()->RunAsAdmin(); }

// ---- devices and the current device ----

void DevInterface::GetDevList(std::vector<QString>& out) { Instance()->GetDevList(out); }
bool DevInterface::GetDevInfo(QString id, sTabletInfo& out) { return Instance()->GetDevInfo(id, out); }
sTabletInfo DevInterface::GetCurTabletInfo() { return m_TabletInfo; }

void DevInterface::SetCurTabletInfo(const sTabletInfo& info)
{
    // The record must be in place before SetCurCfg, which reads sDevType from it for the lookup
    // and UUID for the mail's address.
    m_TabletInfo = info;
    ZDevContext::SetCurTabletInfo(info);
    SetCurCfg(QString());
}

void DevInterface::SetCurTabletInfoEx(const sTabletInfo& info) { Instance()->Handle_DevConnected(info); }

void DevInterface::Clear()
{
    m_TabletInfo = sTabletInfo();
    ZDevContext::SetCurTabletInfo(m_TabletInfo);
    SetCurCfg(QString());
}

bool DevInterface::GetDevDefaultEKeyCfg(QString dev, Json::Value& out)
{
    return ZDevContext::GetDevDefaultEKeyCfg(dev, out);
}

bool DevInterface::IsValidDev(QString name)
{
    sDevLayout layout;
    if (!IDevLayout::GetDevMarkInfo(name, layout))
        return false;
    sUITabletConfig config;
    if (IEKeySetting::GetTabletConfig(name, QString(), config))
        return true;
    Json::Value factory;
    // No settings in the store yet: the factory set is copied in and the change is posted. The
    // second lookup gives the answer, so a copy that did not take returns false.
    if (GetDevDefaultEKeyCfg(name, factory)) {
        IEKeySetting::AddNewTabletConfig(name, factory);
        ZCmd::PostCmd(ZMsg::UIConfigChanged, sCmdParam(), false);
    }
    return IEKeySetting::GetTabletConfig(name, QString(), config);
}

// ---- per-application configurations ----

void DevInterface::SetCurCfg(QString appPath)
{
    m_strCurCfgName = IEKeySetting::GetAppCfgName(m_TabletInfo.sDevType, appPath);
    Json::Value param(Json::objectValue);
    param["CurAppPath"] = U8(appPath);
    SendMsgToDriver(39, param);
}

QString DevInterface::GetCurCfg() { return m_strCurCfgName; }
