/*
 * Converts a function group to and from JSON and gives the text of its class in force. The classes
 * keep their values side by side, and CurMuxFuncClass only selects the one that the text methods
 * use. Both readers check the required members first and then share ReadClasses; InitWithJson goes
 * on to read the application name and rebuild the quick-function sets, which the configuration
 * tool's form leaves alone.
 */
#include "settings/records/sMuxFunc_Pellan.h"

#include "common/base/ZJsonRead.h"

namespace {

// "vectsAppFuncClass" is not required here: a group without it is still read, and AppFuncList
// supplies the sets.
const char* const kClassKeys[] = { "CurMuxFuncClass", "Default", "Custom", "Mouse", "Multimedia" };

bool HasAll(const Json::Value& json, bool withAppName)
{
    if (!json.isObject())
        return false;
    for (const char* key : kClassKeys)
        if (!json.isMember(key))
            return false;
    return !withAppName || json.isMember("AppName");
}

} // namespace

const char* const sMuxFunc_Pellan::kQuickFuncApps[5] = {
    "Photoshop", "Lightroom", "Premiere Pro", "Clip Studio Paint", "TVPaint Animation",
};

sMuxFunc_Pellan::sMuxFunc_Pellan()
{
    for (const char* app : kQuickFuncApps)
        vectsAppFuncClass.emplace_back(QString::fromUtf8(app));
}

// The result may refer into `group`, so it must not be kept longer than that object.
const Json::Value& sMuxFunc_Pellan::AppFuncList(const Json::Value& group)
{
    const Json::Value& list = ZJson::Member(group, "vectsAppFuncClass");
    if (list.isArray())
        return list;
    // Built on first use from a default group and then kept, so the returned reference stays
    // valid.
    static const Json::Value kNewGroup = [] {
        Json::Value sets(Json::arrayValue);
        for (const sMuxFuncClass_AppQuickFuncs& set : sMuxFunc_Pellan().vectsAppFuncClass)
            sets.append(set.ToJson());
        return sets;
    }();
    return kNewGroup;
}

Json::Value sMuxFunc_Pellan::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["CurMuxFuncClass"] = CurMuxFuncClass;
    json["AppName"] = AppName.toUtf8().toStdString();
    json["Default"] = Default.ToJson();
    json["Custom"] = Custom.ToJson();
    json["Mouse"] = Mouse.ToJson();
    json["Multimedia"] = Multimedia.ToJson();
    // Always written, an empty list too: the driver refuses a group without it.
    Json::Value list(Json::arrayValue);
    for (const sMuxFuncClass_AppQuickFuncs& set : vectsAppFuncClass)
        list.append(set.ToJson());
    json["vectsAppFuncClass"] = list;
    return json;
}

bool sMuxFunc_Pellan::ReadClasses(const Json::Value& json)
{
    CurMuxFuncClass = ZJson::Int(json, "CurMuxFuncClass");
    // A class that refuses its object keeps its values.
    Default.InitWithJson(json["Default"]);
    Custom.InitWithJson(json["Custom"]);
    Mouse.InitWithJson(json["Mouse"]);
    Multimedia.InitWithJson(json["Multimedia"]);
    // True even if a class refused its object; a group fails only on missing members.
    return true;
}

bool sMuxFunc_Pellan::InitWithJson(const Json::Value& json)
{
    if (!HasAll(json, true))
        return false;
    ReadClasses(json);
    AppName = ZJson::String(json, "AppName");
    // The constructor has already filled the list. Without this, stored sets would land behind the
    // built-in ones and FindAppQuickFuncs would keep finding the built-in set.
    vectsAppFuncClass.clear();
    for (const Json::Value& item : AppFuncList(json)) {
        sMuxFuncClass_AppQuickFuncs set;
        if (set.InitWithJson(item))
            vectsAppFuncClass.push_back(set);
    }
    return true;
}

bool sMuxFunc_Pellan::InitWithJsonFromCfgTool(const Json::Value& json)
{
    if (!HasAll(json, false))
        return false;
    return ReadClasses(json);
}

// The pointer leads into vectsAppFuncClass, so adding sets or reading the group again can
// invalidate it.
sMuxFuncClass_AppQuickFuncs* sMuxFunc_Pellan::FindAppQuickFuncs(QString appName)
{
    appName = appName.trimmed();
    for (sMuxFuncClass_AppQuickFuncs& set : vectsAppFuncClass)
        if (set.AppName.trimmed().compare(appName, Qt::CaseInsensitive) == 0)
            return &set;
    return nullptr;
}

QString sMuxFunc_Pellan::GetText(bool bare)
{
    switch (CurMuxFuncClass) {
    case Class_Default:
        return Default.GetText();
    case Class_Custom:
        return Custom.GetText_LR();
    case Class_Mouse:
        return Mouse.GetText();
    case Class_Multimedia:
        return Multimedia.GetText();
    case Class_AppQuickFuncs:
        // An AppName without a set ends in the same text as class 0 or an unknown class.
        if (sMuxFuncClass_AppQuickFuncs* set = FindAppQuickFuncs(AppName))
            return set->GetText(bare);
        break;
    default:
        break;
    }
    return QStringLiteral("无功能");
}

QString sMuxFunc_Pellan::GetFuncClassName() const
{
    switch (CurMuxFuncClass) {
    case Class_Default:
        return QStringLiteral("默认");
    case Class_Custom:
        return QStringLiteral("自定义");
    case Class_Mouse:
        return QStringLiteral("鼠标按键");
    case Class_Multimedia:
        return QStringLiteral("多媒体");
    case Class_AppQuickFuncs:
        return AppName;
    default:
        return QString();
    }
}
