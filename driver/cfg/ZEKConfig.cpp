#include "driver/cfg/ZEKConfig.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZMemery.h"
#include "common/files/ZDirObj.h"
#include "common/ipc/ZLockObj.h"
#include "common/res/ZLogFile.h"
#include "common/sys/ZDisplay.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZPublicFuncs.h"
#include "driver/records/DialRecords.h"
#include "driver/records/sEKInfo.h"
#include "driver/sys/AppConfig.h"
#include "settings/records/MapNumbers.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <climits>
#include <cstdlib>
#include <atomic>
#include <map>

namespace Drv {

namespace {

// One loaded document with the caches computed from it.
struct sDoc {
    Json::Value root = Json::Value(Json::objectValue);
    uint64_t generation = 0;   // the count when it was taken
    QMutex cacheLock;
    std::map<QString, sRectF> work;
    std::map<QString, sRectF> screen;
    std::map<QString, int> rotate;
    std::map<QString, float> speed;
    // Per device: its "Apps" entries by program name (the first of each,
    // lower-case file name without extension) and every path an entry has.
    struct sApps {
        std::map<QString, const Json::Value*> byName;
        QSet<QString> paths;
    };
    std::map<QString, sApps> apps;
};
using DocPtr = std::shared_ptr<sDoc>;

QMutex g_docLock;     // guards g_doc (the pointer only)
DocPtr g_doc = std::make_shared<sDoc>();
std::atomic<uint64_t> g_generation{0};
QMutex g_writeLock;   // one load or writer at a time
// The file, while it is read or written; made on first use, so it is gone
// before the process's exit handlers run.
ZLockObj& FileLock()
{
    static ZLockObj lock;
    return lock;
}

// The configuration application's lock of the same file: a writer that
// re-reads, changes and writes the file holds it throughout.
ZLockObj& StoreLock()
{
    static ZLockObj lock;
    return lock;
}

// The document this thread reads while it builds settings from one.
thread_local DocPtr t_reading;

DocPtr Current()
{
    if (t_reading)
        return t_reading;
    QMutexLocker lock(&g_docLock);
    return g_doc;
}

void Replace(DocPtr doc)
{
    QMutexLocker lock(&g_docLock);
    doc->generation = ++g_generation;
    g_doc = std::move(doc);
}

std::string Key(const QString& text) { return text.toStdString(); }

const Json::Value& Get(const Json::Value& node, const std::string& key)
{
    return ZJson::Member(node, key.c_str());
}

std::string KeyName(int n) { return "key" + std::to_string(n); }

const Json::Value* DevNode(const Json::Value& root, const QString& dev)
{
    const Json::Value& node = Get(root, Key(dev));
    return node.isObject() ? &node : nullptr;
}

// The first "Apps" entry whose program has the same file name without
// extension as `app` (any case), else the device node.
const Json::Value* AppNode(const Json::Value& root, const QString& dev, const QString& app)
{
    const Json::Value* node = DevNode(root, dev);
    if (!node || app.isEmpty())
        return node;
    const Json::Value& apps = ZJson::Member(*node, "Apps");
    if (!apps.isArray() || apps.empty())
        return node;
    const QString wanted = ZDirObj::GetFileNameWithoutExtension(app);
    for (const Json::Value& entry : apps) {
        if (!entry.isObject())
            continue;
        const QString path = ZJson::String(entry, "AppPath", QStringLiteral("")).trimmed();
        if (ZDirObj::GetFileNameWithoutExtension(path).compare(wanted, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return node;
}

// The index of a device's entries, made on first use; null without entries.
const sDoc::sApps* AppsOf(sDoc& doc, const Json::Value& node, const QString& dev)
{
    const Json::Value& apps = ZJson::Member(node, "Apps");
    if (!apps.isArray() || apps.empty())
        return nullptr;
    QMutexLocker lock(&doc.cacheLock);
    auto found = doc.apps.find(dev);
    if (found != doc.apps.end())
        return &found->second;
    sDoc::sApps index;
    for (const Json::Value& entry : apps) {
        if (!entry.isObject())
            continue;
        const QString path = ZJson::String(entry, "AppPath", QStringLiteral("")).trimmed();
        index.byName.emplace(ZDirObj::GetFileNameWithoutExtension(path).toCaseFolded(), &entry);
        if (!path.isEmpty())
            index.paths.insert(path);
    }
    return &doc.apps.emplace(dev, std::move(index)).first->second;
}

// AppNode of a loaded document, through its index.
const Json::Value* AppNode(sDoc& doc, const QString& dev, const QString& app)
{
    const Json::Value* node = DevNode(doc.root, dev);
    if (!node || app.isEmpty())
        return node;
    const sDoc::sApps* apps = AppsOf(doc, *node, dev);
    if (!apps)
        return node;
    auto it = apps->byName.find(ZDirObj::GetFileNameWithoutExtension(app).toCaseFolded());
    return it != apps->byName.end() ? it->second : node;
}

QString GroupStr(const Json::Value& root, const QString& dev)
{
    const Json::Value* node = DevNode(root, dev);
    return QString::number(node ? ZJson::Int(*node, "KeyCfgGroupNum") : 0);
}

const Json::Value& SelectedGroup(const Json::Value& root, const QString& dev, const Json::Value& node)
{
    return Get(ZJson::Member(node, "KeyGroup"), Key(GroupStr(root, dev)));
}

const Json::Value& DialEntry(const Json::Value& root, const QString& dev, const Json::Value& node, int mkey)
{
    return Get(ZJson::Member(SelectedGroup(root, dev, node), "MKeys"), "MKey" + std::to_string(mkey));
}

bool ReadKey(const Json::Value& v, sEKInfo& info)
{
    if (!v.isObject())
        return false;
    return info.InitWithJson(v);
}

// The pen's node ("PenID_<pen>", else that of pen 0) and the member for
// the application (its file name, else "DefaultSetting").
const Json::Value* PenAppNode(const Json::Value& root, const QString& dev, int pen, const QString& app)
{
    const Json::Value* node = DevNode(root, dev);
    if (!node)
        return nullptr;
    const Json::Value& pens = ZJson::Member(*node, "DPens");
    const Json::Value* penNode = &Get(pens, "PenID_" + std::to_string(pen));
    if (!penNode->isObject())
        penNode = &Get(pens, "PenID_0");
    if (!penNode->isObject())
        return nullptr;
    const std::string name = Key(ZDirObj::GetFileNameWithoutExtension(app));
    const Json::Value* appNode = &Get(*penNode, name);
    if (!appNode->isObject())
        appNode = &Get(*penNode, "DefaultSetting");
    return appNode->isObject() ? appNode : nullptr;
}

bool OptBit(const QString& dev, const char* member, unsigned bit, bool absent)
{
    const DocPtr doc = Current();
    const Json::Value* node = DevNode(doc->root, dev);
    if (!node)
        return false;
    if (!node->isMember(member))
        return absent;
    return (ZJson::UInt(*node, member) & bit) != 0;
}

void ThreePoints(const Json::Value& node, std::vector<ZQX::POINT>& pts)
{
    pts = {{ZJson::Int(node, "Ctr0X"), ZJson::Int(node, "Ctr0Y")},
           {ZJson::Int(node, "Ctr1X"), ZJson::Int(node, "Ctr1Y")},
           {ZJson::Int(node, "Ctr2X"), ZJson::Int(node, "Ctr2Y")}};
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Keeps the text of a settings file that does not parse as "<path>.bad" (one
// copy, the newest): a writer would replace it with the settings in force.
void KeepAside(const QString& path, const QByteArray& bytes)
{
    const QString bad = path + QStringLiteral(".bad");
    if (!ZMemery::SaveData(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), bad))
        g_Log.WriteLog(QStringLiteral("ZEKConfig: cannot keep the unreadable settings as %1").arg(bad));
}

} // namespace

void ZEKConfig::Init()
{
    FileLock().CreateLock(QString::fromLatin1(kLockName), false);
    StoreLock().CreateLock(QString::fromLatin1(kStoreLockName), false);
}

bool ZEKConfig::LoadConfig(const QString& path)
{
    QMutexLocker write(&g_writeLock);
    auto doc = std::make_shared<sDoc>();
    bool ok = false;
    if (!path.isEmpty()) {
        ZAutomLock lock(&FileLock());
        QString file = path;
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QByteArray bytes;
        const bool read = ZGlobal::ReadFile(file, bytes);
        ok = read && ZGlobal::JsonObjectFromMemory(bytes, doc->root, 1);
        if (read && !ok && !bytes.isEmpty())
            KeepAside(file, bytes);
    }
    if (!ok) {
        if (!path.isEmpty())   // no path yet: nothing to tell
            g_Log.WriteLog(QStringLiteral("ZEKConfig: settings not loaded, kept the previous ones: %1").arg(path));
        return false;
    }
    Replace(doc);
    return true;
}

bool ZEKConfig::LoadConfig() { return LoadConfig(AppConfig::GetEKeyCfgFilePath()); }

namespace {

bool SaveRoot(const Json::Value& root)
{
    const QString path = AppConfig::GetEKeyCfgFilePath();
    const std::string text = Json::FastWriter().write(root);
    bool ok = false;
    if (!path.isEmpty()) {
        ZAutomLock lock(&FileLock());
        ok = ZMemery::SaveData(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), path);
    }
    if (!ok)
        g_Log.WriteLog(QStringLiteral("ZEKConfig::Save fail!  Path=%1").arg(path));
    return ok;
}

// The settings file as it is now; false when it cannot be read as an object.
bool ReadFileRoot(Json::Value& root)
{
    const QString path = AppConfig::GetEKeyCfgFilePath();
    ZAutomLock lock(&FileLock());
    return !path.isEmpty() && ZGlobal::JsonFromFile(path, root, 1) && root.isObject();
}

// The file's own content with one member changed goes back; a file that
// cannot be read is left as it is (it may be another program's half).
void SaveFileChange(const Json::Value* fileRoot, const char* what)
{
    if (fileRoot) {
        SaveRoot(*fileRoot);
        return;
    }
    g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 kept in memory, the settings file is unreadable: %2")
                       .arg(QLatin1String(what), AppConfig::GetEKeyCfgFilePath()));
}

} // namespace

bool ZEKConfig::Save()
{
    QMutexLocker write(&g_writeLock);
    return SaveRoot(Current()->root);
}

bool ZEKConfig::IsExistCfg(const QString& dev, const QString& app)
{
    if (app.trimmed().isEmpty())
        return false;
    const DocPtr doc = Current();
    const Json::Value* dn = DevNode(doc->root, dev);
    const Json::Value* an = AppNode(*doc, dev, app);
    return an && an != dn;
}

QString ZEKConfig::GetKeyCfgGroupNum_Str(const QString& dev) { return GroupStr(Current()->root, dev); }

bool ZEKConfig::GetKeyInfo(emKeyType type, const QString& dev, const QString& app, int key, sEKInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = AppNode(*doc, dev, app);
    if (!node)
        return false;
    switch (type) {
    case HKeys:
        return ReadKey(Get(ZJson::Member(SelectedGroup(doc->root, dev, *node), "HKeys"), KeyName(key)), info);
    case SKeys:
        return ReadKey(Get(ZJson::Member(SelectedGroup(doc->root, dev, *node), "SKeys"), KeyName(key)), info);
    case PenKeys:
        return ReadKey(Get(ZJson::Member(*node, "PenKeys"), KeyName(key)), info);
    case TouchHKeys:
        return ReadKey(Get(ZJson::Member(*node, "TouchHKeys"), KeyName(key)), info);
    default:
        return false;
    }
}

void ZEKConfig::GetKeyInfos(emKeyType type, const QString& dev, const QString& app, std::map<int, sEKInfo>& infos)
{
    infos.clear();
    const DocPtr doc = Current();
    const Json::Value* node = AppNode(*doc, dev, app);
    if (!node)
        return;
    const Json::Value* keys = nullptr;
    switch (type) {
    case HKeys: keys = &ZJson::Member(SelectedGroup(doc->root, dev, *node), "HKeys"); break;
    case SKeys: keys = &ZJson::Member(SelectedGroup(doc->root, dev, *node), "SKeys"); break;
    case PenKeys: keys = &ZJson::Member(*node, "PenKeys"); break;
    case TouchHKeys: keys = &ZJson::Member(*node, "TouchHKeys"); break;
    default: return;
    }
    if (!keys->isObject())
        return;
    for (auto it = keys->begin(); it != keys->end(); ++it) {
        // Only the names GetKeyInfo asks for: "key" and the number as printed.
        const std::string name = it.name();
        if (name.size() < 4 || name.compare(0, 3, "key") != 0)
            continue;
        char* end = nullptr;
        const long n = std::strtol(name.c_str() + 3, &end, 10);
        if (*end != '\0' || n < INT_MIN || n > INT_MAX || KeyName(int(n)) != name)
            continue;
        sEKInfo info;
        if (ReadKey(*it, info))
            infos[int(n)] = info;
    }
}

bool ZEKConfig::GetDigitalPenKeyInfo(const QString& dev, int pen, int key, const QString& app, sEKInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = PenAppNode(doc->root, dev, pen, app);
    return node && ReadKey(Get(ZJson::Member(*node, "Keys"), KeyName(key)), info);
}

bool ZEKConfig::GetMKeyInfo(const QString& dev, const QString& app, int mkey, int group, int key, sEKInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = AppNode(*doc, dev, app);
    if (!node)
        return false;
    const Json::Value& entry = DialEntry(doc->root, dev, *node, mkey);
    return ReadKey(Get(Get(entry, "group" + std::to_string(group)), KeyName(key)), info);
}

bool ZEKConfig::GetMKeyInfo(const QString& dev, const QString& app, int mkey, sUIMKeyInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = AppNode(*doc, dev, app);
    if (!node)
        return false;
    const Json::Value& entry = DialEntry(doc->root, dev, *node, mkey);
    return entry.isObject() && info.InitWithJson(entry);
}

int ZEKConfig::GetMKeyGroupNum(const QString& dev, const QString& app, int mkey)
{
    const DocPtr doc = Current();
    const Json::Value* node = AppNode(*doc, dev, app);
    return node ? ZJson::Int(DialEntry(doc->root, dev, *node, mkey), "CurGroupIndex") : 0;
}

bool ZEKConfig::GetCombKeyInfo(const QString& dev, const QString& app, uint64_t mask, sEKInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = AppNode(*doc, dev, app);
    return node && ReadKey(Get(ZJson::Member(*node, "CombKeys"), std::to_string(mask)), info);
}

bool ZEKConfig::IsEnableKey(const QString& dev, emKeyType type)
{
    switch (type) {
    case HKeys: return OptBit(dev, "TabFuncOpts", 0x1, true);
    case SKeys: return OptBit(dev, "TabFuncOpts", 0x2, true);
    case MKeys: return OptBit(dev, "TabFuncOpts", 0x4, true);
    default: return OptBit(dev, "TabFuncOpts", 0, true);
    }
}

bool ZEKConfig::IsEnableMultimedia(const QString& dev) { return OptBit(dev, "TabFuncOpts", 0x10, false); }
bool ZEKConfig::IsEnableHKeyTouch(const QString& dev) { return OptBit(dev, "TabFuncOpts", 0x20, false); }
bool ZEKConfig::IsEnableHoverSwitch(const QString& dev) { return OptBit(dev, "TabFuncOpts", 0x80, false); }
bool ZEKConfig::IsEnablePressKeyView(const QString& dev) { return OptBit(dev, "TabFuncOpts", 0x100, false); }
bool ZEKConfig::IsEnableDipAngle(const QString& dev) { return OptBit(dev, "PenFuncOpt", 0x1, true); }
bool ZEKConfig::IsEnablePressure(const QString& dev) { return OptBit(dev, "PenFuncOpt", 0x2, true); }
bool ZEKConfig::IsEnableWindowsInk(const QString& dev) { return OptBit(dev, "PenFuncOpt", 0x4, true); }
bool ZEKConfig::IsMouseModle(const QString& dev) { return OptBit(dev, "PenFuncOpt", 0x8, false); }
bool ZEKConfig::IsGameModle(const QString& dev) { return OptBit(dev, "PenFuncOpt", 0x10, false); }
bool ZEKConfig::IsDisablePenKey0(const QString& dev) { return OptBit(dev, "PenFuncOpt", 0x20, false); }

int ZEKConfig::GetScreenNum(const QString& dev)
{
    const DocPtr doc = Current();
    const Json::Value* node = DevNode(doc->root, dev);
    return node ? ZJson::Int(*node, "ScreenNum") : -1;
}

int ZEKConfig::GetRotateAngle(const QString& dev)
{
    const DocPtr doc = Current();
    QMutexLocker lock(&doc->cacheLock);
    auto it = doc->rotate.find(dev);
    if (it != doc->rotate.end())
        return it->second;
    const Json::Value* node = DevNode(doc->root, dev);
    const int angle = node ? ZJson::Int(*node, "RotateAngle") : 0;
    doc->rotate[dev] = angle;
    return angle;
}

float ZEKConfig::GetMouseSpeed(const QString& dev)
{
    const DocPtr doc = Current();
    QMutexLocker lock(&doc->cacheLock);
    auto it = doc->speed.find(dev);
    if (it != doc->speed.end())
        return it->second;
    const Json::Value* node = DevNode(doc->root, dev);
    if (!node)
        return 10.0f;
    const float speed = float(ZJson::Double(*node, "MouseSpeed"));
    doc->speed[dev] = speed;
    return speed;
}

bool ZEKConfig::GetCalibrateParam(const QString& dev, std::vector<int64_t>& values)
{
    values.clear();
    const DocPtr doc = Current();
    const Json::Value* node = DevNode(doc->root, dev);
    if (!node)
        return false;
    const Json::Value& list = ZJson::Member(*node, "CalibrateParam");
    if (!list.isArray())
        return false;
    if (!MapNumbers::ReadCalibration(list, values)) {
        g_Log.WriteLog(QStringLiteral("Refused the calibration of %1: not whole numbers").arg(dev));
        return false;
    }
    return true;
}

bool ZEKConfig::GetWorkArea(const QString& dev, sRectF& r)
{
    const DocPtr doc = Current();
    QMutexLocker lock(&doc->cacheLock);
    auto it = doc->work.find(dev);
    if (it != doc->work.end()) {
        r = it->second;
        return true;
    }
    const Json::Value* node = DevNode(doc->root, dev);
    if (!node)
        return false;
    auto real = [&](const char* key, float absent) {
        const Json::Value& v = ZJson::Member(*node, key);
        return Clamp01(v.type() == Json::realValue ? float(v.asDouble()) : absent);
    };
    sRectF area;
    area.left = real("Left", 0.0f);
    area.top = real("Top", 0.0f);
    area.right = real("Right", 1.0f);
    area.bottom = real("Bottom", 1.0f);
    doc->work[dev] = area;
    r = area;
    return true;
}

bool ZEKConfig::GetScreenArea(const QString& dev, sRectF& r)
{
    const DocPtr doc = Current();
    QMutexLocker lock(&doc->cacheLock);
    auto it = doc->screen.find(dev);
    if (it != doc->screen.end()) {
        r = it->second;
        return true;
    }
    const Json::Value* node = DevNode(doc->root, dev);
    if (!node)
        return false;
    auto number = [&](const char* key, float absent) {
        const Json::Value& v = ZJson::Member(*node, key);
        if (!v.isNumeric())
            return absent;
        if (!MapNumbers::IsFraction(v.asDouble())) {
            g_Log.WriteLog(QStringLiteral("Refused %1 of %2: no fraction of a display").arg(key, dev));
            return absent;
        }
        return float(v.asDouble());
    };
    sRectF area;
    area.left = number("ScreenMapAreaLeft", 0.0f);
    area.top = number("ScreenMapAreaTop", 0.0f);
    area.right = number("ScreenMapAreaRight", 1.0f);
    area.bottom = number("ScreenMapAreaBottom", 1.0f);
    doc->screen[dev] = area;
    r = area;
    return true;
}

bool ZEKConfig::GetPressureControlPts(const QString& dev, int pen, const QString& app,
                                      std::vector<ZQX::POINT>& pts)
{
    pts.clear();
    const DocPtr doc = Current();
    if (pen != 0) {
        const Json::Value* node = PenAppNode(doc->root, dev, pen, app);
        if (!node)
            return false;
        const Json::Value& curve = ZJson::Member(*node, "PCurve");
        if (curve.isNull())
            return false;
        ThreePoints(curve, pts);
        return true;
    }
    const Json::Value* node = AppNode(*doc, dev, app);
    if (!node)
        return false;
    ThreePoints(*node, pts);
    return true;
}

void ZEKConfig::GetPressTable(const QString& dev, int pen, const QString& app, unsigned maxP,
                              std::vector<uint32_t>& table)
{
    PressTableOfCurve(GetPressCurve(dev, pen, app, maxP), maxP, table);
}

namespace {

int TopPressure(unsigned maxP) { return int(std::min<unsigned>(maxP, 0x7fffffff)); }

// The points of a table: the pen's own curve, or for pen 0 the curve of the
// application's node, ending at full pressure; else the three points of that
// node's curve (an identity table); else the default curve.
std::vector<ZQX::POINT> CurveOf(int pen, const Json::Value* penApp, const Json::Value* appNode, unsigned maxP)
{
    std::vector<ZQX::POINT> pts;
    const int top = TopPressure(maxP);
    if (pen != 0 && penApp && !ZJson::Member(*penApp, "PCurve").isNull()) {
        ThreePoints(ZJson::Member(*penApp, "PCurve"), pts);
        pts.push_back({top, top});
    } else if (appNode) {
        ThreePoints(*appNode, pts);
        if (pen == 0)
            pts.push_back({top, top});
    } else {
        const int f = top / 10;
        pts = {{0, 0}, {f, f}, {3 * f, 3 * f}, {8 * f, 8 * f}};
    }
    return pts;
}

} // namespace

std::vector<ZQX::POINT> ZEKConfig::GetPressCurve(const QString& dev, int pen, const QString& app, unsigned maxP)
{
    const DocPtr doc = Current();
    const Json::Value* penApp = pen != 0 ? PenAppNode(doc->root, dev, pen, app) : nullptr;
    return CurveOf(pen, penApp, AppNode(*doc, dev, app), maxP);
}

void ZEKConfig::PressTableOfCurve(std::vector<ZQX::POINT> pts, unsigned maxP, std::vector<uint32_t>& table)
{
    const int top = TopPressure(maxP);
    table.assign(size_t(top) + 1, 0);
    for (int i = 0; i <= top; ++i) {
        const float v = ZPublicFuncs::AdjustPressValue(pts, i);
        table[size_t(i)] = v > 0.0f ? uint32_t(v) : 0u;
    }
}

QStringList ZEKConfig::GetAllAppPath(const QString& dev)
{
    QStringList paths;
    const DocPtr doc = Current();
    const Json::Value* node = DevNode(doc->root, dev);
    if (!node)
        return paths;
    const Json::Value& apps = ZJson::Member(*node, "Apps");
    if (!apps.isArray())
        return paths;
    for (const Json::Value& entry : apps) {
        const QString path = ZJson::String(entry, "AppPath", QStringLiteral("")).trimmed();
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

QString ZEKConfig::GetAppPathByIndex(const QString& dev, int index)
{
    const QStringList paths = GetAllAppPath(dev);
    return index >= 0 && index < paths.size() ? paths[index] : QString();
}

bool ZEKConfig::GetCfg(const QString& dev, Json::Value& node)
{
    const DocPtr doc = Current();
    const Json::Value* found = DevNode(doc->root, dev);
    if (!found)
        return false;
    node = *found;
    return true;
}

int ZEKConfig::GetCurConfigIndexOfUIApp(const QString& dev)
{
    const DocPtr doc = Current();
    const Json::Value* node = DevNode(doc->root, dev);
    return node ? ZJson::Int(*node, "CurConfigIndex", -1) : -1;
}

bool ZEKConfig::SwitchMultipleFunctions(const QString& dev, const QString& app, int mkey, int& newGroup,
                                        bool next)
{
    QMutexLocker write(&g_writeLock);
    // The file is read, changed and written under the configuration
    // application's lock: what it saved meanwhile stays.
    ZAutomLock store(&StoreLock());
    auto doc = std::make_shared<sDoc>();
    doc->root = Current()->root;
    // Entries of our own copies of the document and of the file.
    auto entryIn = [&](Json::Value& root) -> Json::Value* {
        const Json::Value* node = AppNode(root, dev, app);
        auto* entry = node ? const_cast<Json::Value*>(&DialEntry(root, dev, *node, mkey)) : nullptr;
        return entry && entry->isObject() ? entry : nullptr;
    };
    Json::Value* entry = entryIn(doc->root);
    if (!entry)
        return false;
    Json::Value file;
    Json::Value* fileEntry = ReadFileRoot(file) ? entryIn(file) : nullptr;
    // Stepped from the group the file holds now.
    int g = ZJson::Int(fileEntry ? *fileEntry : *entry, "CurGroupIndex") + (next ? 1 : -1);
    if (g < 0)
        g = 3;
    else if (g > 3)
        g = 0;
    (*entry)["CurGroupIndex"] = g;
    newGroup = g;
    Replace(doc);
    if (fileEntry)
        (*fileEntry)["CurGroupIndex"] = g;
    SaveFileChange(fileEntry ? &file : nullptr, "dial group");
    return true;
}

bool ZEKConfig::SwitchDisplay(const QString& dev) { return SwitchDisplay(dev, ZDisplay::GetCount()); }

bool ZEKConfig::SwitchDisplay(const QString& dev, int displayCount)
{
    QMutexLocker write(&g_writeLock);
    ZAutomLock store(&StoreLock());
    auto doc = std::make_shared<sDoc>();
    doc->root = Current()->root;
    auto* node = const_cast<Json::Value*>(DevNode(doc->root, dev));
    if (!node || displayCount < 2)
        return false;
    Json::Value file;
    auto* fileNode = ReadFileRoot(file) ? const_cast<Json::Value*>(DevNode(file, dev)) : nullptr;
    const int n = ZJson::Int(fileNode ? *fileNode : *node, "ScreenNum");
    int next = n == -1 ? 0 : n + 1;
    if (next >= displayCount)
        next = dev.contains(QLatin1String("_M")) ? 0 : -1;
    for (Json::Value* target : {node, fileNode}) {
        if (!target)
            continue;
        (*target)["ScreenNum"] = next;
        (*target)["ScreenMapAreaLeft"] = 0;
        (*target)["ScreenMapAreaTop"] = 0;
        (*target)["ScreenMapAreaBottom"] = 1;
        (*target)["ScreenMapAreaRight"] = 1;
    }
    Replace(doc);
    SaveFileChange(fileNode ? &file : nullptr, "display switch");
    return true;
}

Json::Value ZEKConfig::Document() { return Current()->root; }

uint64_t ZEKConfig::Generation() { return g_generation.load(); }

ZEKConfig::DocRef ZEKConfig::Hold() { return Current(); }

uint64_t ZEKConfig::GenerationOf(const DocRef& doc)
{
    return doc ? std::static_pointer_cast<sDoc>(doc)->generation : 0;
}

ZEKConfig::Reading::Reading(DocRef doc) : m_previous(std::move(t_reading))
{
    t_reading = std::static_pointer_cast<sDoc>(std::move(doc));
}

ZEKConfig::Reading::~Reading() { t_reading = std::static_pointer_cast<sDoc>(std::move(m_previous)); }

QString ZEKConfig::PressCurveApp(const QString& dev, const QString& app)
{
    const DocPtr doc = Current();
    const Json::Value* node = DevNode(doc->root, dev);
    const sDoc::sApps* apps = node && !app.isEmpty() ? AppsOf(*doc, *node, dev) : nullptr;
    if (apps) {
        if (apps->paths.contains(app))
            return app;
        // The settings name an application by its bundle; the path in front
        // is its executable inside that bundle.
        QString bundle = app;
        bundle.replace('\\', '/');
        const int cut = bundle.indexOf(QLatin1String(".app/Contents/"));
        if (cut >= 0 && apps->paths.contains(bundle.left(cut + 4)))
            return bundle.left(cut + 4);
    }
    return QStringLiteral("AllApp");
}

void ZEKConfig::Clear()
{
    QMutexLocker write(&g_writeLock);
    Replace(std::make_shared<sDoc>());
}

} // namespace Drv
