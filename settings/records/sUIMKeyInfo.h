// Setting of one dial-like control (dial, touch ring, touch strip, scroller,
// touch pad): type, direction, sensitivity and its function groups.
#pragma once

#include "settings/records/sMuxFunc_Pellan.h"

#include <QString>
#include <json/json.h>
#include <cstdint>
#include <map>

struct sUIMKeyInfo {
    // Control types of MKeyType.
    enum : uint32_t { Type_TouchStrip = 1, Type_TouchRing = 2, Type_Dial = 4, Type_TouchPad = 32,
                      Type_Scroller = 64 };

    int32_t Number = 0;
    int32_t CurGroupIndex = 0;
    uint32_t MKeyType = Type_Dial;
    bool Reverse = false;
    int32_t Sensibility = 1;
    std::map<QString, sMuxFunc_Pellan> mapMuxFunc; // "FuncGroup_0", "FuncGroup_1" ...

    Json::Value ToJson() const;
    // Empties the groups; false when a member of the record is missing.
    // Groups that refuse their object are dropped.
    bool InitWithJson(const Json::Value& json);
    // The configuration tool's form: "MKeyType", "FuncGroupCount", "group0" ...
    bool InitWithJsonFromCfgTool(const Json::Value& json);

    static QString FuncGroupName(int i); // "FuncGroup_<i>"
    static QString MKeyName(int i);      // "MKey<i>"
    // Translated name of a direction or gesture; empty for unknown ones.
    static QString EKeyName(unsigned type, int index);

    sMuxFunc_Pellan* GetMuxFunc(int i);
    bool GetMuxFunc(int i, sMuxFunc_Pellan& out) const;
    // Group i, added as a new group when absent; null for a negative index.
    sMuxFunc_Pellan* CreateMuxFuncItem(int i);

    // Text of the group in force.
    QString GetText() const;
};
