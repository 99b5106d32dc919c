#include "settings/store/IEKeySetting.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZJsonWrite.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZDirObj.h"
#include "common/ipc/ZLockObj.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZUnZip.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "settings/store/EKTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <memory>

namespace {

const char kFileName[] = "EKeySetting.dt";
const char kLockName[] = "LOCK_EKCONFG";

struct State {
    std::recursive_mutex tree;
    ZLockObj fileLock;
    std::once_flag initOnce;
    Json::Value root;
    QString dataFolder; // set for tests and tools
};

State& S()
{
    static State state;
    return state;
}

// File name of a path: the text after its last "/", trailing "/" ignored.
QString FileNameOf(QString path)
{
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Keeps an unparsable settings file as "<name>.bad" (one copy).
bool KeepAside(const QString& path)
{
    const QString bad = path + QStringLiteral(".bad");
    QFile::remove(bad);
    return QFile::rename(path, bad);
}

// Sets the path the programs hand to the driver; unchanged text is not
// written again, so readers on other threads never see it replaced.
void SetSaveFullPath(const QString& path)
{
    if (IEKeySetting::m_strSaveFullPath != path)
        IEKeySetting::m_strSaveFullPath = path;
}

} // namespace

QString IEKeySetting::m_strSaveFullPath;

void IEKeySetting::Init()
{
    Init(QString::fromLatin1(kLockName));
}

void IEKeySetting::Init(const QString& lockName)
{
    State& s = S();
    std::call_once(s.initOnce, [&] { s.fileLock.CreateLock(lockName, false); });
}

ZLockObj& IEKeySetting::FileLock()
{
    return S().fileLock;
}

std::recursive_mutex& IEKeySetting::TreeMutex()
{
    return S().tree;
}

Json::Value& IEKeySetting::Root()
{
    return S().root;
}

void IEKeySetting::SetDataFolder(const QString& folder)
{
    TreeGuard guard(TreeMutex());
    S().dataFolder = folder;
}

QString IEKeySetting::DataFolder()
{
    QString folder;
    {
        TreeGuard guard(TreeMutex());
        folder = S().dataFolder;
    }
    return folder.isEmpty() ? AppConfig::GetDataPath() : folder;
}

QString IEKeySetting::SettingsFilePath()
{
    return DataFolder() + QLatin1Char('/') + QLatin1String(kFileName);
}

QString IEKeySetting::SaveFullPath()
{
    TreeGuard guard(TreeMutex());
    return m_strSaveFullPath;
}

QByteArray IEKeySetting::FactoryDefault()
{
    ZUnZip zip;
    if (!zip.OpenZip(ZGlobal::GetResPath() + QStringLiteral("/data.rs")))
        return QByteArray();
    return zip.GetZipItemData(QString::fromLatin1(kFileName));
}

// ---- load and save ---------------------------------------------------------

bool IEKeySetting::LoadConfig()
{
    const QString path = SettingsFilePath();
    RemoveStaleSaveTemps(path);
    // A file that parses is read once.
    const bool loaded = LoadConfig(path);
    if (!loaded) {
        const QByteArray bytes = FactoryDefault();
        if (ZDirObj::CreateDir(DataFolder())) {
            // A file that has content but does not parse is user data: keep it.
            const bool hasContent = QFileInfo(path).exists() && QFileInfo(path).size() > 0;
            if (!hasContent || KeepAside(path))
                WriteBytesAtomic(bytes, path);
        }
    }
    {
        TreeGuard guard(TreeMutex());
        SetSaveFullPath(path);
    }
    return loaded || LoadConfig(path);
}

bool IEKeySetting::LoadConfig(QString path)
{
    Json::Value parsed;
    if (!ZGlobal::JsonObjectFromFile(path, parsed, 1))
        return false;
    TreeGuard guard(TreeMutex());
    S().root.swap(parsed);
    return true;
}

std::string IEKeySetting::ToFileText(const Json::Value& value)
{
    // The compact writer's form, with strings kept as UTF-8.
    return ZJson::CompactText(value);
}

bool IEKeySetting::WriteBytesAtomic(const QByteArray& bytes, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    ZAutomLock lock(&FileLock());
    // A temporary file in the same folder, flushed and renamed over the old
    // one: a reader sees either the old file or the new one, never a part.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

bool IEKeySetting::WriteSettingsFile(const Json::Value& value, const QString& path)
{
    const std::string text = ToFileText(value);
    // The text with its final zero, not copied.
    return WriteBytesAtomic(QByteArray::fromRawData(text.c_str(), int(text.size()) + 1), path);
}

bool IEKeySetting::Save()
{
    TreeGuard guard(TreeMutex());
    const QString path = SettingsFilePath();
    SetSaveFullPath(path);
    if (WriteSettingsFile(S().root, path))
        return true;
    const QString line = QStringLiteral("Settings not saved: cannot write %1").arg(path);
    g_Log.WriteLog(line);
    qWarning("%s", qPrintable(line));
    return false;
}

void IEKeySetting::RemoveStaleSaveTemps(const QString& path)
{
    const QFileInfo target(path);
    // QSaveFile's temporary name: the file name, a point and six random
    // letters. One in lower case only may be a name someone chose ("backup").
    const QRegularExpression temp(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName())
        + QStringLiteral("\\.(?=[a-z]*[A-Z0-9])[A-Za-z0-9]{6}")));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
    ZAutomLock lock(&FileLock());
    const QFileInfoList found = target.dir().entryInfoList(
        { target.fileName() + QStringLiteral(".*") }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : found) {
        if (temp.match(file.fileName()).hasMatch() && file.lastModified().toUTC() < before)
            QFile::remove(file.absoluteFilePath());
    }
}

