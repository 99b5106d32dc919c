// Pen options, pressure curves and buttons, the work-area mapping and the
// calibration values of a device node.
#include "settings/store/IEKeySetting.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/text/KBTable.h"
#include "common/text/ZStrCoding.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/NumberRanges.h"
#include "settings/records/OptionBits.h"
#include "settings/records/TabletArea.h"
#include "settings/store/DriverMembers.h"
#include "settings/store/EKApps.h"

#include <string>

namespace {

using NumberRanges::kCurve;

// Pairs an index with a curve field in the order of kCurve, so that readers and writers can loop
// over both: 0 is Ctr0X, 3 is Ctr1Y, 5 is Ctr2Y. The index is not checked and must be 0 to 5; a
// change of order here must be made in kCurve too.
int32_t* CurveField(sUIPenConfig& cfg, int i)
{
    int32_t* fields[] = {&cfg.Ctr0X, &cfg.Ctr0Y, &cfg.Ctr1X, &cfg.Ctr1Y, &cfg.Ctr2X, &cfg.Ctr2Y};
    return fields[i];
}

void ReadCurve(const Json::Value& node, sUIPenConfig& cfg)
{
    for (int i = 0; i < 6; ++i)
        *CurveField(cfg, i) = int32_t(NumberRanges::Read(node, kCurve[i]));
}

std::string PenMember(int pen) { return "PenID_" + std::to_string(pen); }

} // namespace

// The text is taken out of the entry while the guard is held, because the entry pointer leads into
// the tree and a reload could replace it afterwards.
QString IEKeySetting::PenAppName(QString dev, const QString& app)
{
    TreeGuard guard(TreeMutex());
    const Json::Value* entry = FindAppEntry(DevNode(dev), app);
    return entry ? EKApps::PathOf(*entry) : QString();
}

bool IEKeySetting::GetPenConfig_WorkMode(QString dev, QString app, sUIPenConfig& cfg)
{
    TreeGuard guard(TreeMutex());
    Json::Value* d = DevNode(dev);
    if (!d)
        return false;
    cfg.PenFuncOpt = OptionBits::Pen(*d);
    cfg.MouseSpeed = float(NumberRanges::Read(*d, NumberRanges::kMouseSpeed));
    cfg.MaxPressSensitivity = int32_t(NumberRanges::Read(*d, NumberRanges::kMaxPressSensitivity));
    // The options above belong to the whole device, but the curve comes from the application's
    // node when there is one. GetAppCfgEx runs under the guard already held, which works because
    // the tree lock is recursive.
    Json::Value* node = GetAppCfgEx(dev, app);
    ReadCurve(node ? *node : *d, cfg);
    return true;
}

bool IEKeySetting::SetPenConfig_WorkMode(QString dev, QString app, sUIPenConfig& cfg)
{
    TreeGuard guard(TreeMutex());
    Json::Value* d = DevNode(dev);
    if (!d)
        return false;
    (*d)["PenFuncOpt"] = Json::Value(static_cast<Json::UInt>(cfg.PenFuncOpt));
    (*d)["MouseSpeed"] = Json::Value(static_cast<double>(cfg.MouseSpeed));
    (*d)["MaxPressSensitivity"] = Json::Value(cfg.MaxPressSensitivity);
    Json::Value* node = GetAppCfgEx(dev, app);
    if (!node)
        node = d;
    for (int i = 0; i < 6; ++i)
        (*node)[kCurve[i].key] = Json::Value(*CurveField(cfg, i));
    return true;
}

// The buttons are cleared before any check, so a false result leaves PenKeys empty and the curve
// as the caller had it. GetDigitalPenCfg builds on this: it adds default buttons to the empty map
// and keeps the curve read before.
bool IEKeySetting::GetDigitalPenKeysInfoEx(QString dev, int pen, QString app, sUIPenConfig& cfg)
{
    cfg.PenKeys.clear();
    TreeGuard guard(TreeMutex());
    Json::Value* d = DevNode(dev);
    if (!d)
        return false;
    const Json::Value& pens = ZJson::Member(*d, "DPens");
    const Json::Value& penNode = ZJson::Member(pens, PenMember(pen).c_str());
    const Json::Value* found = EKApps::PenSettings(penNode, PenAppName(dev, app));
    // A pen without buttons is stored with "Keys": null; it still has its entry.
    if (!found || !found->isMember("Keys"))
        return false;
    Json::Value e = *found;   // the readers may add members
    // An entry without "PCurve" still sets all six curve fields, read from a null node; the curve
    // that GetPenConfig_WorkMode put there does not show through.
    const Json::Value& curve = ZJson::Member(e, "PCurve");
    if (!curve.isNull())
        ReadCurve(curve, cfg);
    else
        ReadCurve(Json::Value(), cfg);
    Json::Value& keys = e["Keys"];
    // True with no buttons: the entry exists, so GetDigitalPenCfg must not fill in defaults for a
    // pen whose buttons were all removed.
    if (!keys.isObject())
        return true;
    for (const std::string& name : keys.getMemberNames()) {
        sUIShortkeyInfo info;
        info.InitWithJson(keys[name]);
        cfg.PenKeys[ZStrCoding::Utf8ToQString(name)] = info;
    }
    return true;
}

