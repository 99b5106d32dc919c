// Express-key, touch-strip-key and pen-key maps of the selected key group of
// a device or application; device nodes; the dial group in force.
#include "settings/store/IEKeySetting.h"

#include "settings/store/DriverMembers.h"
#include "settings/store/EKTree.h"

namespace {

constexpr int kKeyCount = 50; // key0 .. key49

const char* KeyMapName(EKeyType type)
{
    switch (type) {
    case EKeyType_HKey:
        return "HKeys";
    case EKeyType_SKey:
        return "SKeys";
    case EKeyType_PenKey:
        return "PenKeys";
    }
    return nullptr;
}

} // namespace

void IEKeySetting::AddNewTabletConfig(QString dev, Json::Value& node)
{
    TreeGuard guard(TreeMutex());
    Json::Value* slot = EKTree::At(&Root(), EKTree::Utf8(dev));
    if (!slot)
        return; // a root that is no object holds no devices
    *slot = node;
    SaveChange();
}

bool IEKeySetting::GetEKeysSetting(QString dev, QString app, EKeyType type,
                                   std::map<QString, sUIShortkeyInfo>& keys, int group)
{
    keys.clear();
    TreeGuard guard(TreeMutex());
    const char* map = KeyMapName(type);
    if (!DevNode(dev) || !map)
        return false;
    Json::Value cfg = GetAppCfg(dev, app, group);
    return ParseEKeysJS(cfg[map], keys);
}

void IEKeySetting::ModifyEKeysSetting(QString dev, QString app, EKeyType type,
                                      std::map<QString, sUIShortkeyInfo>& keys, int group)
{
    TreeGuard guard(TreeMutex());
    const char* map = KeyMapName(type);
    if (!map)
        return;
    if (type != EKeyType_PenKey && !IsKeyGroupMade(dev, app, group)) {
        // The same keys again (a brightness stored with the whole
        // configuration) leave a group not made as it reads.
        std::map<QString, sUIShortkeyInfo> now;
        if (GetEKeysSetting(dev, app, type, now, group) && GetEKeysJS(now) == GetEKeysJS(keys))
            return;
    }
    MakeKeyGroup(dev, app, group);
    Json::Value* node = GetAppCfgEx(dev, app);
    if (!node)
        return;
    Json::Value* target = type == EKeyType_PenKey
        ? EKTree::At(node, map) // pen keys have no groups
        : EKTree::Path(node, { "KeyGroup", GetKeyCfgGroupNum_Str(dev, group), map });
    if (target)
        *target = GetEKeysJS(keys);
}

bool IEKeySetting::ParseEKeysJS(Json::Value& map, std::map<QString, sUIShortkeyInfo>& keys)
{
    if (!map.isObject())
        return true;
    for (int n = 0; n < kKeyCount; ++n) {
        const std::string name = "key" + std::to_string(n);
        if (!map.isMember(name))
            continue;
        Json::Value member = map[name];
        sUIShortkeyInfo info;
        info.InitWithJson(member);
        keys[QString::fromStdString(name)] = info;
    }
    return true;
}

Json::Value IEKeySetting::GetEKeysJS(std::map<QString, sUIShortkeyInfo>& keys)
{
    Json::Value result;
    for (const auto& entry : keys)
        result[EKTree::Utf8(entry.first)] = entry.second.ToJson();
    return result;
}

void IEKeySetting::SetMKeyMuxFuncIndex(QString dev, QString app, int dial, int group)
{
    TreeGuard guard(TreeMutex());
    // Into the selected group, made first when it is not in the file: never
    // into the flat map that the other groups not made read.
    if (Json::Value* owner = GetAppCfgEx(dev, app))
        DriverMembers::SetDialGroup(*owner, GetKeyCfgGroupNum_Str(dev), DriverMembers::DialName(dial), group);
}
