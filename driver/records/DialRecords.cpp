/*
 * Reads a dial's setting from JSON, from the outside in: the dial's record reads its function
 * groups, and each group reads its classes and quick-function sets. Every reader first checks that
 * its required members are there and returns false if not. Lists and maps are emptied before that
 * check, while plain fields keep their former values on a refusal. The two lookups return pointers
 * into the record, which hold only until it is read again or destroyed.
 */
#include "driver/records/DialRecords.h"

#include "common/base/ZJsonRead.h"
#include "settings/records/NumberRanges.h"
#include "settings/records/sMuxFunc_Pellan.h"
#include "settings/store/DriverMembers.h"

namespace Drv {

namespace {

bool HasAll(const Json::Value& json, std::initializer_list<const char*> keys)
{
    // isMember may not be asked of an array, a number or a string, so those are turned away first.
    if (!json.isObject())
        return false;
    for (const char* key : keys)
        if (!json.isMember(key))
            return false;
    return true;
}

bool IsClass(const Json::Value& json, int cls)
{
    // The fallback -1 equals neither class asked for here, 3 or 5.
    return json.isObject() && json.isMember("MuxFuncClass") && ZJson::Int(json, "MuxFuncClass", -1) == cls;
}

} // namespace

bool sMuxFuncClass_Mouse::InitWithJson(const Json::Value& json)
{
    if (!IsClass(json, 3))
        return false;
    ModifyKeyForMouse = uint16_t(NumberRanges::Read(json, NumberRanges::kModifyKeyForMouse));
    return true;
}

bool sMuxFuncClass_AppQuickFuncs::InitWithJson(const Json::Value& json)
{
    QuickFuncs.clear();
    if (!IsClass(json, 5) || !HasAll(json, {"AppName", "CurFuncIndex", "QuickFuncs"})
        || !json["QuickFuncs"].isArray())
        return false;
    AppName = ZJson::String(json, "AppName", QStringLiteral(""));
    CurFuncIndex = ZJson::Int(json, "CurFuncIndex");
    for (const Json::Value& name : json["QuickFuncs"])
        QuickFuncs << ZJson::ToQString(name, QStringLiteral(""));
    return true;
}

bool sMuxFunc_Pellan::InitWithJson(const Json::Value& json)
{
    vectsAppFuncClass.clear();
    if (!HasAll(json, {"CurMuxFuncClass", "AppName", "Default", "Custom", "Mouse", "Multimedia"}))
        return false;
    CurMuxFuncClass = ZJson::Int(json, "CurMuxFuncClass");
    AppName = ZJson::String(json, "AppName", QStringLiteral(""));
    // The results of these four are not looked at: the group is accepted once its members are
    // present, even if a part refuses its content.
    Default.InitWithJson(json["Default"]);
    Custom.InitWithJson(json["Custom"]);
    Mouse.InitWithJson(json["Mouse"]);
    Multimedia.InitWithJson(json["Multimedia"]);
    // Missing in groups of earlier files: the sets a new group has.
    for (const Json::Value& item : ::sMuxFunc_Pellan::AppFuncList(json)) {
        sMuxFuncClass_AppQuickFuncs quick;
        // Refused sets are skipped, so positions here can differ from those in the file.
        if (quick.InitWithJson(item))
            vectsAppFuncClass.push_back(quick);
    }
    return true;
}

const sMuxFuncClass_AppQuickFuncs* sMuxFunc_Pellan::FindAppQuickFuncs(const QString& appName) const
{
    const QString wanted = appName.trimmed();
    for (const sMuxFuncClass_AppQuickFuncs& quick : vectsAppFuncClass)
        if (quick.AppName.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return &quick;
    return nullptr;
}

bool sUIMKeyInfo::InitWithJson(const Json::Value& json)
{
    mapMuxFunc.clear();
    if (!HasAll(json, {"Number", "CurGroupIndex", "MKeyType", "Reverse", "Sensibility"}))
        return false;
    Number = ZJson::Int(json, "Number");
    CurGroupIndex = DriverMembers::DialGroupOf(json);
    MKeyType = uint32_t(NumberRanges::Read(json, NumberRanges::kMKeyType));
    Reverse = ZJson::Bool(json, "Reverse");
    Sensibility = ZJson::Int(json, "Sensibility");
    // Not among the required members: without it the dial is still read, with no groups.
    const Json::Value& groups = ZJson::Member(json, "mapMuxFunc");
    if (groups.isObject()) {
        for (const std::string& name : groups.getMemberNames()) {
            sMuxFunc_Pellan group;
            if (group.InitWithJson(groups[name]))
                mapMuxFunc[QString::fromStdString(name)] = group;
        }
    }
    return true;
}

const sMuxFunc_Pellan* sUIMKeyInfo::GetMuxFunc(int n) const
{
    if (n < 0)
        return nullptr;
    // The keys are the file's own names, so 2 finds "FuncGroup_2" but not "FuncGroup_02".
    auto it = mapMuxFunc.find(QStringLiteral("FuncGroup_%1").arg(n));
    return it == mapMuxFunc.end() ? nullptr : &it->second;
}

} // namespace Drv
