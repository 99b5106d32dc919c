#include "driver/records/sEKInfo.h"

#include "common/base/ZJsonRead.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "common/text/ZStrCoding.h"

bool sEKInfo::InitWithJson(const Json::Value& json)
{
    sUIShortkeyInfo r;
    r.ReadJson(json);
    EKFunc = r.EKFunc;
    ModifyKeyForMouse = r.ModifyKeyForMouse;
    MouseKeyFun = r.MouseKeyFun;
    ToolFun = r.ToolFun;
    Multimedia = r.Multimedia;
    ShowFunc = r.ShowFunc;
    PreciseV = r.PreciseV;
    ScrollV = r.ScrollV;
    KeyGroupNum = r.KeyGroupNum;
    VKeyBoardNum = r.VKeyBoardNum;
    mekIndex = r.mekIndex;
    CombKeyMask = r.CombKeyMask;
    Keys = std::move(r.Keys);
    AppPath = std::move(r.AppPath);
    PluginAppPath = std::move(r.PluginAppPath);
    PluginCmd = std::move(r.PluginCmd);
    return true;
}

std::vector<uint8_t> sEKInfo::KeyCodes() const
{
    std::vector<uint8_t> codes;
    codes.reserve(Keys.size());
    for (int k : Keys) {
        if (k >= 0 && k <= 0xFF)
            codes.push_back(uint8_t(k));
    }
    return codes;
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
    for (int k : Keys)
        keys.append(k);
    v["Keys"] = keys;
    v["AppPath"] = ZStrCoding::QStringToUTF8(AppPath);
    v["PluginAppPath"] = ZStrCoding::QStringToUTF8(PluginAppPath);
    v["PluginCmd"] = ZStrCoding::QStringToUTF8(PluginCmd);
    return v;
}

bool sEKInfo::operator==(const sEKInfo& o) const
{
    return EKFunc == o.EKFunc && ModifyKeyForMouse == o.ModifyKeyForMouse && MouseKeyFun == o.MouseKeyFun
        && ToolFun == o.ToolFun && Multimedia == o.Multimedia && ShowFunc == o.ShowFunc && PreciseV == o.PreciseV
        && ScrollV == o.ScrollV && KeyGroupNum == o.KeyGroupNum && VKeyBoardNum == o.VKeyBoardNum
        && mekIndex == o.mekIndex && CombKeyMask == o.CombKeyMask && Keys == o.Keys && AppPath == o.AppPath
        && PluginAppPath == o.PluginAppPath && PluginCmd == o.PluginCmd;
}
