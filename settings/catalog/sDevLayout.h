// Where the keys of one device or pen lie in its picture.
#pragma once

#include "common/base/ZQXTypes.h"

#include <QString>
#include <cstdint>
#include <vector>

struct sDevKey {
    QString KeyName;   // "HKey", "MKey" or "SKey" + index
    ZQX::RECT Pos;
    QString Name;      // display name
    uint8_t KeyCode0 = 0;
    uint8_t KeyCode1 = 0;
    int32_t FuncType = 0;
    int32_t KeyNum = 0;  // number of the key in its list; -1 for strip keys
};

struct sDevLayout {
    int32_t width = 0;
    int32_t height = 0;
    ZQX::RECT WorkArea;
    QString DevName;
    QString DevPicPath;
    std::vector<sDevKey> HKeys;
    std::vector<sDevKey> SKeys;
    std::vector<sDevKey> MKeys;

    static QString HKeyName(int i);
    static QString MKeyName(int i);
    static QString SKeyName(int i);
    // First key whose trimmed name equals the trimmed `name` (case-sensitive).
    static bool FindKeyInfo(const std::vector<sDevKey>& keys, QString name, sDevKey& key);
    // Hard keys, then strip keys, then dials.
    bool GetKeyInfo(QString name, sDevKey& key) const;
};
