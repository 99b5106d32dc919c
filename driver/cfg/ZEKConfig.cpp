#include "driver/cfg/ZEKConfig.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZMemery.h"
#include "common/files/ZDirObj.h"
#include "common/files/ZUserFile.h"
#include "common/ipc/ZLockObj.h"
#include "common/res/ZLogFile.h"
#include "common/sys/ZDisplay.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZPublicFuncs.h"
#include "driver/cfg/ZEKChange.h"
#include "driver/cfg/ZEKDocument.h"
#include "driver/cfg/ZEKFileWriter.h"
#include "driver/cfg/ZEKPatch.h"
#include "driver/records/DialRecords.h"
#include "driver/records/sEKInfo.h"
#include "driver/sys/AppConfig.h"
#include "settings/records/MapNumbers.h"
#include "settings/records/NumberRanges.h"
#include "settings/records/OptionBits.h"
#include "settings/records/TabletArea.h"
#include "settings/records/sUIPenConfig.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/DriverMembers.h"
#include "settings/store/EKApps.h"
#include "settings/store/EKGroups.h"
#include "settings/store/IEKeySetting.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <functional>
#include <map>

namespace Drv {

namespace {

using DocPtr = std::shared_ptr<ZEKDocument>;

QMutex g_docLock;     // guards g_doc (the pointer only)
DocPtr g_doc = std::make_shared<ZEKDocument>();
std::atomic<uint64_t> g_generation{0};
std::atomic<uint64_t> g_loads{0};   // loads that read the file
QMutex g_writeLock;   // one change of the document in force at a time (in memory only)
QMutex g_loadLock;    // one load at a time

// The document this thread reads while it builds settings from one.
thread_local DocPtr t_reading;

DocPtr InForce()
{
    QMutexLocker lock(&g_docLock);
    return g_doc;
}

DocPtr Current() { return t_reading ? t_reading : InForce(); }

// Puts `doc` in force; the one it replaces goes back to the caller, to be
// let go of outside the lock.
DocPtr Replace(DocPtr doc)
{
    QMutexLocker lock(&g_docLock);
    doc->generation = ++g_generation;
    std::swap(g_doc, doc);
    return doc;
}

const Json::Value& Get(const Json::Value& node, const std::string& key)
{
    return ZJson::Member(node, key.c_str());
}

std::string KeyName(int n) { return "key" + std::to_string(n); }

// The maps of the selected key group of a node: the group, or the flat
// maps while it is not made (as the application reads it).
const Json::Value& SelectedGroup(const ZEKDocument& doc, const QString& dev, const Json::Value& node)
{
    return EKGroups::Maps(node, doc.GroupOf(dev));
}

bool ReadKey(const Json::Value& v, sEKInfo& info)
{
    if (!v.isObject())
        return false;
    return info.InitWithJson(v);
}

// The pen's node ("PenID_<pen>", else that of pen 0) and in it the
// settings of the application's entry (EKApps::PenSettings), else the
// device's own ("DefaultSetting").
const Json::Value* PenAppNode(const ZEKDocument& doc, const QString& dev, int pen, const QString& app)
{
    const Json::Value* node = doc.DevNode(dev);
    if (!node)
        return nullptr;
    const Json::Value& pens = ZJson::Member(*node, "DPens");
    const Json::Value* penNode = &Get(pens, "PenID_" + std::to_string(pen));
    if (!penNode->isObject())
        penNode = &Get(pens, "PenID_0");
    if (!penNode->isObject())
        return nullptr;
    // The application's entry, found through the document's index.
    const Json::Value* entry = doc.AppNode(dev, app);
    if (entry == node)
        entry = nullptr;
    const Json::Value* appNode = entry ? EKApps::PenSettings(*penNode, EKApps::PathOf(*entry)) : nullptr;
    if (!appNode)
        appNode = EKApps::PenSettings(*penNode, QString());
    return appNode;
}

// An option of the device's "TabFuncOpts" or "PenFuncOpt"; false for an
// unknown device.
bool TabOption(const QString& dev, sUITabletConfig::emTabFuncOpt opt)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->DevNode(dev);
    return node && (OptionBits::Tablet(*node) & sUITabletConfig::OptBit(opt)) != 0;
}

bool PenOption(const QString& dev, sUIPenConfig::emPenFuncOpt opt)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->DevNode(dev);
    return node && (OptionBits::Pen(*node) & sUIPenConfig::OptBit(opt)) != 0;
}