bool IEKeySetting::SetDigitalPenKeysInfoEx(QString dev, int pen, QString app, sUIPenConfig& cfg)
{
    TreeGuard guard(TreeMutex());
    Json::Value* d = DevNode(dev);
    if (!d)
        return false;
    // Each level of the path is created when missing and replaced when it is not an object, since
    // JsonCpp cannot look up a name in a number, text or array.
    Json::Value& pens = (*d)["DPens"];
    if (!pens.isObject())
        pens = Json::Value(Json::objectValue);
    Json::Value& penNode = pens[PenMember(pen)];
    if (!penNode.isObject())
        penNode = Json::Value(Json::objectValue);
    Json::Value& e = penNode[EKApps::PenMember(PenAppName(dev, app))];
    if (!e.isObject())
        e = Json::Value(Json::objectValue);
    Json::Value curve(Json::objectValue);
    for (int i = 0; i < 6; ++i)
        curve[kCurve[i].key] = Json::Value(*CurveField(cfg, i));
    e["PCurve"] = curve;
    // Starts as null and turns into an object with the first button, so an empty PenKeys is stored
    // as "Keys": null, which GetDigitalPenKeysInfoEx tells apart from a missing entry.
    Json::Value keys;
    for (const auto& entry : cfg.PenKeys)
        keys[ZStrCoding::QStringToUTF8(entry.first)] = entry.second.ToJson();
    e["Keys"] = keys;
    return true;
}

bool IEKeySetting::GetPenDefualtCfgInfo(QString dev, std::map<QString, sUIShortkeyInfo>& keys)
{
    keys.clear();
    {
        // Held only for the presence check; GetAppCfg hands out a copy, so the records below are
        // read without the lock.
        TreeGuard guard(TreeMutex());
        if (!DevNode(dev))
            return false;
    }
    Json::Value map = ZJson::Member(GetAppCfg(dev, QString()), "PenKeys");
    if (!map.isObject())
        return true;
    // Only key0 to key49 are looked up and gaps are left out: a map with key0, key2 and key50
    // gives key0 and key2.
    for (int n = 0; n < 50; ++n) {
        const std::string name = "key" + std::to_string(n);
        if (ZJson::Member(map, name.c_str()).isNull())
            continue;
        sUIShortkeyInfo info;
        info.InitWithJson(map[name]);
        keys[QString::fromStdString(name)] = info;
    }
    return true;
}

// The curve lands in two places, the application's or device's node and the pen's entry. One save,
// asked for after both setters have let go of the tree, covers both changes.
void IEKeySetting::ModifyPenCfg(QString dev, int pen, QString app, sUIPenConfig& cfg)
{
    SetPenConfig_WorkMode(dev, app, cfg);
    SetDigitalPenKeysInfoEx(dev, pen, app, cfg);
    SaveChange();
}

bool IEKeySetting::GetDigitalPenCfg(QString dev, int pen, QString app, sUIPenConfig& cfg)
{
    // Runs first because the pen's own entry, when found, overrides the curve it reads; the
    // options stay those of the device.
    const bool r = GetPenConfig_WorkMode(dev, app, cfg);
    if (GetDigitalPenKeysInfoEx(dev, pen, app, cfg))
        return r;
    // Pen 0 takes its fallback buttons from the device node's "PenKeys" instead of a layout, which
    // is also why MakeDigitalPenCfg refuses it.
    if (pen == 0) {
        GetPenDefualtCfgInfo(dev, cfg.PenKeys);
        return true;
    }
    // No entry yet: the default buttons of the pen's layout, nothing written.
    sDevLayout layout;
    IDevLayout::GetPenMarkInfo(pen, layout);
    // The position decides the default: for three layout keys, key0 stays an untouched record,
    // key1 is the key combination "E" and key2 the mouse function. Positions from 4 on stay
    // untouched too.
    for (size_t i = 0; i < layout.HKeys.size(); ++i) {
        sUIShortkeyInfo info;
        if (i == 1) {
            info.EKFunc = sUIShortkeyInfo::Func_KeyComb;
            info.Keys.push_back(static_cast<int>(MAC::KBTable::GetKeyByName("E").m_Key));
        } else if (i == 2) {
            info.EKFunc = sUIShortkeyInfo::Func_Mouse;
            info.MouseKeyFun = 2;
        } else if (i == 3) {
            info.EKFunc = sUIShortkeyInfo::Func_VKeyboard;
        }
        cfg.PenKeys[QStringLiteral("key%1").arg(i)] = info;
    }
    // Set after the loop so that the eraser wins over a positional default: with index 2, key2
    // becomes the tool function instead of the mouse one. An index past the layout's keys adds a
    // record; -1 means no eraser key.
    const int eraser = IDevLayout::GetEraserKeyIndex(pen);
    if (eraser != -1) {
        sUIShortkeyInfo info;
        info.EKFunc = sUIShortkeyInfo::Func_Tool;
        info.ToolFun = 2;
        cfg.PenKeys[QStringLiteral("key%1").arg(eraser)] = info;
    }
    return true;
}

