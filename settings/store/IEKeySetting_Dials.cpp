// Device options and dial records of the selected key group of a device or
// application.
#include "settings/store/IEKeySetting.h"

#include "common/base/ZJsonRead.h"
#include "settings/records/NumberRanges.h"
#include "settings/records/OptionBits.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/EKTree.h"

namespace {

// "MKey3" -> 3; 0 when what is left is no number.
int DialNumber(const std::string& name)
{
    return QString::fromUtf8(name.c_str()).remove(QStringLiteral("MKey")).toInt();
}

// The dial records of a dial map, those of the configuration tool's form
// converted; true when one was.
bool ReadDials(const Json::Value& map, std::map<QString, sUIMKeyInfo>& dials)
{
    // The caller hands in an empty map, as entries already there are not cleared. A map that is no
    // object gives no dials and counts as not converted.
    bool converted = false;
    if (!map.isObject())
        return converted;
    for (const std::string& name : map.getMemberNames()) { // ascending
        const Json::Value& member = map[name];
        if (!member.isObject())
            continue;
        sUIMKeyInfo dial;
        if (dial.InitWithJson(member)) {
            dials[QString::fromUtf8(name.c_str())] = dial;
            continue;
        }
        // A fresh record, so nothing the failed InitWithJson may have set gets into the converted
        // dial. A member that fits neither form is left out.
        sUIMKeyInfo fromTool;
        if (fromTool.InitWithJsonFromCfgTool(member)) {
            // The number comes from the member's name, whatever the conversion set: "MKey2" gives
            // 2.
            fromTool.Number = DialNumber(name);
            dials[QString::fromUtf8(name.c_str())] = fromTool;
            converted = true;
        }
    }
    return converted;
}

// A dial map in the store's form.
Json::Value DialsJs(const std::map<QString, sUIMKeyInfo>& dials)
{
    // Stays null when there are no dials, so an absent map and an empty set of dials compare equal
    // in ModifyMKeysSetting.
    Json::Value v;
    for (const auto& entry : dials)
        v[EKTree::Utf8(entry.first)] = entry.second.ToJson();
    return v;
}

} // namespace

bool IEKeySetting::GetTabletConfig(QString dev, QString app, sUITabletConfig& config, int group)
{
    TreeGuard guard(TreeMutex());
    Json::Value* node = DevNode(dev);
    if (!node)
        return false;
    // The options, brightness and dormant time belong to the device and are the same for every
    // application; only the keys and dials below depend on `app` and `group`.
    config.TabFuncOpts = OptionBits::Tablet(*node, config.TabFuncOpts);
    config.Brightness = int32_t(NumberRanges::Read(*node, NumberRanges::kBrightness));
    config.DormantTime = int32_t(NumberRanges::Read(*node, NumberRanges::kDormantTime));

    GetEKeysSetting(dev, app, EKeyType_HKey, config.HKeys, group);
    GetEKeysSetting(dev, app, EKeyType_SKey, config.SKeys, group);
    // This read can change the tree: dials in the configuration tool's form are stored converted
    // and a save is asked for.
    GetMKeysSetting(dev, app, config.MKeys, group);
    return true;
}

void IEKeySetting::ModifyConfig(QString dev, QString app, sUITabletConfig& config, int group)
{
    // Held across all the parts, so another thread that takes the guard sees the configuration
    // either before or after the change. The calls below do not save by themselves; the one
    // SaveChange at the end covers them.
    TreeGuard guard(TreeMutex());
    Json::Value* node = DevNode(dev);
    if (!node)
        return;
    (*node)["TabFuncOpts"] = Json::UInt(config.TabFuncOpts);
    (*node)["Brightness"] = Json::Int(config.Brightness);
    (*node)["DormantTime"] = Json::Int(config.DormantTime);
    ModifyEKeysSetting(dev, app, EKeyType_HKey, config.HKeys, group);
    ModifyEKeysSetting(dev, app, EKeyType_SKey, config.SKeys, group);
    ModifyMKeysSetting(dev, app, config.MKeys, group);
    SaveChange();
}

bool IEKeySetting::GetMKeysSetting(QString dev, QString app, std::map<QString, sUIMKeyInfo>& dials, int group)
{
    dials.clear();
    TreeGuard guard(TreeMutex());
    if (!DevNode(dev))
        return false;
    const bool converted = ReadDials(ZJson::Member(GetAppCfg(dev, app, group), "MKeys"), dials);
    // Written back at once, so the next read finds the store's form and has nothing to convert.
    if (converted) {
        ModifyMKeysSetting(dev, app, dials, group);
        SaveChange();
    }
    return true;
}

// Leaves the save to the caller. True means the dials are in force, also when nothing had to be
// written.
bool IEKeySetting::ModifyMKeysSetting(QString dev, QString app, std::map<QString, sUIMKeyInfo>& dials, int group)
{
    TreeGuard guard(TreeMutex());
    if (!GetAppCfgEx(dev, app))
        return false;
    // Both sides of the comparison below go through DialsJs, so they differ only where the dials
    // do.
    const Json::Value v = DialsJs(dials);
    // The same dials again leave a group not made as it reads (dials still
    // in the configuration tool's form are stored converted).
    if (!IsKeyGroupMade(dev, app, group)) {
        std::map<QString, sUIMKeyInfo> now;
        if (!ReadDials(ZJson::Member(GetAppCfg(dev, app, group), "MKeys"), now) && DialsJs(now) == v)
            return true;
    }
    MakeKeyGroup(dev, app, group);
    // Looked up after MakeKeyGroup, so no pointer from before that change is used.
    Json::Value* node = GetAppCfgEx(dev, app);
    if (!node)
        return false;
    // The whole map is replaced: a dial missing from `dials` is gone from the group afterwards.
    Json::Value* target = EKTree::Path(node, { "KeyGroup", GetKeyCfgGroupNum_Str(dev, group), "MKeys" });
    if (!target)
        return false;
    *target = v;
    return true;
}
