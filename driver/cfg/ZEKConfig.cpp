#include "driver/cfg/ZEKConfig.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZMemery.h"
#include "common/files/ZBadFile.h"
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
#include "settings/store/EKApps.h"
#include "settings/store/IEKeySetting.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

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
QMutex g_writeLock;   // one change of the document in force at a time (in memory only)
QMutex g_loadLock;    // one load at a time

// How long the driver waits for its own lock of the file (a load, a write).
constexpr int kOwnLockWaitMs = 5000;
// The store's lock is tried this often while another program holds it, and
// a wait longer than kStoreLockTellMs is logged.
constexpr int kStoreLockRetryMs = 20;
constexpr int kStoreLockTellMs = 2000;
QMutex g_lockOpen;    // opening the two locks below

// A named lock, opened on first use (or again when opening failed before).
ZLockObj& Opened(ZLockObj& lock, const char* name)
{
    QMutexLocker open(&g_lockOpen);
    if (!lock.IsOpen())
        lock.CreateLock(QString::fromLatin1(name), false);
    return lock;
}

// The driver's own lock of the file, while it is read or written; made on
// first use, so it is gone before the process's exit handlers run.
ZLockObj& OwnLockObj()
{
    static ZLockObj lock;
    return lock;
}
ZLockObj& OwnLock() { return Opened(OwnLockObj(), ZEKConfig::kOwnLockName); }

// The configuration application's lock of the same file: a writer that
// re-reads, changes and writes the file holds it throughout.
ZLockObj& StoreLockObj()
{
    static ZLockObj lock;
    return lock;
}
ZLockObj& StoreLock() { return Opened(StoreLockObj(), IEKeySetting::kStoreLockName); }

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
        const QString path = EKApps::PathOf(entry);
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
        const QString path = EKApps::PathOf(entry);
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

// Writes the document as the settings file's text, atomically.
bool SaveRoot(const Json::Value& root, const QString& path)
{
    const std::string text = Json::FastWriter().write(root);
    bool ok = false;
    if (!path.isEmpty()) {
        ZAutomLock lock(&OwnLock(), kOwnLockWaitMs);
        ok = lock.Held()
            && ZMemery::SaveData(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), path);
    }
    if (!ok)
        g_Log.WriteLog(QStringLiteral("ZEKConfig::Save fail!  Path=%1").arg(path));
    return ok;
}

// A change of one of the driver's own members: made to the document in
// force at once, and to the settings file later by the writer's thread.
struct sChange {
    QString what;                                   // for the log
    QString path;                                   // the settings file then
    std::function<bool(Json::Value& root)> apply;   // false when its place is missing
    std::function<void()> then;                     // after the write, or once it was given up
};

// The thread that writes the changes to the settings file, in their order,
// so that a tablet's read thread never waits for the file or for another
// program. Each batch is written under the configuration application's lock
// of the store and the driver's own lock of the file: the file is read again,
// only the changed members change, and it goes back atomically; a file that
// cannot be read whole is kept aside and not written.
class FileWriter {
public:
    static FileWriter& Instance()
    {
        static FileWriter writer;
        return writer;
    }

    ~FileWriter() { Finish(0); }