// The three stored points of a curve, each number held within [0, top].
void ThreePoints(const Json::Value& node, int top, std::vector<ZQX::POINT>& pts)
{
    int v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = int(qBound<int64_t>(0, NumberRanges::Read(node, NumberRanges::kCurve[i]), top));
    pts = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
}

// Takes the changes the writer has not written yet into a document read
// from `path`; whether there were any.
bool ApplyUnwritten(Json::Value& root, const QString& path)
{
    bool any = false;
    for (const sChange& c : FileWriter::Instance().Unwritten()) {
        if (c.path == path) {
            Apply(c, root);
            any = true;
        }
    }
    return any;
}

} // namespace

void ZEKConfig::Init() { OpenLocks(); }

bool ZEKConfig::LoadConfig(const QString& path)
{
    QMutexLocker load(&g_loadLock);
    if (path.isEmpty())
        return false;   // no path yet: nothing to tell
    QString file = path;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The writer changes the file under the same lock: what it has not
    // written when the file is read is still among its changes.
    ZAutomLock lock(&OwnLock(), kOwnLockWaitMs);
    ZUserFile::sRead read;
    const DocPtr now = InForce();
    DocPtr doc;
    ++g_loads;
    if (lock.Held() && ZUserFile::ReadBytes(file, read)) {
        // A text that differs in a few places from the one the document in
        // force was read from: only what changed is read, not while the
        // writer has changes to take in.
        if (!now->source.isEmpty() && FileWriter::Instance().Unwritten().empty())
            doc = Patch(*now, read.text);
        if (doc)
            read.state = ZUserFile::State::Whole;
        else
            read = ZUserFile::Judge(read.text);
    }
    const bool ok = read.state == ZUserFile::State::Whole;
    if (ok)
        FileWriter::Instance().Know(read.text);
    else if (read.state == ZUserFile::State::Damaged)
        ZUserFile::KeepAsideAndTell(file, read, sFileNotice::SettingsKept);
    if (!ok) {
        g_Log.WriteLog(QStringLiteral("ZEKConfig: settings not loaded, kept the previous ones: %1%2")
                           .arg(path, lock.Held() ? QString() : QStringLiteral(" (the file is locked)")));
        return false;
    }
    if (doc) {
        QMutexLocker write(&g_writeLock);
        if (InForce() == now) {
            doc->source = read.text;
            Replace(doc);
            return true;
        }
    }
    if (doc) {
        // A writer changed the document in force meanwhile: the text read whole.
        read = ZUserFile::Judge(read.text);
        if (read.state != ZUserFile::State::Whole)
            return false;
    }
    Json::Value root;
    root.swap(read.value);
    QMutexLocker write(&g_writeLock);
    const bool changed = ApplyUnwritten(root, file);
    // Indexed here, not at a tablet's first lookup.
    doc = std::make_shared<ZEKDocument>(std::move(root));
    if (!changed)
        doc->source = read.text;
    Replace(doc);
    return true;
}

bool ZEKConfig::LoadConfig() { return LoadConfig(AppConfig::GetEKeyCfgFilePath()); }

uint64_t ZEKConfig::Loads() { return g_loads.load(); }

bool ZEKConfig::IsExistCfg(const QString& dev, const QString& app)
{
    if (app.trimmed().isEmpty())
        return false;
    const DocPtr doc = Current();
    const Json::Value* an = doc->AppNode(dev, app);
    return an && an != doc->DevNode(dev);
}

