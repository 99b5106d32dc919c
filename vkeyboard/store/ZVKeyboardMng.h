// Process-wide store of every device's on-screen keyboards, keyed by the
// device configuration name. Main thread only.
#pragma once

#include "vkeyboard/store/ZVKeyboard.h"

#include <QString>
#include <json/json.h>
#include <map>

class ZVKeyboardMng {
public:
    // The device's list; an unknown device gets an empty list registered.
    static ZVKList* GetZVKList(const QString& dev);
    // Position <= 0 gives the first; null past the end or for an empty list.
    static ZVKeyboard* FindVKeyboardByIndex(const QString& dev, int position);
    static ZVKeyboard* FindVKeyboard(const QString& dev, const QString& guid);
    // Replaces the device's list by the keyboards of `list` (not an array: empty list).
    static void ResetDevVKeyboard(const QString& dev, const Json::Value& list);
    static void Release();

private:
    static std::map<QString, ZVKList*> m_mapVKList;
};