    void Post(sChange change)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_stopped) {
            lock.unlock();
            g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 not written, the driver is ending: %2")
                               .arg(change.what, change.path));
            if (change.then)
                change.then();
            return;
        }
        m_pending.push_back(std::move(change));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        m_cv.notify_all();
    }

    // The changes not yet written, in order: a load takes them into what it
    // read (under the driver's own lock, so none is written meanwhile).
    std::vector<sChange> Unwritten()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::vector<sChange>(m_pending.begin(), m_pending.end());
    }

    bool WaitIdle(int limitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(std::max(limitMs, 0)),
                             [this] { return m_pending.empty(); });
    }

    // Waits up to `limitMs` for the changes to be written; what is left is
    // given up with a log line. Later changes are not written.
    void Finish(int limitMs)
    {
        WaitIdle(limitMs);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
            m_cv.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    FileWriter() = default;

    void Run()
    {
        for (;;) {
            std::vector<sChange> batch;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stopped || !m_pending.empty(); });
                if (m_pending.empty())
                    return;
                // The changes of one file, in order.
                for (const sChange& c : m_pending) {
                    if (c.path != m_pending.front().path)
                        break;
                    batch.push_back(c);
                }
            }
            Write(batch);
            for (const sChange& c : batch) {
                if (c.then)
                    c.then();
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(batch.size()));
            m_cv.notify_all();
        }
    }

    QString Whats(const std::vector<sChange>& batch) const
    {
        QStringList whats;
        for (const sChange& c : batch)
            whats << c.what;
        return whats.join(QStringLiteral(", "));
    }

    // The store's lock, tried until it is had or the driver ends.
    bool TakeStoreLock(const std::vector<sChange>& batch)
    {
        QElapsedTimer waited;
        waited.start();
        bool told = false;
        while (!StoreLock().Lock(0)) {
            if (!StoreLock().IsOpen()) {
                g_Log.WriteLog(QStringLiteral("ZEKConfig: not written, the settings store's lock cannot be opened: %1")
                                   .arg(Whats(batch)));
                return false;
            }
            if (!told && waited.elapsed() >= kStoreLockTellMs) {
                told = true;
                g_Log.WriteLog(QStringLiteral("ZEKConfig: waiting for the settings store's lock to write %1")
                                   .arg(Whats(batch)));
            }
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_cv.wait_for(lock, std::chrono::milliseconds(kStoreLockRetryMs), [this] { return m_stopped; })) {
                g_Log.WriteLog(QStringLiteral("ZEKConfig: not written, the settings store stayed locked: %1")
                                   .arg(Whats(batch)));
                return false;
            }
        }
        if (told)
            g_Log.WriteLog(QStringLiteral("ZEKConfig: the settings store's lock was had after %1 ms")
                               .arg(waited.elapsed()));
        return true;
    }

    void Write(const std::vector<sChange>& batch)
    {
        const QString path = batch.front().path;
        if (!TakeStoreLock(batch))
            return;
        {
            ZAutomLock ownLock(&OwnLock(), kOwnLockWaitMs);
            QByteArray bytes;
            Json::Value root;
            if (!ownLock.Held()) {
                g_Log.WriteLog(QStringLiteral("ZEKConfig: not written, the settings file is locked: %1")
                                   .arg(Whats(batch)));
            } else if (path.isEmpty() || !ZGlobal::ReadFile(path, bytes)) {
                g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 kept in memory, the settings file cannot be read: %2")
                                   .arg(Whats(batch), path));
            } else if (!ZGlobal::JsonObjectFromMemory(bytes, root, 1)) {
                // Never written over: what cannot be read whole would be lost.
                if (!bytes.isEmpty())
                    ZBadFile::KeepAside(path, bytes, QStringLiteral("not one settings object"));
                g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 kept in memory, the settings file is unreadable: %2")
                                   .arg(Whats(batch), path));
            } else {
                bool changed = false;
                for (const sChange& c : batch) {
                    if (c.apply(root))
                        changed = true;
                    else
                        g_Log.WriteLog(QStringLiteral("ZEKConfig: %1 kept in memory, not in the settings file: %2")
                                           .arg(c.what, path));
                }
                if (changed)
                    SaveRoot(root, path);
            }
        }
        StoreLock().UnLock();
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<sChange> m_pending;   // the front ones may be being written
    bool m_stopped = false;
    std::thread m_thread;
};

// Takes the changes the writer has not written yet into a document read
// from `path`.
void ApplyUnwritten(Json::Value& root, const QString& path)
{
    for (const sChange& c : FileWriter::Instance().Unwritten()) {
        if (c.path == path)
            c.apply(root);
    }
}

} // namespace

void ZEKConfig::Init()
{
    QMutexLocker open(&g_lockOpen);
    OwnLockObj().CreateLock(QString::fromLatin1(kOwnLockName), false);
    StoreLockObj().CreateLock(QString::fromLatin1(IEKeySetting::kStoreLockName), false);
}

bool ZEKConfig::LoadConfig(const QString& path)
{
    QMutexLocker load(&g_loadLock);
    auto doc = std::make_shared<sDoc>();
    if (path.isEmpty())
        return false;   // no path yet: nothing to tell
    QString file = path;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The writer changes the file under the same lock: what it has not
    // written when the file is read is still among its changes.
    ZAutomLock lock(&OwnLock(), kOwnLockWaitMs);
    QByteArray bytes;
    const bool read = lock.Held() && ZGlobal::ReadFile(file, bytes);
    const bool ok = read && ZGlobal::JsonObjectFromMemory(bytes, doc->root, 1);
    if (read && !ok && !bytes.isEmpty())
        ZBadFile::KeepAside(file, bytes, QStringLiteral("not one settings object"));
    if (!ok) {
        g_Log.WriteLog(QStringLiteral("ZEKConfig: settings not loaded, kept the previous ones: %1%2")
                           .arg(path, lock.Held() ? QString() : QStringLiteral(" (the file is locked)")));
        return false;
    }
    QMutexLocker write(&g_writeLock);
    ApplyUnwritten(doc->root, file);
    Replace(doc);
    return true;
}

