// Configuration of one pen: options, pressure curve, mouse speed, sensitivity
// and the functions of its buttons.
#pragma once

#include "settings/records/sUIShortkeyInfo.h"

#include <QString>
#include <cstdint>
#include <map>

struct sUIPenConfig {
    enum emPenFuncOpt : int {
        PenOpt_Tilt = 0,      // 0x1
        PenOpt_Pressure = 1,  // 0x2
        PenOpt_WinInk = 2,    // 0x4
        PenOpt_MouseMode = 3, // 0x8
        PenOpt_GameMode = 4,  // 0x10
        PenOpt_TipKey = 5,    // 0x20, the pen-key-0 option
    };
    // The option's bit; 0 for an unknown option.
    static uint32_t OptBit(emPenFuncOpt opt);

    uint32_t PenFuncOpt = 0x3;
    int32_t Ctr0X = 0;
    int32_t Ctr0Y = 0;
    int32_t Ctr1X = 0;
    int32_t Ctr1Y = 0;
    int32_t Ctr2X = 0;
    int32_t Ctr2Y = 0;
    float MouseSpeed = 0.5f;
    int32_t MaxPressSensitivity = 1;
    std::map<QString, sUIShortkeyInfo> PenKeys; // "key0", "key1" ...
    int32_t Reserved = 0;                       // carried by copies only

    bool IsEnable(emPenFuncOpt opt) const;
    void Enable(emPenFuncOpt opt, bool on);

    // Every "HKey" in the name becomes "key"; other names are used as given.
    bool GetShortkeyInfo(QString keyName, sUIShortkeyInfo& out) const;
    void SetShortkeyInfo(QString keyName, const sUIShortkeyInfo& info);
};
