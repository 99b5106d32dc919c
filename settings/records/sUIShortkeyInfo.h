// The function assigned to one express key, strip key, pen button or
// virtual-keyboard key, with its JSON form and display texts.
#pragma once

#include <QString>
#include <json/json.h>
#include <cstdint>
#include <vector>

// Modifier text of a key-function mask: "Control+", "Shift+", "Option+", "Command+".
QString ModifyKeyToText(unsigned short mask);

// Key-combination text shared by key functions and dial key codes.
QString CombKeyText(unsigned short mask, const std::vector<int>& keys, bool shiftSymbol);

// Media action of a media key: `Multimedia` of a function, and "FuncType"
// of a device's multimedia key. Other values are no action.
enum emMultimedia : int32_t {
    Multimedia_Mute = 0,
    Multimedia_VolumeUp = 1,
    Multimedia_VolumeDown = 2,
    Multimedia_PrevTrack = 3,
    Multimedia_PlayPause = 4,
    Multimedia_NextTrack = 5,
};

struct sUIShortkeyInfo {
    // Function kind bits of EKFunc.
    enum : uint32_t {
        Func_None = 0,
        Func_KeyComb = 0x1,
        Func_Mouse = 0x2,
        Func_Tool = 0x4,
        Func_RunApp = 0x8,
        Func_Multimedia = 0x10,
        Func_ShowWnd = 0x20,
        Func_Plugin = 0x40,
        Func_Precise = 0x80,
        Func_Scroll = 0x100,
        Func_FixedPressure = 0x200,
        Func_Text = 0x400,
        Func_NextKeyGroup = 0x10000,
        Func_PrevKeyGroup = 0x20000,
        Func_VKeyboard = 0x10000000,
        Func_KeyGroup = 0x20000000,
        Func_Reserved = 0x40000000,
        Func_MuxStep = 0x80000000u,
    };

    uint32_t EKFunc = 0;
    int32_t MouseKeyFun = 0;
    uint16_t ModifyKeyForMouse = 0;
    int32_t ToolFun = 0;
    int32_t Multimedia = 0;
    int32_t ShowFunc = 2;
    int32_t PreciseV = 0;
    int32_t ScrollV = 0;
    int32_t KeyGroupNum = 0;
    int32_t VKeyBoardNum = 0;
    int32_t mekIndex = 0;
    uint16_t CombKeyMask = 0;
    std::vector<int> Keys;
    QString Text;
    QString AppPath;
    QString CustomName;
    QString PluginAppPath;
    QString PluginCmd;
    QString Extra; // carried along by copies; never written, read or compared

    Json::Value ToJson() const;
    // Fills the record; adds every absent member but "Keys" to `json` as null.
    // Wrong-typed members read as absent. Always true.
    bool InitWithJson(Json::Value& json);
    // The same without adding anything to `json`: the reader both programs
    // share. "Keys" are kept as stored; only the key table's codes are keys.
    void ReadJson(const Json::Value& json);

    bool operator==(const sUIShortkeyInfo& o) const;
    bool operator!=(const sUIShortkeyInfo& o) const { return !(*this == o); }

    QString GetCombKeyText(bool shiftSymbol) const;
    // Trims CustomName in place.
    QString GetFuncText(QString devType, bool shiftSymbol);
    QString GetFuncDescribe();
};
