// Process-wide store of every device's on-screen keyboards, keyed by the
// device's RD code, kept in "vk.js" of the data folder.
//
// Every operation holds the store's lock, so the settings model may export
// and import a device's keyboards from its worker threads. Keyboard and list
// pointers handed out are for the main thread: they stay valid until that
// keyboard is removed, its device's list is replaced or the store released.
#pragma once

#include "settings/vkeyboard/ZVKeyboard.h"

#include <QString>
#include <json/json.h>
#include <map>
#include <vector>

class ZVKeyboardMng {
public:
    // Reads "vk.js"; when it is missing or unreadable, the default "vk.js"
    // of "data.rs" takes its place. A file that does not load is kept as
    // "vk.js.bad" first, whether a default comes or not.
    static bool Load();
    // Reads one file into the store; false, store unchanged, when the file
    // cannot be read or is not exactly one object. Lists and keyboards that
    // do not read are left out, and logged.
    static bool LoadCfg(QString path);
    // Writes the whole store to "vk.js" (atomically); true when written.
    // The first save after a load of "vk.js" that left something out keeps
    // that file's text as "vk.js.bad" first (no save when it cannot).
    static bool Save();
    static void Release();

    // The device's list; an unknown device gets an empty list registered.
    static ZVKList* GetZVKList(const QString& dev);
    // The device's keyboards in their JSON form (null when none).
    static Json::Value GetDevVKListJson(const QString& dev);
    // Replaces the device's list by the keyboards of `list` (not an array: empty list).
    static void ResetDevVKeyboard(const QString& dev, const Json::Value& list);

    static QString CreateVKeyboard(const QString& dev, int layout);
    static bool RemoveVKeyboard(const QString& dev, const QString& guid);
    static ZVKeyboard* FindVKeyboard(const QString& dev, const QString& guid);
    // Appends the device's GUIDs in list order.
    static void GetVKeyboardIDList(const QString& dev, std::vector<QString>& out);
    // Position <= 0 gives the first; null past the end or for an empty list.
    static ZVKeyboard* FindVKeyboardByIndex(const QString& dev, int position);
    static int GetIndex(const QString& dev, const ZVKeyboard* kb);
    static QString CreateVKeyBoardName(const QString& dev, const ZVKeyboard* kb);

    // Translated name of a layout ("错误的键盘类型" for an unknown one).
    static QString GetVKeyBoardTypeName(int layout);
    // The keyboard's name; with `typeNameWhenEmpty`, an empty name gives its type name.
    static QString GetVKeyBoardName(const ZVKeyboard* kb, bool typeNameWhenEmpty);

    // Folder of "vk.js"; empty means the brand's data folder (tests set their own).
    static void SetDataFolder(const QString& folder);
    static QString FilePath();

private:
    static std::map<QString, ZVKList*> m_mapVKList;
};
