// Configuration of one device for one application: options, brightness,
// sleep time and the functions of its express keys, strip keys and dials.
#pragma once

#include "settings/records/EKeyType.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUIShortkeyInfo.h"

#include <QString>
#include <cstdint>
#include <map>

struct sUITabletConfig {
    enum emTabFuncOpt : int {
        TabOpt_HKey = 0,        // 0x1   express keys
        TabOpt_SKey = 1,        // 0x2   touch-strip keys
        TabOpt_MKey = 2,        // 0x4   dial-like controls
        TabOpt_Multimedia = 3,  // 0x10  multimedia keys
        TabOpt_TouchHKey = 4,   // 0x20  touch on the express keys
        TabOpt_TouchScreen = 5, // 0x40
        TabOpt_HoverSwitch = 6, // 0x80
        TabOpt_KeyView = 7,     // 0x100 show the pressed key's function
    };
    // The option's bit (0x8 is never used); 0 for an unknown option.
    static uint32_t OptBit(emTabFuncOpt opt);

    uint32_t TabFuncOpts = 0;
    int32_t Brightness = 3;
    int32_t DormantTime = 0;
    std::map<QString, sUIShortkeyInfo> HKeys; // "key0", "key1" ...
    std::map<QString, sUIShortkeyInfo> SKeys; // "key0", "key1" ...
    std::map<QString, sUIMKeyInfo> MKeys;     // "MKey0", "MKey1" ...

    bool IsEnable(emTabFuncOpt opt) const;
    void Enable(emTabFuncOpt opt, bool on);

    void SetBrightness(int value);   // clamped into 1..5
    int GetBrightness();             // stores the clamped value back
    void SetDormantTime(int value) { DormantTime = value; }
    int GetDormantTime() const { return DormantTime; }

    // Copies options and key maps; the target keeps brightness and sleep time.
    void Clone(sUITabletConfig& target) const;

    bool GetShortkeyInfo(EKeyType type, int index, sUIShortkeyInfo& out) const;
    // Names "HKey<n>" and "SKey<n>" address HKeys and SKeys as "key<n>".
    bool GetShortkeyInfo(QString keyName, sUIShortkeyInfo& out) const;
    void SetShortkeyInfo(QString keyName, const sUIShortkeyInfo& info);

    bool GetMKeyInfo(const QString& keyName, sUIMKeyInfo& out) const;
    bool GetMKeyInfo(int index, sUIMKeyInfo& out) const;
    void SetMKeyInfo(const QString& keyName, const sUIMKeyInfo& info);

private:
    // The map a page's key name addresses, with the name rewritten; null for
    // other names.
    const std::map<QString, sUIShortkeyInfo>* MapOf(QString& keyName) const;
};
