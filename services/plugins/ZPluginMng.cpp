/*
 * Builds the list of installed plugins from their folders and answers look-ups on it.
 * InitPluginMng walks the folders and has GetDescripFromZip read each package: a member is
 * unpacked and parsed as JSON, then a ParseJS function checks it and fills the record. Each reader
 * returns the success text or an error text, which is passed up unchanged and ends in the log. The
 * look-ups work on the static list, so they find nothing until InitPluginMng has run.
 */
#include "services/plugins/ZPluginMng.h"

#include "common/files/ZDirObj.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/text/ZStrCoding.h"

#include <QFileInfo>
#include <set>

namespace PluginMng {

const char* const kSuccess = "SUCCESS";
std::vector<sPluginInfo> ZPluginMng::m_vectPlugin;

namespace {

const QString kDescripError = QStringLiteral("Descrip.js format error.");
const QString kVersionError = QStringLiteral("Version.js format error.");

// The member `key` as text: absent or null gives empty text, numbers and
// booleans their written form; false for an array or an object.
bool ReadText(const Json::Value& obj, const char* key, QString& out)
{
    const Json::Value& v = obj.isObject() ? obj[key] : Json::Value::nullSingleton();
    if (v.isArray() || v.isObject())
        return false;
    out = v.isNull() ? QString() : QString::fromStdString(v.asString());
    return true;
}

} // namespace

// Looks up the text first and the language second. With {"Pen": {"de": "Stift"}}, "Pen" in "de"
// gives "Stift", while "fr" has no member and gives "Pen" back.
QString sPluginInfo::TextToCurLangText(QString text, QString lang) const
{
    if (!LangTable.isObject())
        return text;
    const Json::Value& entry = LangTable[text.toUtf8().toStdString()];
    if (!entry.isObject())
        return text;
    const std::string key = lang.toUtf8().toStdString();
    // ReadText turns an absent member into empty text and reports success, so without this test a
    // missing language would blank the name.
    if (!entry.isMember(key))
        return text;
    QString translated;
    return ReadText(entry, key.c_str(), translated) ? translated : text;
}

QString GetJsonObjFromZip(ZUnZip& zip, QString member, Json::Value& out)
{
    out = Json::Value();
    const QByteArray data = zip.GetZipItemData(member);
    // A missing member and an empty one are not told apart: both end here.
    if (data.isEmpty())
        return QStringLiteral("GetZipItemData(%1) FALSE").arg(member);
    // Parsed into a value of its own, so a failed parse cannot leave half a result in the
    // caller's.
    Json::Value parsed;
    if (!ZGlobal::JsonFromMemory(data, parsed, 1))
        return QStringLiteral("JsonFromMemory(Data_JS) FALSE");
    out = parsed;
    return QLatin1String(kSuccess);
}

QString ZPluginMng::ParseJS_Descrip(Json::Value& root, sPluginInfo& info)
{
    // The object test comes first because jsoncpp does not allow looking up a name in an array or
    // a plain value.
    if (!root.isObject() || !root.isMember("PluginName") || !root["FuncItems"].isArray())
        return kDescripError;
    QString name;
    std::vector<sPluginFuncItem> items;
    if (!ReadText(root, "PluginName", name))
        return kDescripError;
    for (const Json::Value& entry : root["FuncItems"]) {
        sPluginFuncItem item;
        if (!entry.isObject() || !ReadText(entry, "FuncName", item.FuncName) || !ReadText(entry, "cmd", item.cmd))
            return kDescripError;
        items.push_back(item);
    }
    // The record is changed only after every entry has been read, so a bad third entry does not
    // leave the first two behind.
    info.PluginName = name;
    info.FuncItems.insert(info.FuncItems.end(), items.begin(), items.end());
    return QLatin1String(kSuccess);
}

QString ZPluginMng::ParseJS_VersionInfo(Json::Value& root, sPluginVersionInfo& info)
{
    // Only the id and the name must be present; a package without "Summary" or "Version" is
    // accepted, with empty text for them.
    if (!root.isObject() || !root.isMember("PluginID") || !root.isMember("PluginName"))
        return kVersionError;
    sPluginVersionInfo read;
    if (!ReadText(root, "PluginID", read.PluginID) || !ReadText(root, "PluginName", read.PluginName)
        || !ReadText(root, "Summary", read.Summary) || !ReadText(root, "Version", read.Version))
        return kVersionError;
    info = read;
    return QLatin1String(kSuccess);
}

QString ZPluginMng::GetDescripFromZip(QString descPath, sPluginInfo& info)
{
    // ParseJS_Descrip appends its commands, so a record used again would otherwise keep the old
    // ones too.
    info.FuncItems.clear();
    ZUnZip zip;
    zip.OpenZip(descPath);
    Json::Value descrip;
    QString result = GetJsonObjFromZip(zip, QStringLiteral("Descrip.js"), descrip);
    if (result != QLatin1String(kSuccess))
        return result;
    result = ParseJS_Descrip(descrip, info);
    if (result != QLatin1String(kSuccess))
        return result;
    Json::Value version;
    result = GetJsonObjFromZip(zip, QStringLiteral("Version.js"), version);
    if (result != QLatin1String(kSuccess))
        return result;
    result = ParseJS_VersionInfo(version, info.VersionInfo);
    if (result != QLatin1String(kSuccess))
        return result;
    // The result is dropped because the language table is optional: on failure the table is null
    // and texts stay untranslated.
    GetJsonObjFromZip(zip, QStringLiteral("Lang.js"), info.LangTable);
    info.DescPath = descPath;
    return QLatin1String(kSuccess);
}

void ZPluginMng::InitPluginMng()
{
    // Emptied before reading, so plugins whose folders have gone disappear from the list.
    m_vectPlugin.clear();
    const QString root = ZGlobal::GetResPath() + QStringLiteral("/Plugin");
    std::vector<QString> names;
    ZDirObj::EnumFolders(root, names);
    std::set<QString> seen;
    for (const QString& name : names) {
        // "Tool" and "Tool.beta" both name the folder "Tool": list it once.
        // Listed twice, the one plugin would show as two rows, each of whose
        // removal takes the folder of both.
        if (!seen.insert(name).second)
            continue;
        const QString exe = root + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".exe");
        const QString desc = root + QLatin1Char('/') + name + QStringLiteral("/desc.rs");
        // A folder lacking the program or the package is passed over without a log entry; a
        // package that cannot be read is logged below, and the remaining folders are still read.
        if (!QFileInfo::exists(exe) || !QFileInfo::exists(desc))
            continue;
        sPluginInfo record;
        const QString result = GetDescripFromZip(desc, record);
        if (result != QLatin1String(kSuccess)) {
            g_Log.WriteLog(QStringLiteral("InitPluginMng:GetDescripFromZip(%1) FALSE. ErrMsg=%2").arg(desc, result));
            continue;
        }
        // The package does not know its program, so the path is added here; GetPluginFuncName and
        // CleanPlugins go by it.
        record.AppPath = exe;
        m_vectPlugin.push_back(record);
    }
}

