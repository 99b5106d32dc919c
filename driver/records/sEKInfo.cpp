/*
 * Converts a key's function record from and to JSON and compares two records. The reader, the
 * writer and the comparison cover the same fields under the same names, so a new field has to go
 * into all three. If the comparison lacked it, two records that differ only there would count as
 * equal.
 */
#include "driver/records/sEKInfo.h"

#include "common/base/ZJsonRead.h"
#include "common/text/ZStrCoding.h"

bool sEKInfo::InitWithJson(const Json::Value& json)
{
    // The loop below appends, so a record that is read again must lose its old keys first.
    Keys.clear();
    AppPath.clear();
    // Read as 64 bits because an unsigned 32-bit value can exceed the range of int, such as
    // 4294967295. The cast keeps the low bits: 4294967297 becomes 1.
    EKFunc = uint32_t(ZJson::Int64(json, "EKFunc"));
    ModifyKeyForMouse = uint16_t(ZJson::Int64(json, "ModifyKeyForMouse"));
    MouseKeyFun = ZJson::Int(json, "MouseKeyFun");
    ToolFun = ZJson::Int(json, "ToolFun");
    Multimedia = ZJson::Int(json, "Multimedia");
    ShowFunc = ZJson::Int(json, "ShowFunc");
    PreciseV = ZJson::Int(json, "PreciseV");
    ScrollV = ZJson::Int(json, "ScrollV");
    KeyGroupNum = ZJson::Int(json, "KeyGroupNum");
    VKeyBoardNum = ZJson::Int(json, "VKeyBoardNum");
    mekIndex = ZJson::Int(json, "mekIndex");
    CombKeyMask = uint16_t(ZJson::Int64(json, "CombKeyMask"));
    const Json::Value& keys = ZJson::Member(json, "Keys");
    if (keys.isArray()) {
        // Each key is cut to one byte, so 321 is stored as 65.
        for (const Json::Value& key : keys)
            Keys.push_back(uint8_t(ZJson::ToInt64(key)));
    }
    AppPath = ZJson::String(json, "AppPath", QStringLiteral(""));
    PluginAppPath = ZJson::String(json, "PluginAppPath", QStringLiteral(""));
    PluginCmd = ZJson::String(json, "PluginCmd", QStringLiteral(""));
    // No input is refused, so a caller that needs an object has to check for it beforehand.
    return true;
}

Json::Value sEKInfo::ToJson() const
{
    Json::Value v(Json::objectValue);
    v["EKFunc"] = Json::UInt(EKFunc);
    v["ModifyKeyForMouse"] = Json::UInt(ModifyKeyForMouse);
    v["MouseKeyFun"] = MouseKeyFun;
    v["ToolFun"] = ToolFun;
    v["Multimedia"] = Multimedia;
    v["ShowFunc"] = ShowFunc;
    v["PreciseV"] = PreciseV;
    v["ScrollV"] = ScrollV;
    v["KeyGroupNum"] = KeyGroupNum;
    v["VKeyBoardNum"] = VKeyBoardNum;
    v["mekIndex"] = mekIndex;
    v["CombKeyMask"] = Json::UInt(CombKeyMask);
    Json::Value keys(Json::arrayValue);
    for (uint8_t k : Keys)
        keys.append(Json::UInt(k));
    v["Keys"] = keys;
    v["AppPath"] = ZStrCoding::QStringToUTF8(AppPath);
    v["PluginAppPath"] = ZStrCoding::QStringToUTF8(PluginAppPath);
    v["PluginCmd"] = ZStrCoding::QStringToUTF8(PluginCmd);
    return v;
}

bool sEKInfo::operator==(const sEKInfo& o) const
{
    // The order of the keys counts: 17, 67 is not equal to 67, 17.
    return EKFunc == o.EKFunc && ModifyKeyForMouse == o.ModifyKeyForMouse && MouseKeyFun == o.MouseKeyFun
        && ToolFun == o.ToolFun && Multimedia == o.Multimedia && ShowFunc == o.ShowFunc && PreciseV == o.PreciseV
        && ScrollV == o.ScrollV && KeyGroupNum == o.KeyGroupNum && VKeyBoardNum == o.VKeyBoardNum
        && mekIndex == o.mekIndex && CombKeyMask == o.CombKeyMask && Keys == o.Keys && AppPath == o.AppPath
        && PluginAppPath == o.PluginAppPath && PluginCmd == o.PluginCmd;
}
