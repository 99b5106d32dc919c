/*
 * Fetches the JSON update description with a blocking GET and turns it into an sVersionInfo.
 * GetNewVersionInfo takes the address from UpdateDescUrl, passes it to GetHttpUseWinHttp and hands
 * the received bytes to ParseVersionInfo, which fills the caller's record only once its checks
 * have passed. The instance is shared between threads: the mutex covers making and deleting it,
 * while a fetch keeps its state in locals.
 */
#include "services/update/ZProtocol.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZTestCfg.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZStrCoding.h"
#include "services/update/ZHttpRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

namespace {

// Fills `out` from an array of strings; false for any other element type.
// A member that is absent or not an array leaves `out` empty.
template <typename Add>
bool ReadTexts(const Json::Value& root, const char* key, Add add)
{
    const Json::Value& list = ZJson::Member(root, key);
    if (!list.isArray())
        return true;
    for (const Json::Value& item : list) {
        // Texts before a wrong element have already been added by now, so on false the caller has
        // to drop its target, as ParseVersionInfo does with its local record.
        if (!item.isString())
            return false;
        add(ZJson::ToText(item));
    }
    return true;
}

// Taking the type test as a member pointer lets one helper serve texts and numbers. An absent
// member passes, but an explicit null counts as present and fails the test.
bool IsOptional(const Json::Value& root, const char* key, bool (Json::Value::*is)() const)
{
    return !root.isMember(key) || (root[key].*is)();
}

} // namespace

ZProtocol* ZProtocol::m_pInstance = nullptr;

QMutex& ZProtocol::InstanceMutex()
{
    // Made on the first call, so it is ready even for a caller that runs during static
    // initialization.
    static QMutex mutex;
    return mutex;
}

ZProtocol* ZProtocol::GetInstance()
{
    QMutexLocker lock(&InstanceMutex());
    // Tested under the lock, or two first callers could each make an instance.
    if (!m_pInstance)
        m_pInstance = new ZProtocol;
    return m_pInstance;
}

void ZProtocol::ReleaseInstance()
{
    QMutexLocker lock(&InstanceMutex());
    delete m_pInstance;
    m_pInstance = nullptr;
}

QString ZProtocol::UpdateDescUrl()
{
    const QString test = ZTestCfg::GetUpdateDescUrl();
    return test.isEmpty() ? AppConfig::GetUrl_UpdateDesc() : test;
}

QByteArray ZProtocol::GetHttpUseWinHttp(QString url, bool* reached)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{ QUrl(url, QUrl::TolerantMode) };
    QByteArray body;
    {
        // The block ends the watcher before the manager that made its reply, so body and answer
        // flag are copied out inside it.
        ZHttpRequest watch(manager.get(request));
        watch.Wait();
        body = watch.Body();
        if (reached)
            *reached = watch.Answered();
    }
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    return body;
}

bool ZProtocol::GetNewVersionInfo(sVersionInfo& info, bool* reached)
{
    const QString url = UpdateDescUrl();
    g_Log.WriteLog(QStringLiteral("获取最新版本信息:") + url);
    const QByteArray body = GetHttpUseWinHttp(url, reached);
    const QString text = QString::fromUtf8(body);
    g_Log.WriteLog(QStringLiteral("获取最新版本信息Json:") + text);
    if (text.isEmpty())
        return false;
    // The parser gets the raw bytes; the QString serves only the log and the test for an empty
    // answer.
    return ParseVersionInfo(body.toStdString(), info);
}

bool ZProtocol::ParseVersionInfo(const std::string& text, sVersionInfo& info)
{
    Json::Value root;
    // Valid JSON is not enough: "[]" parses too, but has no named members to look up.
    if (!ZStrCoding::ParseJson(text.data(), text.data() + text.size(), root) || !root.isObject())
        return false;
    // A description whose members have other types than agreed is unusable.
    if (!root["Version"].isString() || !root["SetupPackURL"].isString()
        || !IsOptional(root, "LowestVersion", &Json::Value::isString)
        || !IsOptional(root, "SetupPackSize", &Json::Value::isInt)
        || !IsOptional(root, "UpdateType", &Json::Value::isInt))
        return false;
    // Filled aside, so a wrong list element found halfway leaves info as it was.
    sVersionInfo read;
    if (!ReadTexts(root, "UpdateDescribeList", [&](const QString& t) { read.UpdateDescribeList.push_back(t); })
        || !ReadTexts(root, "ValidRegion", [&](const QString& t) { read.ValidRegion.insert(t); })
        || !ReadTexts(root, "InvalidRegion", [&](const QString& t) { read.InvalidRegion.insert(t); }))
        return false;
    read.Version = ZJson::String(root, "Version");
    read.LowestVersion = ZJson::String(root, "LowestVersion");
    read.SetupPackURL = ZJson::String(root, "SetupPackURL");
    read.SetupPackSize = ZJson::Int(root, "SetupPackSize");
    read.UpdateType = ZJson::Int(root, "UpdateType");
    // Nothing in the description supplies this member; without this line the move below would wipe
    // the caller's value.
    read.Reserved = info.Reserved;
    info = std::move(read);
    return true;
}

bool ZProtocol::GetPlugins(std::vector<sNetPluginInfo>& list)
{
    sNetPluginInfo sample;
    sample.PluginName = QStringLiteral("Pellan Quick Notes");
    sample.PluginURL = QStringLiteral("http://plugins.pellan.example/quicknotes/QuickNotesSetup.exe");
    sample.ImgURL = QStringLiteral("http://plugins.pellan.example/quicknotes/icon.png");
    sample.Summary = QStringLiteral("Jot a note from any express key.");
    sample.PluginID = QStringLiteral("PQN0A1B2C3D4E5F6");
    sample.Version = QStringLiteral("1.0.2.7");
    list.push_back(sample);
    return true;
}

QString ZProtocol::PluginDownCount(QString, bool)
{
    return QStringLiteral("success");
}
