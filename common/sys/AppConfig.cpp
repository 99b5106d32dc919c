/*
 * Answers questions about the brand from the JSON tree m_vParam, and keeps the data folder, the
 * fallback icon and two sets of process names once they have been worked out. The getters look up
 * their key on each call through Member. Just the kept values are guarded by g_lazyLock; m_vParam
 * is read without it, so Init has to run before other threads ask. Init does not drop kept values,
 * which only Reset does.
 */
#include "common/sys/AppConfig.h"

#include "common/base/ZJsonRead.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZResLoader.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZTextConvert.h"

#include <QMutex>
#include <QMutexLocker>

Json::Value AppConfig::m_vParam;
QString AppConfig::m_strDataPath;
QIcon AppConfig::m_UnkownAppIcon;
std::set<QString> AppConfig::m_setIgnoredApp;
std::set<QString> AppConfig::m_setSpecialApp;

namespace {

// Guards the values filled on first use (data folder, icon, process sets):
// the driver link and the mailbox thread reach them too.
QMutex g_lazyLock;

const Json::Value& Member(const char* key) { return ZJson::Member(AppConfig::m_vParam, key); }

// Text of a key; numbers and booleans as their JSON text; anything else absent.
QString ReadText(const char* key) { return ZJson::ToQString(Member(key), QStringLiteral("")); }

// Only a stored text counts; anything else gives a null text.
QString ReadStrictText(const char* key) { return ZJson::ToText(Member(key)); }

QString ReadTextOr(const char* key, const char* fallback)
{
    QString text = ReadText(key);
    if (text.isEmpty())
        text = QString::fromUtf8(fallback);
    return text.trimmed();
}

// A plain text serves all languages; otherwise the value is searched for the current language
// name, so with "CN" current, {"CN": "a", "EN": "b"} gives "a". The language is asked for on each
// call, so a switch takes effect at once.
QString ReadByLanguage(const char* key)
{
    const Json::Value& v = Member(key);
    if (v.isString())
        return ZJson::ToText(v);
    const std::string lang = ZStrCoding::QStringToUTF8(ZTextConvert::GetCurLangName());
    return ZJson::Text(v, lang.c_str());
}

QString NormalisedAppName(QString name)
{
    // Lower case comes first so that ".EXE" is removed too, and blanks inside the name go as well:
    // " My Tool.EXE " becomes "mytool".
    return name.trimmed().toLower().remove(' ').remove(".exe");
}

// Loads the list on the first question and answers from the set afterwards. An empty set means
// "not loaded yet", so a missing or empty file is tried again on every call. The lock covers the
// lookup as well, because another thread may be filling the same set.
bool IsListedApp(std::set<QString>& names, const char* listFile, const QString& name)
{
    const QString key = NormalisedAppName(name);
    QMutexLocker lock(&g_lazyLock);
    if (names.empty()) {
        Json::Value list;
        if (ZGlobal::JsonFromFile(ZGlobal::GetResPath() + "/" + listFile, list, 1) && list.isArray()) {
            for (const Json::Value& item : list) {
                // Entries are only trimmed and lower-cased, so the file has to list names in the
                // form NormalisedAppName yields, such as "mytool".
                if (item.isString())
                    names.insert(ZJson::ToText(item).trimmed().toLower());
            }
        }
    }
    return names.count(key) != 0;
}

} // namespace

void AppConfig::Reset()
{
    // The lock protects the kept values only; getters read m_vParam without it, so no other thread
    // may be asking during a reset.
    QMutexLocker lock(&g_lazyLock);
    m_vParam = Json::Value();
    m_strDataPath.clear();
    m_UnkownAppIcon = QIcon();
    m_setIgnoredApp.clear();
    m_setSpecialApp.clear();
}

bool AppConfig::Init(Json::Value value)
{
    Json::Value test;
    // A readable test file replaces the passed configuration as a whole; the two are not merged,
    // so keys absent from it count as missing.
    if (ZGlobal::JsonFromFile(ZGlobal::GetResPath() + "/AppCfgForTest.js", test, 1))
        m_vParam = test;
    else
        m_vParam = value;
    return true;
}

QString AppConfig::GetBrandName() { return ReadTextOr("BrandName", "Pellan"); }
QString AppConfig::GetMail_CfgApp() { return ReadTextOr("Mail_CfgApp", "Pellan_CfgAppMail"); }
QString AppConfig::GetMail_Driver() { return ReadTextOr("Mail_Driver", "Pellan_DriverMail"); }
QString AppConfig::GetMail_Server() { return ReadTextOr("Mail_Server", "Pellan_ServerMail"); }

QString AppConfig::GetProjectName() { return ReadText("ProjectName"); }
QString AppConfig::GetVersion() { return ReadText("RegDisplayVersion"); }
QString AppConfig::GetPublisher() { return ReadText("Publisher"); }
QString AppConfig::GetDisplayName() { return ReadText("DisplayName"); }
QString AppConfig::GetWndTitle() { return ReadText("WndTitle"); }
QString AppConfig::GetUrl_ProblemFeedback() { return ReadText("Url_ProblemFeedback"); }
QString AppConfig::GetUrl_Licence() { return ReadText("Url_Licence"); }
QString AppConfig::GetUrl_Ad() { return ReadText("Url_Ad"); }
QString AppConfig::GetUrl_Server() { return ReadText("Url_Server"); }

