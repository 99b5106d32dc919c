// One function group of a dial-like control: an instance of every dial
// function class and the number of the class in force.
#pragma once

#include "settings/records/MuxFuncClass.h"

#include <QString>
#include <json/json.h>
#include <cstdint>
#include <vector>

struct sMuxFunc_Pellan {
    // Class numbers of CurMuxFuncClass.
    enum : int32_t { Class_None = 0, Class_Default = 1, Class_Custom = 2, Class_Mouse = 3,
                     Class_Multimedia = 4, Class_AppQuickFuncs = 5 };

    // Builds the quick-function sets of the known applications.
    sMuxFunc_Pellan();

    int32_t CurMuxFuncClass = Class_None;
    QString AppName; // application whose quick functions class 5 uses
    sMuxFuncClass_Default Default;
    sMuxFuncClass_Custom Custom;
    sMuxFuncClass_Mouse Mouse;
    sMuxFuncClass_Multimedia Multimedia;
    std::vector<sMuxFuncClass_AppQuickFuncs> vectsAppFuncClass;

    // Applications that get a quick-function set in a new group, in order.
    static const char* const kQuickFuncApps[5];
    // The quick-function sets of a group's object as both programs read
    // them: its "vectsAppFuncClass", or, where it is missing or no list (a
    // group of an earlier version's file), the sets a new group has.
    static const Json::Value& AppFuncList(const Json::Value& group);

    Json::Value ToJson() const;
    // False, nothing changed, when a required member is missing.
    bool InitWithJson(const Json::Value& json);
    // The configuration tool's group form: no "AppName", no quick-function list.
    bool InitWithJsonFromCfgTool(const Json::Value& json);

    // The first set whose trimmed name equals the trimmed `appName`, ignoring case.
    sMuxFuncClass_AppQuickFuncs* FindAppQuickFuncs(QString appName);

    // Text of the class in force; `bare` asks for the quick function's name alone.
    QString GetText(bool bare);
    QString GetFuncClassName() const;

private:
    bool ReadClasses(const Json::Value& json);
};