QString ZEKConfig::GetKeyCfgGroupNum_Str(const QString& dev)
{
    return QString::fromStdString(Current()->GroupOf(dev));
}

bool ZEKConfig::GetKeyInfo(emKeyType type, const QString& dev, const QString& app, int key, sEKInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->AppNode(dev, app);
    if (!node)
        return false;
    switch (type) {
    case HKeys:
        return ReadKey(Get(ZJson::Member(SelectedGroup(*doc, dev, *node), "HKeys"), KeyName(key)), info);
    case SKeys:
        return ReadKey(Get(ZJson::Member(SelectedGroup(*doc, dev, *node), "SKeys"), KeyName(key)), info);
    case PenKeys:
        return ReadKey(Get(ZJson::Member(*node, "PenKeys"), KeyName(key)), info);
    case TouchHKeys:
        return ReadKey(Get(ZJson::Member(*node, "TouchHKeys"), KeyName(key)), info);
    default:
        return false;
    }
}

namespace {

// `read(number, node)` for each member of `keys` named `prefix` and a number
// as printed.
template <typename Read>
void ForNumbered(const Json::Value& keys, const char* prefix, const Read& read)
{
    if (!keys.isObject())
        return;
    const size_t length = std::strlen(prefix);
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const std::string name = it.name();
        if (name.size() <= length || name.compare(0, length, prefix) != 0)
            continue;
        char* end = nullptr;
        const long n = std::strtol(name.c_str() + length, &end, 10);
        if (*end != '\0' || n < INT_MIN || n > INT_MAX || prefix + std::to_string(n) != name)
            continue;
        read(int(n), *it);
    }
}

// The numbered key functions of `keys` that read whole.
void KeysOf(const Json::Value& keys, std::map<int, sEKInfo>& infos)
{
    infos.clear();
    ForNumbered(keys, "key", [&](int n, const Json::Value& node) {
        sEKInfo info;
        if (ReadKey(node, info))
            infos[n] = info;
    });
}

} // namespace

void ZEKConfig::GetKeyInfos(emKeyType type, const QString& dev, const QString& app, std::map<int, sEKInfo>& infos)
{
    infos.clear();
    const DocPtr doc = Current();
    const Json::Value* node = doc->AppNode(dev, app);
    if (!node)
        return;
    switch (type) {
    case HKeys: KeysOf(ZJson::Member(SelectedGroup(*doc, dev, *node), "HKeys"), infos); break;
    case SKeys: KeysOf(ZJson::Member(SelectedGroup(*doc, dev, *node), "SKeys"), infos); break;
    case PenKeys: KeysOf(ZJson::Member(*node, "PenKeys"), infos); break;
    case TouchHKeys: KeysOf(ZJson::Member(*node, "TouchHKeys"), infos); break;
    default: break;
    }
}

void ZEKConfig::GetPenKeyInfos(const QString& dev, int pen, const QString& app, std::map<int, sEKInfo>& infos)
{
    infos.clear();
    const DocPtr doc = Current();
    const Json::Value* node = PenAppNode(*doc, dev, pen, app);
    if (node)
        KeysOf(ZJson::Member(*node, "Keys"), infos);
}

void ZEKConfig::GetCombKeyInfos(const QString& dev, const QString& app, std::map<uint64_t, sEKInfo>& infos)
{
    infos.clear();
    const DocPtr doc = Current();
    const Json::Value* node = doc->AppNode(dev, app);
    const Json::Value& keys = node ? ZJson::Member(*node, "CombKeys") : Json::Value::nullSingleton();
    if (!keys.isObject())
        return;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // Only the names GetCombKeyInfo asks for: a mask as printed.
        const std::string name = it.name();
        char* end = nullptr;
        errno = 0;
        const unsigned long long mask = std::strtoull(name.c_str(), &end, 10);
        sEKInfo info;
        if (!name.empty() && *end == '\0' && errno == 0 && std::to_string(uint64_t(mask)) == name
            && ReadKey(*it, info))
            infos[uint64_t(mask)] = info;
    }
}

