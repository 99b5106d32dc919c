/*
 * Decides whether a release is offered to the running program. QueryUpdateType fetches the
 * description through ZProtocol, reads the program's own version and lets GetUpdateType compare
 * the two; the region is a separate question that the caller puts to IsOfferedInRegion.
 */
#include "services/update/ZUpdateObj.h"

#include "common/res/ZLogFile.h"
#include "common/res/ZTestCfg.h"
#include "common/sys/ZGlobal.h"
#include "services/update/ZProtocol.h"

#include <QStringList>

int sVersion::Compare(const sVersion& other) const
{
    // The first differing part decides, by number and not by text: 2.10 is newer than 2.9, and 2.1
    // equals 2.1.0.0.
    for (int i = 0; i < 4; ++i)
        if (Part[i] != other.Part[i])
            return Part[i] < other.Part[i] ? -1 : 1;
    return 0;
}

bool GetVersionValue(QString text, sVersion& version)
{
    version = sVersion();
    const QStringList parts = text.split(QLatin1Char('.'));
    if (text.isEmpty() || parts.size() > 4)
        return false;
    sVersion read;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // Nine digits stay within an int (at most 999999999); ten could overflow it. An empty part
        // comes from "1..2" or a trailing dot.
        if (p.isEmpty() || p.size() > 9)
            return false;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        read.Part[i] = p.toInt();
    }
    read.Valid = true;
    version = read;
    return true;
}

int ZUpdateObj::GetUpdateType(sVersionInfo& info, QString currentVersion)
{
    sVersion current, offered, lowest;
    if (!GetVersionValue(currentVersion, current) || !GetVersionValue(info.Version, offered))
        return UPDATE_TYPE_NOT_NEED;
    if (offered.Compare(current) <= 0)
        return UPDATE_TYPE_NOT_NEED;
    // A missing or malformed LowestVersion never forces. With 16.0.9 running, 16.1 offered and
    // 16.0.10 as lowest, the update is forced.
    const bool belowLowest = GetVersionValue(info.LowestVersion, lowest) && current.Compare(lowest) < 0;
    if (belowLowest || info.UpdateType == UPDATE_TYPE_FORCE)
        return UPDATE_TYPE_FORCE;
    return UPDATE_TYPE_NORMAL;
}

int ZUpdateObj::QueryUpdateType(sVersionInfo& info, QString& currentVersion, bool* reached)
{
    if (!ZProtocol::GetInstance()->GetNewVersionInfo(info, reached))
        return UPDATE_TYPE_NOT_NEED;
    g_Log.WriteLog(QStringLiteral("获取当前版本：") + ZGlobal::GetAppFullPath());
    currentVersion = ZGlobal::GetModuleVersion(ZGlobal::GetAppFullPath(), false);
    g_Log.WriteLog(QStringLiteral("当前版本：") + currentVersion);
    int type = GetUpdateType(info, currentVersion);
    const char* name = type == UPDATE_TYPE_FORCE ? "UPDATE_TYPE_FORCE"
        : type == UPDATE_TYPE_NORMAL             ? "UPDATE_TYPE_NORMAL"
                                                 : "UPDATE_TYPE_NOT_NEED";
    g_Log.WriteLog(QStringLiteral("更新类型：") + QLatin1String(name));
    // The test switch overrides the comparison, even "not needed" or "forced", but acts only after
    // a successful fetch. The type logged above is the one before the override.
    if (ZTestCfg::IsEnableAppUpdateTest()) {
        const QString url = ZTestCfg::GetTestFileUrl();
        if (!url.isEmpty())
            info.SetupPackURL = url;
        type = UPDATE_TYPE_NORMAL;
    }
    return type;
}

bool ZUpdateObj::IsOfferedInRegion(const sVersionInfo& info, const QString& region)
{
    if (!info.ValidRegion.empty())
        return info.ValidRegion.count(QStringLiteral("ALL")) > 0 || info.ValidRegion.count(region) > 0;
    // "ALL" has no special meaning in this list; with both lists empty the release is offered
    // everywhere.
    return info.InvalidRegion.count(region) == 0;
}