// One guard spans the check and the write, so no other thread can make the entry in between. Since
// the entry is known to be missing, GetDigitalPenCfg yields the layout's defaults, of which only
// the curve and buttons are stored.
bool IEKeySetting::MakeDigitalPenCfg(QString dev, int pen)
{
    TreeGuard guard(TreeMutex());
    sUIPenConfig cfg;
    if (pen == 0 || !DevNode(dev) || GetDigitalPenKeysInfoEx(dev, pen, QString(), cfg))
        return false;
    cfg = sUIPenConfig();
    GetDigitalPenCfg(dev, pen, QString(), cfg);
    return SetDigitalPenKeysInfoEx(dev, pen, QString(), cfg);
}

bool IEKeySetting::GetAreaConfig(QString dev, sUIAreaConfig& area)
{
    TreeGuard guard(TreeMutex());
    Json::Value* d = DevNode(dev);
    if (!d)
        return false;
    using namespace NumberRanges;
    area.ScreenNum = DriverMembers::DisplayOf(*d);
    area.RotateAngle = int32_t(Read(*d, kRotateAngle));
    // Left, top, right, bottom: the order must match kScreenArea, as the loop pairs the two by
    // index.
    float* const screen[] = {&area.ScreenMapAreaLeft, &area.ScreenMapAreaTop, &area.ScreenMapAreaRight,
                             &area.ScreenMapAreaBottom};
    for (int i = 0; i < 4; ++i)
        *screen[i] = float(Read(*d, kScreenArea[i]));
    TabletArea::Read(*d, area);
    return true;
}

// The mapping is stored per device, with no application variant. Floats are widened to double, so
// 0.1f is held as about 0.10000000149. An absent device returns before the save.
void IEKeySetting::ModifyConfig(QString dev, sUIAreaConfig& area)
{
    {
        TreeGuard guard(TreeMutex());
        Json::Value* d = DevNode(dev);
        if (!d)
            return;
        (*d)["ScreenNum"] = Json::Value(area.ScreenNum);
        (*d)["RotateAngle"] = Json::Value(area.RotateAngle);
        (*d)["AreaModel"] = Json::Value(area.AreaModel);
        (*d)["ScreenMapAreaLeft"] = Json::Value(static_cast<double>(area.ScreenMapAreaLeft));
        (*d)["ScreenMapAreaRight"] = Json::Value(static_cast<double>(area.ScreenMapAreaRight));
        (*d)["ScreenMapAreaTop"] = Json::Value(static_cast<double>(area.ScreenMapAreaTop));
        (*d)["ScreenMapAreaBottom"] = Json::Value(static_cast<double>(area.ScreenMapAreaBottom));
        (*d)["Left"] = Json::Value(static_cast<double>(area.Left));
        (*d)["Right"] = Json::Value(static_cast<double>(area.Right));
        (*d)["Top"] = Json::Value(static_cast<double>(area.Top));
        (*d)["Bottom"] = Json::Value(static_cast<double>(area.Bottom));
    }
    SaveChange();
}

bool IEKeySetting::ResetCalibrate(QString dev)
{
    {
        TreeGuard guard(TreeMutex());
        Json::Value* d = DevNode(dev);
        if (!d)
            return false;
        Json::Value& param = (*d)["CalibrateParam"];
        // JsonCpp's clear() accepts only null, arrays and objects, and it keeps the type: [5, 7]
        // becomes [], while a member that was missing stays null.
        if (param.isNull() || param.isArray() || param.isObject())
            param.clear();
        else
            param = Json::Value(Json::arrayValue);  // a scalar cannot be emptied in place
    }
    SaveChange();
    return true;
}

bool IEKeySetting::SaveCalibrate(QString dev, const std::vector<int64_t>& values)
{
    // An empty list means a reset; this comes before the guard because ResetCalibrate locks,
    // checks the device and saves by itself.
    if (values.empty())
        return ResetCalibrate(dev);
    {
        TreeGuard guard(TreeMutex());
        Json::Value* d = DevNode(dev);
        if (!d)
            return false;
        // The list is built anew and replaces the old member whole, so no value of a longer
        // earlier calibration is left behind. Order is kept, and the 64-bit cast loses nothing.
        Json::Value list(Json::arrayValue);
        for (int64_t v : values)
            list.append(Json::Value(static_cast<Json::Int64>(v)));
        (*d)["CalibrateParam"] = list;
    }
    SaveChange();
    return true;
}
