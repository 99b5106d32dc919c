/*
 * Keeps one device record for the whole process behind a mutex, and reads a device's factory
 * settings afresh from the archive on each call.
 */
#include "settings/ZDevContext.h"

#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_lock;
sTabletInfo g_current;
} // namespace

sTabletInfo ZDevContext::GetCurTabletInfo()
{
    // The copy is made before the lock ends, so no reader sees a half-replaced record.
    QMutexLocker lock(&g_lock);
    return g_current;
}

void ZDevContext::SetCurTabletInfo(const sTabletInfo& info)
{
    QMutexLocker lock(&g_lock);
    g_current = info;
}

bool ZDevContext::GetDevDefaultEKeyCfg(const QString& dev, Json::Value& node)
{
    ZUnZip zip;
    if (!zip.OpenZip(ZGlobal::GetResPath() + QStringLiteral("/data.rs")))
        return false;
    Json::Value root;
    const std::string key = dev.toUtf8().toStdString();
    if (!ZGlobal::JsonObjectFromMemory(zip.GetZipItemData(QStringLiteral("EKeySetting.dt")), root, 1)
        || !root.isMember(key))
        return false;
    node = root[key];
    return true;
}
