#include "settings/store/IEKeySetting.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZJsonWrite.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZBadFile.h"
#include "common/files/ZDirObj.h"
#include "common/ipc/ZLockObj.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZUnZip.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "settings/store/EKApps.h"
#include "settings/store/EKTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

const char kFileName[] = "EKeySetting.dt";

// How long a save waits for the store's lock, which the driver holds only
// while it re-reads and writes the file.
constexpr int kStoreLockWaitMs = 5000;

// Where the members the driver writes are in a tree, by place: a key that
// stays when application entries move within "Apps".
using DriverMembers = std::map<std::string, Json::Value>;

struct State {
    std::recursive_mutex tree;
    ZLockObj storeLock;
    std::mutex lockOpen;
    QString lockName = QString::fromLatin1(IEKeySetting::kStoreLockName);
    Json::Value root;
    QString dataFolder; // set for tests and tools
    // The settings file as the tree last met it (loaded or saved), and the
    // driver's members in it then; empty while the tree holds another text.
    QByteArray metText;
    DriverMembers metMembers;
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

// ---- the members the driver writes ----
// The driver changes, each in the file as it is, a device's display
// ("ScreenNum" and the part of it mapped) and a dial's function group
// ("CurGroupIndex" of a dial of any key group, of the device or of one of its
// application entries). A save carries what the driver wrote since the tree
// last met the file over, unless the tree changed that member itself.

const char* const kDisplayMembers[] = {"ScreenNum", "ScreenMapAreaLeft", "ScreenMapAreaTop",
                                       "ScreenMapAreaRight", "ScreenMapAreaBottom"};

// `visit(key, owner, member)` for every place of a driver member in `root`:
// the owner object is there, the member may be absent. Nothing is added.
template <typename Visit>
void ForDriverMembers(Json::Value& root, const Visit& visit)
{
    if (!root.isObject())
        return;
    const std::string sep(1, '\x1f');
    auto dials = [&](Json::Value& node, const std::string& at) {
        if (!node.isMember("KeyGroup") || !node["KeyGroup"].isObject())
            return;
        Json::Value& groups = node["KeyGroup"];
        for (const std::string& g : groups.getMemberNames()) {
            Json::Value& group = groups[g];
            if (!group.isObject() || !group.isMember("MKeys") || !group["MKeys"].isObject())
                continue;
            Json::Value& mkeys = group["MKeys"];
            for (const std::string& m : mkeys.getMemberNames()) {
                if (mkeys[m].isObject())
                    visit(at + sep + g + sep + m + sep + "CurGroupIndex", mkeys[m], "CurGroupIndex");
            }
        }
    };
    for (const std::string& dev : root.getMemberNames()) {
        Json::Value& node = root[dev];
        if (!node.isObject())
            continue;
        for (const char* member : kDisplayMembers)
            visit(dev + sep + member, node, member);
        dials(node, dev);
        if (!node.isMember("Apps") || !node["Apps"].isArray())
            continue;
        Json::Value& apps = node["Apps"];
        std::map<std::string, int> seen;   // entries of the same path, in order
        for (Json::Value& entry : apps) {
            if (!entry.isObject())
                continue;
            const Json::Value& path = entry.isMember("AppPath") ? entry["AppPath"] : Json::Value();
            const std::string name = path.isString() ? path.asString() : std::string();
            dials(entry, dev + sep + "app:" + name + sep + std::to_string(seen[name]++));
        }
    }
}

DriverMembers DriverMembersOf(Json::Value& root)
{
    DriverMembers members;
    ForDriverMembers(root, [&](const std::string& key, Json::Value& owner, const char* member) {
        members[key] = owner.isMember(member) ? owner[member] : Json::Value();
    });
    return members;
}

// Numbers compare by value, whatever their type in the tree.
bool Same(const Json::Value& a, const Json::Value& b)
{
    if (a.isNumeric() && b.isNumeric())
        return a.asDouble() == b.asDouble();
    return a == b;
}

// Takes into `tree` what the driver wrote to the file since the tree last
// met it, where the tree has not changed that member itself meanwhile.
void CarryDriverMembers(Json::Value& tree, const DriverMembers& met, Json::Value& file)
{
    const DriverMembers now = DriverMembersOf(file);
    ForDriverMembers(tree, [&](const std::string& key, Json::Value& owner, const char* member) {
        const auto inFile = now.find(key);
        const auto before = met.find(key);
        if (inFile == now.end() || before == met.end() || inFile->second.isNull())
            return;
        const Json::Value mine = owner.isMember(member) ? owner[member] : Json::Value();
        if (!Same(inFile->second, before->second) && Same(mine, before->second))
            owner[member] = inFile->second;
    });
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
    Init(QString::fromLatin1(kStoreLockName));
}

void IEKeySetting::Init(const QString& lockName)
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lockOpen);
    s.lockName = lockName;
    if (!s.storeLock.IsOpen() || s.storeLock.NativeKey() != ZLockObj::NativeKeyOf(lockName))
        s.storeLock.CreateLock(lockName, false);
}