// ---- lookups ---------------------------------------------------------------

Json::Value* IEKeySetting::DevNode(const QString& dev)
{
    Json::Value& root = Root();
    const std::string key = EKTree::Utf8(dev);
    if (!EKTree::Has(&root, key))
        return nullptr;
    Json::Value& node = root[key];
    return node.isObject() || node.isNull() ? &node : nullptr;
}

Json::Value* IEKeySetting::FindAppEntry(Json::Value* devNode, const QString& app)
{
    if (app.isEmpty() || !EKTree::Has(devNode, "Apps"))
        return nullptr;
    Json::Value& apps = (*devNode)["Apps"];
    if (!apps.isArray())
        return nullptr;
    Json::Value* firstContaining = nullptr;
    for (Json::Value& entry : apps) {
        if (!entry.isObject())
            continue;
        const QString path = EKTree::String(&entry, "AppPath").trimmed();
        if (path.isEmpty() || !path.contains(app, Qt::CaseInsensitive))
            continue;
        if (FileNameOf(path).compare(app, Qt::CaseInsensitive) == 0)
            return &entry;
        if (!firstContaining)
            firstContaining = &entry;
    }
    return firstContaining;
}

Json::Value* IEKeySetting::GetAppCfgEx(QString dev, QString app)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = DevNode(dev);
    if (!node)
        return nullptr;
    if (Json::Value* entry = FindAppEntry(node, app))
        return entry;
    return node;
}

std::string IEKeySetting::GetKeyCfgGroupNum_Str(QString dev)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = DevNode(dev);
    if (!node)
        return "0";
    return std::to_string(EKTree::Int(node, "KeyCfgGroupNum"));
}

Json::Value IEKeySetting::GetAppCfg(QString dev, QString app)
{
    TreeGuard guard(TreeMutex());
    Json::Value result;
    Json::Value* node = GetAppCfgEx(dev, app);
    if (!node)
        return result;
    Json::Value* group = EKTree::Path(node, { "KeyGroup", GetKeyCfgGroupNum_Str(dev) });
    result["HKeys"] = EKTree::Copy(group, "HKeys");
    result["MKeys"] = EKTree::Copy(group, "MKeys");
    result["SKeys"] = EKTree::Copy(group, "SKeys");
    result["PenKeys"] = EKTree::Copy(node, "PenKeys");
    return result;
}

void IEKeySetting::CreateCfgArea_KeyGroup(QString dev, QString app)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = GetAppCfgEx(dev, app);
    if (!node)
        return;
    const std::string g = GetKeyCfgGroupNum_Str(dev);
    if (EKTree::Has(node, "KeyGroup") && EKTree::Has(&(*node)["KeyGroup"], g)) {
        const Json::Value& group = (*node)["KeyGroup"][g];
        if (group.isObject() || group.isNull())
            return;
    }
    // The flat maps, read without adding them to the node.
    const Json::Value hkeys = ZJson::Member(*node, "HKeys");
    const Json::Value skeys = ZJson::Member(*node, "SKeys");
    const Json::Value mkeys = ZJson::Member(*node, "MKeys");

    Json::Value& groups = (*node)["KeyGroup"]; // node is an object or null here
    if (!groups.isObject() && !groups.isNull())
        groups = Json::Value(Json::objectValue); // unreadable: start over
    Json::Value& group = groups[g];
    if (!group.isObject())
        group = Json::Value(Json::objectValue);
    group["HKeys"] = hkeys;
    group["SKeys"] = skeys;
    group["MKeys"] = mkeys;

    Save();
    ZCmd::PostCmd(ZMsg::UIConfigChanged, sCmdParam(0, 0, Json::Value()), true);
}