void ZEKConfig::GetMKeyInfos(const QString& dev, const QString& app, std::map<int, sDialSettings>& dials)
{
    dials.clear();
    const DocPtr doc = Current();
    const Json::Value* node = doc->AppNode(dev, app);
    if (!node)
        return;
    const std::string group = doc->GroupOf(dev);
    ForNumbered(ZJson::Member(SelectedGroup(*doc, dev, *node), "MKeys"), "MKey",
                [&](int n, const Json::Value& entry) {
                    if (!entry.isObject())
                        return;
                    sDialSettings& dial = dials[n];
                    dial.group = doc->DialGroup(*node, group, n);
                    dial.bRecord = dial.record.InitWithJson(entry);
                    dial.record.CurGroupIndex = dial.group;
                    ForNumbered(entry, "group", [&](int g, const Json::Value& keys) {
                        std::map<int, sEKInfo> infos;
                        KeysOf(keys, infos);
                        for (const auto& k : infos)
                            dial.keys[{g, k.first}] = k.second;
                    });
                });
}

bool ZEKConfig::GetDigitalPenKeyInfo(const QString& dev, int pen, int key, const QString& app, sEKInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = PenAppNode(*doc, dev, pen, app);
    return node && ReadKey(Get(ZJson::Member(*node, "Keys"), KeyName(key)), info);
}

bool ZEKConfig::GetMKeyInfo(const QString& dev, const QString& app, int mkey, int group, int key, sEKInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->AppNode(dev, app);
    const Json::Value* entry = node ? doc->Dial(dev, *node, mkey) : nullptr;
    return entry && ReadKey(Get(Get(*entry, "group" + std::to_string(group)), KeyName(key)), info);
}

bool ZEKConfig::GetMKeyInfo(const QString& dev, const QString& app, int mkey, sUIMKeyInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->AppNode(dev, app);
    const Json::Value* entry = node ? doc->Dial(dev, *node, mkey) : nullptr;
    if (!entry || !info.InitWithJson(*entry))
        return false;
    info.CurGroupIndex = doc->DialGroup(*node, doc->GroupOf(dev), mkey);
    return true;
}

int ZEKConfig::GetMKeyGroupNum(const QString& dev, const QString& app, int mkey)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->AppNode(dev, app);
    return node ? doc->DialGroup(*node, doc->GroupOf(dev), mkey) : 0;
}

bool ZEKConfig::GetCombKeyInfo(const QString& dev, const QString& app, uint64_t mask, sEKInfo& info)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->AppNode(dev, app);
    return node && ReadKey(Get(ZJson::Member(*node, "CombKeys"), std::to_string(mask)), info);
}

bool ZEKConfig::IsEnableKey(const QString& dev, emKeyType type)
{
    switch (type) {
    case HKeys: return TabOption(dev, sUITabletConfig::TabOpt_HKey);
    case SKeys: return TabOption(dev, sUITabletConfig::TabOpt_SKey);
    case MKeys: return TabOption(dev, sUITabletConfig::TabOpt_MKey);
    default: {
        // No option of their own: on while the device has no options stored.
        const DocPtr doc = Current();
        const Json::Value* node = doc->DevNode(dev);
        return node && !OptionBits::HasTablet(*node);
    }
    }
}

bool ZEKConfig::IsEnableMultimedia(const QString& dev) { return TabOption(dev, sUITabletConfig::TabOpt_Multimedia); }
bool ZEKConfig::IsEnableHKeyTouch(const QString& dev) { return TabOption(dev, sUITabletConfig::TabOpt_TouchHKey); }
bool ZEKConfig::IsEnablePressKeyView(const QString& dev) { return TabOption(dev, sUITabletConfig::TabOpt_KeyView); }
bool ZEKConfig::IsEnableDipAngle(const QString& dev) { return PenOption(dev, sUIPenConfig::PenOpt_Tilt); }
bool ZEKConfig::IsEnablePressure(const QString& dev) { return PenOption(dev, sUIPenConfig::PenOpt_Pressure); }
bool ZEKConfig::IsEnableWindowsInk(const QString& dev) { return PenOption(dev, sUIPenConfig::PenOpt_WinInk); }
bool ZEKConfig::IsMouseModle(const QString& dev) { return PenOption(dev, sUIPenConfig::PenOpt_MouseMode); }
bool ZEKConfig::IsGameModle(const QString& dev) { return PenOption(dev, sUIPenConfig::PenOpt_GameMode); }
bool ZEKConfig::IsDisablePenKey0(const QString& dev) { return PenOption(dev, sUIPenConfig::PenOpt_TipKey); }