ZLockObj& IEKeySetting::StoreLock()
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lockOpen);
    // Not opened yet, or the folder of shared objects could not be used then.
    if (!s.storeLock.IsOpen())
        s.storeLock.CreateLock(s.lockName, false);
    return s.storeLock;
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
            if (!hasContent || ZBadFile::KeepAside(path, QStringLiteral("not one settings object")))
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
    QByteArray text;
    Json::Value parsed;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!ZGlobal::ReadFile(path, text) || !ZGlobal::JsonObjectFromMemory(text, parsed, 1))
        return false;
    TreeGuard guard(TreeMutex());
    State& s = S();
    s.root.swap(parsed);
    // Another file's text is no meeting with the settings file.
    const bool settingsFile = path == SettingsFilePath();
    s.metText = settingsFile ? text : QByteArray();
    s.metMembers = settingsFile ? DriverMembersOf(s.root) : DriverMembers();
    return true;
}

std::string IEKeySetting::ToFileText(const Json::Value& value)
{
    std::string text;
    AppendFileText(value, text);
    return text;
}

void IEKeySetting::AppendFileText(const Json::Value& value, std::string& out)
{
    // The compact writer's form, with strings kept as UTF-8.
    ZJson::AppendCompact(value, out);
}

namespace {
std::atomic<int> g_settingsFileWrites{0};
}

int IEKeySetting::SettingsFileWrites() { return g_settingsFileWrites.load(); }

bool IEKeySetting::WriteBytesAtomic(const QByteArray& bytes, const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    ZAutomLock lock(&StoreLock(), kStoreLockWaitMs);
    if (!lock.Held()) {
        g_Log.WriteLog(QStringLiteral("Not written, the settings store's lock cannot be had: %1").arg(path));
        return false;
    }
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
    if (!file.commit())
        return false;
    if (path == SettingsFilePath())
        ++g_settingsFileWrites;
    return true;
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
    State& s = S();
    const QString path = SettingsFilePath();
    SetSaveFullPath(path);
    // The file is read, met and written under the store's lock, which the
    // driver holds while it changes its members in the file.
    ZAutomLock lock(&StoreLock(), kStoreLockWaitMs);
    QString line;
    if (lock.Held()) {
        QByteArray text;
        if (ZGlobal::ReadFile(path, text) && text != s.metText) {
            Json::Value file;
            if (ZGlobal::JsonObjectFromMemory(text, file, 1))
                CarryDriverMembers(s.root, s.metMembers, file);
            else if (!text.isEmpty())
                ZBadFile::KeepAside(path, text, QStringLiteral("unreadable when the settings were saved"));
        }
        // Room for about the text written last, which the tree seldom
        // outgrows: the text is not moved while it grows.
        std::string written;
        written.reserve(size_t(s.metText.size()) + size_t(s.metText.size()) / 8 + 4096);
        AppendFileText(s.root, written);
        written.push_back('\0');
        if (WriteBytesAtomic(QByteArray::fromRawData(written.data(), int(written.size())), path)) {
            s.metText = QByteArray(written.data(), int(written.size()));
            s.metMembers = DriverMembersOf(s.root);
            return true;
        }
        line = QStringLiteral("Settings not saved: cannot write %1").arg(path);
    } else {
        line = QStringLiteral("Settings not saved: the store's lock cannot be had (%1)").arg(path);
    }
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
    ZAutomLock lock(&StoreLock(), kStoreLockWaitMs);
    if (!lock.Held())
        return;   // a save of another program may be running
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
    // Whole names only: "Paint.app" is not the entry of MSPaint.app.
    for (Json::Value& entry : apps) {
        if (!entry.isObject())
            continue;
        const QString path = EKApps::PathOf(entry);
        if (path.isEmpty())
            continue;
        if (FileNameOf(path).compare(app, Qt::CaseInsensitive) == 0 || path.compare(app, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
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
    // Read without adding members; a group not made yet reads as
    // FillKeyGroup would make it: the flat maps.
    const Json::Value& n = *node;
    const Json::Value& groups = ZJson::Member(n, "KeyGroup");
    const std::string g = GetKeyCfgGroupNum_Str(dev);
    const bool made = groups.isObject() && groups.isMember(g) && (groups[g].isObject() || groups[g].isNull());
    const Json::Value& group = made ? groups[g] : n;
    for (const char* map : {"HKeys", "MKeys", "SKeys"})
        result[map] = ZJson::Member(group, map);
    result["PenKeys"] = ZJson::Member(n, "PenKeys");
    return result;
}

bool IEKeySetting::FillKeyGroup(Json::Value& node, const std::string& g)
{
    if (EKTree::Has(&node, "KeyGroup") && EKTree::Has(&node["KeyGroup"], g)) {
        const Json::Value& group = node["KeyGroup"][g];
        if (group.isObject() || group.isNull())
            return false;
    }
    // The flat maps, read without adding them to the node.
    const Json::Value hkeys = ZJson::Member(node, "HKeys");
    const Json::Value skeys = ZJson::Member(node, "SKeys");
    const Json::Value mkeys = ZJson::Member(node, "MKeys");

    Json::Value& groups = node["KeyGroup"]; // node is an object or null here
    if (!groups.isObject() && !groups.isNull())
        groups = Json::Value(Json::objectValue); // unreadable: start over
    Json::Value& group = groups[g];
    if (!group.isObject())
        group = Json::Value(Json::objectValue);
    group["HKeys"] = hkeys;
    group["SKeys"] = skeys;
    group["MKeys"] = mkeys;
    return true;
}

void IEKeySetting::CreateCfgArea_KeyGroup(QString dev, QString app)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = GetAppCfgEx(dev, app);
    if (!node || !FillKeyGroup(*node, GetKeyCfgGroupNum_Str(dev)))
        return;
    Save();
    ZCmd::PostCmd(ZMsg::UIConfigChanged, sCmdParam(0, 0, Json::Value()), true);
}
