#include "driver/cfg/ZEKConfig.h"

#include "common/ipc/ZLockObj.h"
#include "common/res/ZLogFile.h"
#include "common/sys/ZGlobal.h"
#include "driver/sys/AppConfig.h"

#include <QMutex>
#include <QMutexLocker>

namespace Drv {

namespace {

QMutex g_docLock;
std::shared_ptr<const Json::Value> g_doc = std::make_shared<const Json::Value>(Json::objectValue);
QString g_path;
ZLockObj g_fileLock;

} // namespace

void ZEKConfig::Init()
{
    static bool created = false;
    if (!created)
        created = g_fileLock.CreateLock(QString::fromLatin1(kLockName), false);
}

bool ZEKConfig::LoadConfig(const QString& path)
{
    Json::Value doc;
    bool ok = false;
    if (!path.isEmpty()) {
        ZAutomLock lock(&g_fileLock);
        ok = ZGlobal::JsonFromFile(path, doc, 1) && doc.isObject();
    }
    if (!ok) {
        if (!path.isEmpty())   // no path yet: nothing to tell
            g_Log.WriteLog(QStringLiteral("ZEKConfig: settings not loaded, kept the previous ones: %1").arg(path));
        return false;
    }
    auto fresh = std::make_shared<const Json::Value>(std::move(doc));
    QMutexLocker guard(&g_docLock);
    g_doc = fresh;
    g_path = path;
    return true;
}

bool ZEKConfig::LoadConfig() { return LoadConfig(AppConfig::GetEKeyCfgFilePath()); }

std::shared_ptr<const Json::Value> ZEKConfig::Document()
{
    QMutexLocker guard(&g_docLock);
    return g_doc;
}

QString ZEKConfig::FilePath()
{
    QMutexLocker guard(&g_docLock);
    return g_path;
}

} // namespace Drv
