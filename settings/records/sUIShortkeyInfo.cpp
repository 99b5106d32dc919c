/*
 * Turns a key function record into JSON and back, and compares two records. ReadJson fills the
 * fields from a value it cannot change. InitWithJson runs ReadJson first and only then completes
 * the caller's JSON with null members, so the fields come from what was stored and not from what
 * is added. ToJson writes the same members ReadJson reads, with the texts as UTF-8.
 */
#include "settings/records/sUIShortkeyInfo.h"

#include "common/base/ZJsonRead.h"
#include "settings/records/NumberRanges.h"

namespace {

const char* const kNumberKeys[] = {
    "MouseKeyFun", "ModifyKeyForMouse", "ToolFun", "Multimedia", "ShowFunc", "PreciseV",
    "ScrollV", "KeyGroupNum", "VKeyBoardNum", "mekIndex", "CombKeyMask", "EKFunc",
};
const char* const kStringKeys[] = { "Text", "AppPath", "CustomName", "PluginAppPath", "PluginCmd" };

Json::Value Utf8(const QString& text)
{
    // The std::string takes its length along, so a text with a zero character inside is stored
    // whole; a plain char pointer would end at that character.
    return Json::Value(text.toUtf8().toStdString());
}

} // namespace

Json::Value sUIShortkeyInfo::ToJson() const
{
    Json::Value keys; // null when empty
    for (int code : Keys)
        keys.append(code);

    Json::Value json(Json::objectValue);
    // Kept unsigned because Func_MuxStep is the top bit: 0x80000000 is written as 2147483648,
    // where a signed 32-bit number would come out negative.
    json["EKFunc"] = Json::UInt(EKFunc);
    json["MouseKeyFun"] = MouseKeyFun;
    json["ModifyKeyForMouse"] = int(ModifyKeyForMouse);
    json["ToolFun"] = ToolFun;
    json["Multimedia"] = Multimedia;
    json["ShowFunc"] = ShowFunc;
    json["CombKeyMask"] = int(CombKeyMask);
    json["Keys"] = keys;
    json["mekIndex"] = mekIndex;
    json["KeyGroupNum"] = KeyGroupNum;
    json["VKeyBoardNum"] = VKeyBoardNum;
    json["PreciseV"] = PreciseV;
    json["ScrollV"] = ScrollV;
    json["Text"] = Utf8(Text);
    json["AppPath"] = Utf8(AppPath);
    json["CustomName"] = Utf8(CustomName);
    json["PluginAppPath"] = Utf8(PluginAppPath);
    json["PluginCmd"] = Utf8(PluginCmd);
    return json;
}

void sUIShortkeyInfo::ReadJson(const Json::Value& json)
{
    // The loop below only appends, so without this a second read into the same record would put
    // the new codes behind the old ones.
    Keys.clear();
    AppPath.clear();
    CustomName.clear();

    using namespace NumberRanges;
    EKFunc = static_cast<uint32_t>(Read(json, kEKFunc));
    mekIndex = ZJson::Int(json, "mekIndex");
    CombKeyMask = static_cast<uint16_t>(Read(json, kCombKeyMask));

    const Json::Value& keys = ZJson::Member(json, "Keys");
    // ToJson writes an empty list as null, which is no array, so Keys then stays empty as cleared
    // above. A code that Of rejects is replaced by kKeyCode.absent instead of being left out, so
    // the list keeps its stored length and the positions of the other codes.
    if (keys.isArray())
        for (const Json::Value& k : keys)
            Keys.push_back(static_cast<int>(Of(k, kKeyCode).value_or(kKeyCode.absent)));

    MouseKeyFun = ZJson::Int(json, "MouseKeyFun");
    ModifyKeyForMouse = static_cast<uint16_t>(Read(json, kModifyKeyForMouse));
    ToolFun = ZJson::Int(json, "ToolFun");
    Multimedia = ZJson::Int(json, "Multimedia");
    // Assigned even when the member is absent, so the initial value 2 of a new record does not
    // outlast a read.
    ShowFunc = ZJson::Int(json, "ShowFunc");
    KeyGroupNum = ZJson::Int(json, "KeyGroupNum");
    VKeyBoardNum = ZJson::Int(json, "VKeyBoardNum");
    PreciseV = ZJson::Int(json, "PreciseV");
    ScrollV = ZJson::Int(json, "ScrollV");

    Text = ZJson::String(json, "Text");
    AppPath = ZJson::String(json, "AppPath");
    CustomName = ZJson::String(json, "CustomName");
    PluginAppPath = ZJson::String(json, "PluginAppPath");
    PluginCmd = ZJson::String(json, "PluginCmd");
}

bool sUIShortkeyInfo::InitWithJson(Json::Value& json)
{
    ReadJson(json);

    // Readers of the store expect every member present afterwards.
    if (json.isNull() || json.isObject()) {
        // Only null and objects get here, because jsoncpp does not allow access by member name on
        // other types. A null value becomes an object when its first member is set.
        for (const char* key : kNumberKeys)
            if (!json.isMember(key))
                json[key] = Json::Value();
        for (const char* key : kStringKeys)
            if (!json.isMember(key))
                json[key] = Json::Value();
    }
    return true;
}

bool sUIShortkeyInfo::operator==(const sUIShortkeyInfo& o) const
{
    if (EKFunc != o.EKFunc || MouseKeyFun != o.MouseKeyFun || ModifyKeyForMouse != o.ModifyKeyForMouse
        || ToolFun != o.ToolFun || Multimedia != o.Multimedia || ShowFunc != o.ShowFunc
        || PreciseV != o.PreciseV || ScrollV != o.ScrollV || KeyGroupNum != o.KeyGroupNum
        || VKeyBoardNum != o.VKeyBoardNum || mekIndex != o.mekIndex || CombKeyMask != o.CombKeyMask)
        return false;
    if (EKFunc == Func_KeyComb) {
        // The codes count only when EKFunc is exactly Func_KeyComb; codes left in a record of
        // another kind do not make it differ. The sizes are compared first, so when this record
        // has a first code the other has one too and front() is valid on both.
        if (Keys.size() != o.Keys.size())
            return false;
        // Two empty combinations are equal.
        if (!Keys.empty() && Keys.front() != o.Keys.front())
            return false;
    }
    return AppPath == o.AppPath && CustomName == o.CustomName && PluginAppPath == o.PluginAppPath
        && PluginCmd == o.PluginCmd;
}