int ZEKConfig::GetScreenNum(const QString& dev) { return Current()->ScreenNum(dev); }

int ZEKConfig::GetRotateAngle(const QString& dev)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->DevNode(dev);
    return node ? int(NumberRanges::Read(*node, NumberRanges::kRotateAngle)) : 0;
}

float ZEKConfig::GetMouseSpeed(const QString& dev)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->DevNode(dev);
    return node ? float(NumberRanges::Read(*node, NumberRanges::kMouseSpeed)) : 10.0f;
}

bool ZEKConfig::GetCalibrateParam(const QString& dev, std::vector<int64_t>& values)
{
    values.clear();
    const DocPtr doc = Current();
    const Json::Value* node = doc->DevNode(dev);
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
    const Json::Value* node = doc->DevNode(dev);
    if (!node)
        return false;
    sUIAreaConfig area;
    TabletArea::Read(*node, area);   // as the work-area page shows it
    r.left = area.Left, r.top = area.Top, r.right = area.Right, r.bottom = area.Bottom;
    return true;
}

bool ZEKConfig::GetScreenArea(const QString& dev, sRectF& r)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->DevNode(dev);
    if (!node)
        return false;
    r = sRectF();
    if (doc->DisplaySwitched(dev))
        return true;   // the whole display
    float* const edges[] = {&r.left, &r.top, &r.right, &r.bottom};
    for (int i = 0; i < 4; ++i) {
        const NumberRanges::sReal& row = NumberRanges::kScreenArea[i];
        const auto v = NumberRanges::Find(*node, row);
        if (!v && ZJson::Member(*node, row.key).isNumeric())
            g_Log.WriteLog(QStringLiteral("Refused %1 of %2: no fraction of a display").arg(row.key, dev));
        *edges[i] = float(v.value_or(row.absent));
    }
    return true;
}