bool ZEKConfig::LoadConfig() { return LoadConfig(AppConfig::GetEKeyCfgFilePath()); }

bool ZEKConfig::Save()
{
    QMutexLocker write(&g_writeLock);
    return SaveRoot(Current()->root, AppConfig::GetEKeyCfgFilePath());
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
    const DocPtr doc = Current();
    return EKApps::AllPaths(DevNode(doc->root, dev));
}

namespace {

// The dial entry that a step of `mkey` changes in `root`; null when missing.
Json::Value* DialEntryIn(Json::Value& root, const QString& dev, const QString& app, int mkey)
{
    const Json::Value* node = AppNode(root, dev, app);
    auto* entry = node ? const_cast<Json::Value*>(&DialEntry(root, dev, *node, mkey)) : nullptr;
    return entry && entry->isObject() ? entry : nullptr;
}

// The device's display members for display `n` (the whole of it).
bool SetDisplay(Json::Value& root, const QString& dev, int n)
{
    auto* node = const_cast<Json::Value*>(DevNode(root, dev));
    if (!node)
        return false;
    (*node)["ScreenNum"] = n;
    (*node)["ScreenMapAreaLeft"] = 0;
    (*node)["ScreenMapAreaTop"] = 0;
    (*node)["ScreenMapAreaBottom"] = 1;
    (*node)["ScreenMapAreaRight"] = 1;
    return true;
}

} // namespace

bool ZEKConfig::SwitchMultipleFunctions(const QString& dev, const QString& app, int mkey, int& newGroup,
                                        bool next, std::function<void()> written)
{
    QMutexLocker write(&g_writeLock);
    auto doc = std::make_shared<sDoc>();
    doc->root = Current()->root;
    Json::Value* entry = DialEntryIn(doc->root, dev, app, mkey);
    if (!entry)
        return false;
    int g = ZJson::Int(*entry, "CurGroupIndex") + (next ? 1 : -1);
    if (g < 0)
        g = 3;
    else if (g > 3)
        g = 0;
    (*entry)["CurGroupIndex"] = g;
    newGroup = g;
    Replace(doc);
    sChange change;
    change.what = QStringLiteral("dial %1 group %2 of %3").arg(mkey).arg(g).arg(dev);
    change.path = AppConfig::GetEKeyCfgFilePath();
    change.apply = [dev, app, mkey, g](Json::Value& root) {
        Json::Value* e = DialEntryIn(root, dev, app, mkey);
        if (e)
            (*e)["CurGroupIndex"] = g;
        return e != nullptr;
    };
    change.then = std::move(written);
    FileWriter::Instance().Post(std::move(change));
    return true;
}

bool ZEKConfig::SwitchDisplay(const QString& dev, std::function<void()> written)
{
    return SwitchDisplay(dev, ZDisplay::GetCount(), std::move(written));
}

bool ZEKConfig::SwitchDisplay(const QString& dev, int displayCount, std::function<void()> written)
{
    QMutexLocker write(&g_writeLock);
    auto doc = std::make_shared<sDoc>();
    doc->root = Current()->root;
    const Json::Value* node = DevNode(doc->root, dev);
    if (!node || displayCount < 2)
        return false;
    const int n = ZJson::Int(*node, "ScreenNum");
    int next = n == -1 ? 0 : n + 1;
    if (next >= displayCount)
        next = dev.contains(QLatin1String("_M")) ? 0 : -1;
    SetDisplay(doc->root, dev, next);
    Replace(doc);
    sChange change;
    change.what = QStringLiteral("display %1 of %2").arg(next).arg(dev);
    change.path = AppConfig::GetEKeyCfgFilePath();
    change.apply = [dev, next](Json::Value& root) { return SetDisplay(root, dev, next); };
    change.then = std::move(written);
    FileWriter::Instance().Post(std::move(change));
    return true;
}

bool ZEKConfig::WaitForWrites(int limitMs) { return FileWriter::Instance().WaitIdle(limitMs); }

void ZEKConfig::FinishWrites(int limitMs) { FileWriter::Instance().Finish(limitMs); }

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
    WaitForWrites(10000);
    QMutexLocker write(&g_writeLock);
    Replace(std::make_shared<sDoc>());
    // Opened in the test's own folder: none of them is left to the next test.
    QMutexLocker open(&g_lockOpen);
    OwnLockObj().Close();
    StoreLockObj().Close();
}

} // namespace Drv
