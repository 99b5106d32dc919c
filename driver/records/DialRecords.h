// The driver's readers of a dial's setting and its function groups. They
// differ from the library's (the quick functions come from the file, the
// mouse class may lack its mask), so they live in the driver's namespace;
// the default, custom and media classes are the library's.
#pragma once

#include "driver/records/sEKInfo.h"
#include "settings/records/MuxFuncClass.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <json/json.h>
#include <map>
#include <utility>
#include <vector>

namespace Drv {

struct sMuxFuncClass_Mouse {
    uint16_t ModifyKeyForMouse = 0;
    // False unless "MuxFuncClass" is 3; a missing mask reads as 0.
    bool InitWithJson(const Json::Value& json);
};

struct sMuxFuncClass_AppQuickFuncs {
    QString AppName;
    QStringList QuickFuncs;
    int CurFuncIndex = 0;
    // False (empty list) unless "MuxFuncClass" is 5 and "AppName",
    // "CurFuncIndex" and a "QuickFuncs" array are present.
    bool InitWithJson(const Json::Value& json);
};

struct sMuxFunc_Pellan {
    int CurMuxFuncClass = 0;
    QString AppName;
    ::sMuxFuncClass_Default Default;
    ::sMuxFuncClass_Custom Custom;
    sMuxFuncClass_Mouse Mouse;
    ::sMuxFuncClass_Multimedia Multimedia;
    std::vector<sMuxFuncClass_AppQuickFuncs> vectsAppFuncClass;

    // Needs the six members; the quick-function sets are those of
    // ::sMuxFunc_Pellan::AppFuncList.
    bool InitWithJson(const Json::Value& json);
    // First entry whose trimmed name equals the trimmed `appName`, any case.
    const sMuxFuncClass_AppQuickFuncs* FindAppQuickFuncs(const QString& appName) const;
};

struct sUIMKeyInfo {
    int Number = 0;
    int CurGroupIndex = 0;
    uint32_t MKeyType = 0;
    bool Reverse = false;
    int Sensibility = 0;
    std::map<QString, sMuxFunc_Pellan> mapMuxFunc;   // "FuncGroup_<n>"

    // Needs "Number", "CurGroupIndex", "MKeyType", "Reverse", "Sensibility";
    // groups that their reader refuses are left out.
    bool InitWithJson(const Json::Value& json);
    const sMuxFunc_Pellan* GetMuxFunc(int n) const;
};

// One dial of the selected key group as a report reads it: its record, its
// function group and the key functions of its groups.
struct sDialSettings {
    bool bRecord = false;              // the record reads whole
    sUIMKeyInfo record;                // its function group as below
    int group = 0;                     // "CurGroupIndex", as the driver last set it
    std::map<std::pair<int, int>, sEKInfo> keys;   // "group<g>" / "key<k>"

    const sEKInfo* Key(int g, int key) const
    {
        auto it = keys.find({g, key});
        return it == keys.end() ? nullptr : &it->second;
    }
};

} // namespace Drv
