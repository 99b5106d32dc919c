// Process-wide store of every device's on-screen keyboards, keyed by the
// device's RD code, kept in "vk.js" of the data folder.
//
// The keyboards change only on the window's thread (MemoryOwner), which
// alone holds the keyboard and list pointers handed out: they stay valid
// until that thread removes the keyboard, replaces its device's list or
// releases the store. Other threads get texts made on that thread.
#pragma once

#include "settings/vkeyboard/ZVKeyboard.h"

#include <QByteArray>
#include <QString>
#include <json/json.h>
#include <map>
#include <vector>

namespace ZUserFile {
class Staged;
}

class ZVKeyboardMng {
public:
    // Reads "vk.js" (true when it was whole). A file that holds no lists
    // gets the default "vk.js" of "data.rs". A damaged one is kept aside
    // (ZBadFile) and the user told: when it is one object, the lists whose
    // keyboards fit (ZVKList::Fits) are used, else the defaults, which take
    // the file's place once its text is kept. A keyboard that would not be
    // written back whole is never cut: its file is kept aside first.
    static bool Load();
    // Reads one whole file into the store; false, store unchanged, when the
    // file is not whole (ZUserFile). Lists that do not fit are left out.
    static bool LoadCfg(QString path);
    // Writes the whole store to "vk.js" (atomically); true when it landed.
    // A file that holds what this save would not write is written over only
    // once it is kept aside, an unreadable one never; the user is told when
    // the store is not saved.
    static bool Save();
    // The save of a change just made: the store's text now, written by the
    // store's thread (StoreSaver) after the work asked before it when this
    // is the thread kept off the files (the window's), else at once; there
    // the newest text asked is written, never one older than a text that
    // landed (LatestText). The user is told when it is not written.
    static void SaveChange();
    // The store's text as it would be with the device's list replaced by
    // `list` (the keyboards of an import), the store left as it is.
    static QByteArray TextWith(const QString& dev, const Json::Value& list);
    // A text of the store made already (TextWith) staged on `staged` for
    // `path` (FilePath()), to land with other files: false, with the user
    // told, when it may not or cannot be written.
    static bool StageText(ZUserFile::Staged& staged, const QString& path, const QByteArray& text);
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
    // The whole store as "vk.js" holds it.
    static QByteArray Text();
    // Takes the lists of a file's object that fit; the others are logged.
    static void TakeLists(const Json::Value& root);
    // The default "vk.js" into the store, written to "vk.js" too when
    // `write` is set; true when there was one.
    static bool LoadDefaults(bool write);

    static std::map<QString, ZVKList*> m_mapVKList;
};