QString AppConfig::GetUrl_Mall()
{
    return ReadText(ZTextConvert::GetCurLangName() == "CN" ? "Url_Mall_CN" : "Url_Mall");
}

QString AppConfig::GetUrl_Manual()
{
    // Every language but "CN" reads the English key, and a missing "CN" address does not fall back
    // to it.
    return ReadText(ZTextConvert::GetCurLangName() == "CN" ? "Url_Manual_CN" : "Url_Manual_EN");
}

QString AppConfig::GetUrl_Plugin() { return ReadStrictText("Url_Plugin"); }
QString AppConfig::GetUrl_Plugin_NoToken() { return ReadStrictText("Url_Plugin_NoToken"); }
QString AppConfig::GetUrl_PluginCount() { return ReadStrictText("Url_PluginCount"); }
QString AppConfig::GetUrl_Timestamp() { return ReadStrictText("Url_Timestamp"); }
QString AppConfig::GetUrl_Login() { return ReadStrictText("Url_Login"); }
QString AppConfig::GetUrl_Regist() { return ReadStrictText("Url_Regist"); }
QString AppConfig::GetUrl_FindPswd() { return ReadStrictText("Url_FindPswd"); }
QString AppConfig::GetCompanyName() { return ReadByLanguage("CompanyName"); }
QString AppConfig::GetDeclaration() { return ReadByLanguage("Declaration"); }

QString AppConfig::GetUrl_UpdateDesc()
{
    // One description for every language, fetched over TLS.
    return QStringLiteral("https://www.pellan.example/update/en/win/update.xml");
}

Json::Value AppConfig::GetCustomerCode()
{
    return Member("CustomerCode");
}

void AppConfig::GetCustomerCode(std::vector<QString>& codes)
{
    // Cleared first, so that the caller's old codes do not survive when the value is missing or
    // not an array.
    codes.clear();
    const Json::Value& v = Member("CustomerCode");
    if (!v.isArray())
        return;
    for (const Json::Value& item : v) {
        // Trimmed before the test for emptiness, so blank items drop out: ["ab1 ", " "] gives just
        // "AB1". Repeated codes are kept.
        const QString code = ZJson::ToQString(item).toUpper().trimmed();
        if (!code.isEmpty())
            codes.push_back(code);
    }
}

bool AppConfig::DisableAdPicLoop()
{
    return ZJson::ToBool(Member("DisableAdPicLoop"));
}

// A value that is not a text reads as null and so counts as switched off, like a blank one.
bool AppConfig::IsEnablePlugin() { return !GetUrl_Plugin().trimmed().isEmpty(); }

QString AppConfig::GetDataPath()
{
    QMutexLocker lock(&g_lazyLock);
    if (!m_strDataPath.isEmpty())
        return m_strDataPath;
    // Prefers the resource folder, then the documents folder, and returns to the resource path
    // when neither exists. The folder is only named here, not created.
    const QString res = ZGlobal::GetResPath();
    QString base = res.trimmed();
    if (!ZDirObj::DirectoryExists(base)) {
        base = ZGlobal::GetMyDocPath();
        if (!ZDirObj::DirectoryExists(base))
            base = res;
    }
    // The brand name becomes part of the kept path, so a call before Init would fix the built-in
    // name until Reset. GetBrandName does not take g_lazyLock; a getter that did would deadlock
    // here, as the mutex is not recursive.
    m_strDataPath = base + "/" + GetBrandName() + "/data";
    return m_strDataPath;
}

QIcon AppConfig::GetAppIcon(QString appPath)
{
    // The "all programs" entry gets a null icon instead of the unknown-application one. It is
    // recognised by its translated text, so the caller must pass it in the current language.
    if (appPath == ZTextConvert::Text(QString::fromUtf8("所有程序")))
        return QIcon();
    QIcon icon = ZSys::GetAppIcon(appPath);
    return icon.isNull() ? GetUnkownAppIcon() : icon;
}

QIcon AppConfig::GetUnkownAppIcon()
{
    QMutexLocker lock(&g_lazyLock);
    // A null icon means "not loaded yet", so a failed load is repeated on the next call. The
    // loader runs under the lock and must not come back to a method here that takes it.
    if (m_UnkownAppIcon.isNull())
        m_UnkownAppIcon = ZResLoader::GetIcon("UnkownApp.ico");
    return m_UnkownAppIcon;
}

bool AppConfig::IsIgnoredApp(QString name) { return IsListedApp(m_setIgnoredApp, "ignoreApp.js", name); }
bool AppConfig::IsSpecialApp(QString name) { return IsListedApp(m_setSpecialApp, "SpecialApp.js", name); }
