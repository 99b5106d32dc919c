/*
 * Keeps the brand configuration for the whole process in static members and hands it out under one
 * lock. Init fills it from the resource archive at start-up, and Reset later overlays what the
 * configuration application sends. The text getters look a value up in the JSON on first use and
 * then keep it in a file-level cache, so Init has to run before them: neither Init nor Reset
 * empties those caches. A settings path given to Reset is resolved and compared with the one file
 * expected below GetDataPath.
 */
#include "driver/sys/AppConfig.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "settings/store/EKApps.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace Drv {

Json::Value AppConfig::m_vCfg;
std::set<QString> AppConfig::m_setCustomerCode;
bool AppConfig::m_bEnableInject = false;
QString AppConfig::m_strEKeyCfgFilePath;

namespace {

// Guards every member: the mail thread writes what the main and read
// threads read. Private to the process (no other program uses these values).
QRecursiveMutex g_lock;

// An empty string means "not looked up yet". Only Clear empties these again, so a value found once
// outlives a later Init or Reset.
QString g_brandName;
QString g_mailCfgApp;
QString g_mailDriver;
QString g_mailServer;
QString g_uiAppPath;

} // namespace

void AppConfig::Init(const Json::Value& cfg)
{
    QMutexLocker lock(&g_lock);
    m_vCfg = cfg;
    m_setCustomerCode.clear();
    m_bEnableInject = false;
    // The set and the flag are already cleared, so a null or non-object value leaves no customer
    // code and the flag off. The isMember call below needs an object.
    if (cfg.isNull() || !cfg.isObject())
        return;
    if (cfg.isMember("EnableInject"))
        m_bEnableInject = ZJson::Bool(cfg, "EnableInject");
    const Json::Value& codes = ZJson::Member(cfg, "CustomerCode");
    if (!codes.isArray())
        return;
    for (const Json::Value& item : codes) {
        const QString code = ZJson::ToQString(item).trimmed().toUpper();
        if (!code.isEmpty())
            m_setCustomerCode.insert(code);
    }
    m_strEKeyCfgFilePath = ZJson::String(cfg, "EKeyCfgFilePath", QStringLiteral(""));
}

bool AppConfig::Init()
{
    ZUnZip zip;
    if (!zip.OpenZip(ZGlobal::GetAppPath() + "/Res.rs")) {
        // Without the archive the configuration becomes null rather than keeping what an earlier
        // Init stored.
        Init(Json::Value());
        return false;
    }
    const Json::Value cfg = zip.GetJson("cfg/AppCfg.json");
    Init(cfg);
    return cfg.isObject();
}

// Fills `cache` on the first call and returns a copy of it afterwards. "  Foo " in the JSON gives
// "Foo"; a missing or blank value gives the fallback, which is then kept just the same.
QString AppConfig::CachedText(QString& cache, const char* key, const char* fallback, bool locked)
{
    auto compute = [&] {
        if (cache.isEmpty()) {
            QString text = ZJson::String(m_vCfg, key).trimmed();
            cache = text.isEmpty() ? QString::fromLatin1(fallback) : text;
        }
        return cache;
    };
    if (!locked)
        return compute();
    QMutexLocker lock(&g_lock);
    return compute();
}

QString AppConfig::GetBrandName() { return CachedText(g_brandName, "BrandName", "PELLAN", true); }
QString AppConfig::GetMail_CfgApp() { return CachedText(g_mailCfgApp, "Mail_CfgApp", "PELLAN_CfgAppMail", true); }
QString AppConfig::GetMail_Driver() { return CachedText(g_mailDriver, "Mail_Driver", "PELLAN_DriverMail", true); }

QString AppConfig::GetMail_Server()
{
    // Read without the lock by design elsewhere; harmless to guard here too.
    return CachedText(g_mailServer, "Mail_Server", "PELLAN_ServerMail", true);
}

bool AppConfig::IsValidCustomerCode(QString code)
{
    // The same trimming and upper-casing as in Init, so " cus47" finds a stored "CUS47".
    code = code.toUpper().trimmed();
    if (code.isEmpty())
        return false;
    QMutexLocker lock(&g_lock);
    return m_setCustomerCode.count(code) != 0;
}

