// The driver's record of one key function, read from the settings store or
// from mail 32; every member has the JSON key of its name.
#pragma once

#include <QString>
#include <cstdint>
#include <json/json.h>
#include <vector>

// Action passed with a key function.
enum emKeyOpt { KeyOpt_Click = 0, KeyOpt_Down = 1, KeyOpt_Up = 2 };

// Where a tablet keeps the function it holds down: express keys, pen keys,
// key-pad combinations.
enum emKeySlot { Slot_HKey = 0, Slot_PenKey = 1, Slot_CombKey = 2 };

struct sEKInfo {
    uint32_t EKFunc = 0;              // kind bits; 0: no function
    uint16_t ModifyKeyForMouse = 0;
    int MouseKeyFun = 0;
    int ToolFun = 0;
    int Multimedia = 0;
    int ShowFunc = 0;
    int PreciseV = 0;
    int ScrollV = 0;
    int KeyGroupNum = 0;
    int VKeyBoardNum = 0;
    int mekIndex = 0;
    uint16_t CombKeyMask = 0;         // Control 1, Shift 2, Option 4, Command 8
    std::vector<uint8_t> Keys;        // key codes in order
    QString AppPath;
    QString PluginAppPath;
    QString PluginCmd;

    // Absent or wrong-typed members read as 0 or empty; always true.
    bool InitWithJson(const Json::Value& json);
    Json::Value ToJson() const;

    bool operator==(const sEKInfo& o) const;
    bool operator!=(const sEKInfo& o) const { return !(*this == o); }
};