void ZPluginMng::GetPlugins(std::vector<sPluginInfo>& out)
{
    out = m_vectPlugin;
}

// On false, `out` keeps what it held.
bool ZPluginMng::GetPluginInfoByID(QString id, sPluginInfo& out)
{
    id = id.trimmed();
    for (const sPluginInfo& p : m_vectPlugin) {
        if (p.VersionInfo.PluginID.compare(id, Qt::CaseInsensitive) == 0) {
            out = p;
            return true;
        }
    }
    return false;
}

QString ZPluginMng::GetPluginFuncName(QString appPath, QString cmd, QString lang)
{
    for (const sPluginInfo& p : m_vectPlugin) {
        // An exact comparison, case included, so callers must pass the path as InitPluginMng built
        // it.
        if (p.AppPath != appPath)
            continue;
        // Stays empty for an unknown command, so a plugin named "Tool" then gives "Tool-".
        QString func = QStringLiteral("");
        for (const sPluginFuncItem& item : p.FuncItems) {
            if (item.cmd == cmd) {
                func = item.FuncName;
                break;
            }
        }
        return p.TextToCurLangText(p.PluginName, lang) + QLatin1Char('-') + p.TextToCurLangText(func, lang);
    }
    return QString();
}

void ZPluginMng::CleanPlugins()
{
    // The whole path, so only this plugin's program ends, never another
    // program that merely shares its file name.
    for (const sPluginInfo& p : m_vectPlugin)
        ZSys::KillProcessByName(p.AppPath);
}

} // namespace PluginMng