QString AppConfig::GetLangName()
{
    QMutexLocker lock(&g_lock);
    return ZJson::String(m_vCfg, "LangName", QStringLiteral(""));
}

QString AppConfig::GetUIAppPath()
{
    QMutexLocker lock(&g_lock);
    // An empty result is looked up again on the next call, which lets a later Reset supply the
    // path. Once it is non-empty, a new "UIAppPath" in m_vCfg changes nothing here.
    if (g_uiAppPath.isEmpty()) {
        g_uiAppPath = EKApps::Identity(ZJson::String(m_vCfg, "UIAppPath", QStringLiteral("")));
    }
    return g_uiAppPath;
}

bool AppConfig::IsEnableInject()
{
    QMutexLocker lock(&g_lock);
    return m_bEnableInject;
}

void AppConfig::EnableInject(bool on)
{
    QMutexLocker lock(&g_lock);
    m_bEnableInject = on;
}

QString AppConfig::GetDataPath()
{
    const QString res = ZGlobal::GetAppPath();
    QString base = res.trimmed();
    // The documents folder serves only if the application path is no folder; if neither is one,
    // the untrimmed application path is used after all.
    if (!QFileInfo(base).isDir()) {
        base = ZGlobal::GetMyDocPath();
        if (!QFileInfo(base).isDir())
            base = res;
    }
    return base + "/" + GetBrandName() + "/data";
}

namespace {

// The resolved path of the data folder's settings file; empty when `path`
// is anything else.
QString ResolvedSettingsPath(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return QString();
    const QFileInfo info(path);
    // A link is refused even when it points at the right file: a later write
    // would go wherever it points then.
    if (info.fileName() != QLatin1String(AppConfig::kSettingsFileName) || info.isSymLink() || !info.isFile())
        return QString();
    // Both sides are resolved, so a link among the parent folders does not make equal places
    // differ. canonicalFilePath gives an empty string for a folder that does not exist, and
    // nothing is accepted then.
    const QString folder = QFileInfo(AppConfig::GetDataPath()).canonicalFilePath();
    const QString file = info.canonicalFilePath();
    if (folder.isEmpty() || file != folder + "/" + QLatin1String(AppConfig::kSettingsFileName))
        return QString();
    return file;
}

} // namespace

bool AppConfig::IsAcceptableSettingsPath(const QString& path) { return !ResolvedSettingsPath(path).isEmpty(); }

void AppConfig::Reset(const Json::Value& param)
{
    const QString path = ZJson::String(param, "EKeyCfgFilePath", QStringLiteral(""));
    QMutexLocker lock(&g_lock);
    m_bEnableInject = ZJson::Bool(param, "EnableInject");
    if (!m_vCfg.isObject())
        m_vCfg = Json::Value(Json::objectValue);
    m_vCfg["UIAppPath"] = ZJson::Member(param, "UIAppPath");
    m_vCfg["LangName"] = ZJson::Member(param, "LangName");
    // Runs with g_lock held, and through GetDataPath and GetBrandName it takes g_lock again; this
    // is why the mutex is recursive. A refused path does not undo the flag, application path and
    // language stored above.
    const QString resolved = ResolvedSettingsPath(path);
    if (!resolved.isEmpty())
        m_strEKeyCfgFilePath = resolved;
    else
        g_Log.WriteLog(QStringLiteral("Refused settings path: %1").arg(path));
}

QString AppConfig::GetEKeyCfgFilePath()
{
    QMutexLocker lock(&g_lock);
    return m_strEKeyCfgFilePath;
}

void AppConfig::SetEKeyCfgFilePath(const QString& path)
{
    QMutexLocker lock(&g_lock);
    m_strEKeyCfgFilePath = path;
}

void AppConfig::Clear()
{
    QMutexLocker lock(&g_lock);
    m_vCfg = Json::Value();
    m_setCustomerCode.clear();
    m_bEnableInject = false;
    m_strEKeyCfgFilePath.clear();
    g_brandName.clear();
    g_mailCfgApp.clear();
    g_mailDriver.clear();
    g_mailServer.clear();
    g_uiAppPath.clear();
}

} // namespace Drv