bool ZEKConfig::GetPressureControlPts(const QString& dev, int pen, const QString& app,
                                      std::vector<ZQX::POINT>& pts)
{
    pts.clear();
    const DocPtr doc = Current();
    const int top = std::numeric_limits<int>::max();
    if (pen != 0) {
        const Json::Value* node = PenAppNode(*doc, dev, pen, app);
        if (!node)
            return false;
        const Json::Value& curve = ZJson::Member(*node, "PCurve");
        if (curve.isNull())
            return false;
        ThreePoints(curve, top, pts);
        return true;
    }
    const Json::Value* node = doc->AppNode(dev, app);
    if (!node)
        return false;
    ThreePoints(*node, top, pts);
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
// node's curve (an identity table); else the default curve. Every point
// lies within the pen's range.
std::vector<ZQX::POINT> CurveOf(int pen, const Json::Value* penApp, const Json::Value* appNode, unsigned maxP)
{
    std::vector<ZQX::POINT> pts;
    const int top = TopPressure(maxP);
    if (pen != 0 && penApp && !ZJson::Member(*penApp, "PCurve").isNull()) {
        ThreePoints(ZJson::Member(*penApp, "PCurve"), top, pts);
        pts.push_back({top, top});
    } else if (appNode) {
        ThreePoints(*appNode, top, pts);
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
    const Json::Value* penApp = pen != 0 ? PenAppNode(*doc, dev, pen, app) : nullptr;
    return CurveOf(pen, penApp, doc->AppNode(dev, app), maxP);
}

void ZEKConfig::PressTableOfCurve(std::vector<ZQX::POINT> pts, unsigned maxP, std::vector<uint32_t>& table)
{
    const int top = TopPressure(maxP);
    table.assign(size_t(top) + 1, 0);
    for (int i = 0; i <= top; ++i)
        table[size_t(i)] = PressureOnCurve(pts, i, top);
}

unsigned ZEKConfig::PressureOnCurve(const std::vector<ZQX::POINT>& pts, int pressure, int top)
{
    // Points beyond the pen's range may bend the curve anywhere: the result
    // stays within it.
    const float v = ZPublicFuncs::AdjustPressValue(pts, pressure);
    if (!(v > 0.0f) || top <= 0)
        return 0u;
    return v >= float(top) ? unsigned(top) : unsigned(v);
}

QStringList ZEKConfig::GetAllAppPath(const QString& dev)
{
    const DocPtr doc = Current();
    QStringList paths;
    if (const ZEKDocument::sApps* apps = doc->Apps(dev)) {
        for (const ZEKDocument::Entry& entry : apps->entries) {
            const QString path = EKApps::PathOf(*entry);
            if (!path.isEmpty())
                paths.append(path);
        }
    }
    return paths;
}

QString ZEKConfig::GetAppPathByIndex(const QString& dev, int index) { return GetAllAppPath(dev).value(index); }

namespace {

// The dial groups the document's writers stepped in the device's node or
// its entries, laid over its copy `to` (WholeDevNode) as the file gets them.
void TakeDialGroups(const ZEKDocument& doc, const QString& dev, Json::Value& to)
{
    const ZEKDocument::sApps* apps = doc.Apps(dev);
    for (const auto& stepped : doc.DialGroups()) {
        const Json::Value* owner = std::get<0>(stepped.first);
        Json::Value* copy = owner == doc.DevNode(dev) ? &to : nullptr;
        for (size_t i = 0; !copy && apps && i < apps->entries.size(); ++i) {
            if (owner == apps->entries[i].get())
                copy = &to["Apps"][Json::ArrayIndex(i)];
        }
        if (copy)
            DriverMembers::SetDialGroup(*copy, std::get<1>(stepped.first),
                                        DriverMembers::DialName(std::get<2>(stepped.first)), stepped.second);
    }
}

} // namespace

bool ZEKConfig::GetCfg(const QString& dev, Json::Value& node)
{
    const DocPtr doc = Current();
    if (!doc->DevNode(dev))
        return false;
    // As the driver reads it: with the display and dial groups it switched.
    node = doc->WholeDevNode(dev);
    if (doc->DisplaySwitched(dev))
        DriverMembers::SetDisplay(node, doc->ScreenNum(dev));
    TakeDialGroups(*doc, dev, node);
    return true;
}

bool ZEKConfig::IsEnableHoverSwitch(const QString& dev) { return TabOption(dev, sUITabletConfig::TabOpt_HoverSwitch); }

int ZEKConfig::GetCurConfigIndexOfUIApp(const QString& dev)
{
    const DocPtr doc = Current();
    const Json::Value* node = doc->DevNode(dev);
    return node ? int(NumberRanges::Read(*node, NumberRanges::kCurConfigIndex)) : -1;
}

bool ZEKConfig::SwitchMultipleFunctions(const QString& dev, const QString& app, int mkey, int& newGroup,
                                        bool next, std::function<void()> landed, const QString& announces)
{
    QMutexLocker write(&g_writeLock);
    const DocPtr now = InForce();
    const Json::Value* owner = now->AppNode(dev, app);
    if (!owner || !now->Dial(dev, *owner, mkey))
        return false;
    const std::string group = now->GroupOf(dev);
    // Held within the groups, so a step wraps around them.
    const int groups = DriverMembers::kDialGroups;
    const int g = (now->DialGroup(*owner, group, mkey) + (next ? 1 : groups - 1)) % groups;
    // The same tree: only the dial's group differs, in its key group alone.
    auto doc = std::make_shared<ZEKDocument>(*now);
    doc->SetDialGroup(*owner, group, mkey, g);
    Replace(doc);
    newGroup = g;
    // The file's dial is the one stepped in memory: the same entry and key
    // group, whatever the file selects by now; the group is made there when
    // it is not in the file yet.
    const bool entry = owner != now->DevNode(dev);
    const QString path = entry ? QString::fromStdString(DriverMembers::EntryName(*owner)) : QString();
    int rank = 0;
    if (const ZEKDocument::sApps* apps = entry ? now->Apps(dev) : nullptr) {
        for (const ZEKDocument::Entry& e : apps->entries) {
            if (e.get() == owner)
                break;
            rank += DriverMembers::EntryName(*e) == path.toStdString() ? 1 : 0;
        }
    }
    sChange change;
    change.what = QStringLiteral("dial %1 group %2 of %3").arg(mkey).arg(g).arg(dev);
    change.path = AppConfig::GetEKeyCfgFilePath();
    change.dev = dev;
    change.entry = entry;
    change.entryPath = path;
    change.entryRank = rank;
    change.group = group;
    change.mkey = mkey;
    change.members = {{DriverMembers::kDialGroup, g}};
    change.landed = std::move(landed);
    change.announces = announces;
    FileWriter::Instance().Post(std::move(change));
    return true;
}

bool ZEKConfig::SwitchDisplay(const QString& dev, std::function<void()> landed)
{
    return SwitchDisplay(dev, ZDisplay::GetCount(), std::move(landed));
}

bool ZEKConfig::SwitchDisplay(const QString& dev, int displayCount, std::function<void()> landed)
{
    QMutexLocker write(&g_writeLock);
    const DocPtr now = InForce();
    if (!now->DevNode(dev) || displayCount < 2)
        return false;
    // A number of no display counts as display 0, where the mapping puts it.
    const int n = now->ScreenNum(dev);
    const int current = n >= -1 && n < displayCount ? n : 0;
    int next = current + 1;
    if (next >= displayCount)
        next = dev.contains(QLatin1String("_M")) ? 0 : -1;
    auto doc = std::make_shared<ZEKDocument>(*now);
    doc->SetDisplay(dev, next);
    Replace(doc);
    sChange change;
    change.what = QStringLiteral("display %1 of %2").arg(next).arg(dev);
    change.path = AppConfig::GetEKeyCfgFilePath();
    change.dev = dev;
    change.members = DriverMembers::DisplayMembers(next);
    change.landed = std::move(landed);
    FileWriter::Instance().Post(std::move(change));
    return true;
}

bool ZEKConfig::WaitForWrites(int limitMs) { return FileWriter::Instance().WaitIdle(limitMs); }

void ZEKConfig::FinishWrites(int limitMs)
{
    FileWriter::Instance().Finish(limitMs);
    // Nothing reads or writes the file any more: its locks are let go of now,
    // not at the process's exit.
    CloseLocks();
}

uint64_t ZEKConfig::Generation() { return g_generation.load(); }

ZEKConfig::DocRef ZEKConfig::Hold() { return Current(); }

uint64_t ZEKConfig::GenerationOf(const DocRef& doc)
{
    return doc ? std::static_pointer_cast<const ZEKDocument>(doc)->generation : 0;
}

ZEKConfig::Reading::Reading(DocRef doc) : m_previous(std::move(t_reading))
{
    t_reading = std::static_pointer_cast<ZEKDocument>(std::move(doc));
}

ZEKConfig::Reading::~Reading() { t_reading = std::static_pointer_cast<ZEKDocument>(std::move(m_previous)); }

void ZEKConfig::Clear()
{
    WaitForWrites(10000);
    QMutexLocker write(&g_writeLock);
    Replace(std::make_shared<ZEKDocument>());
    // Opened in the test's own folder: none of them is left to the next test.
    CloseLocks();
}

} // namespace Drv
