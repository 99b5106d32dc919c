// One on-screen keyboard of a device model and the owning list of a device's keyboards.
#pragma once

#include "settings/records/sUIShortkeyInfo.h"

#include <QString>
#include <json/json.h>
#include <vector>

class ZVKeyboard {
public:
    enum emKeyLayoutType { Layout_Ring = 0, Layout_Rect = 1, Layout_VList = 2, Layout_HList = 3 };

    explicit ZVKeyboard(int layout);

    int GetKeyCount() const { return static_cast<int>(m_keys.size()); }
    bool GetKeyCfg(int index, sUIShortkeyInfo& out) const;
    bool SetKeyCfg(int index, const sUIShortkeyInfo& in);
    int GetLayout() const { return m_layout; }

    Json::Value ToJson() const;
    // A new keyboard owned by the caller; null when "LayoutType" or an array "Keys" is missing.
    static ZVKeyboard* FromJson(const Json::Value& json);
    // Whether the keyboard read from `json` writes back all that `json`
    // holds (ZJson::Keeps): a known layout with no more keys than it has,
    // every member of its own type. One that does not would be cut by a save.
    static bool Fits(const Json::Value& json, QString* why = nullptr);

    // The rectangle layout's initial keys.
    static std::vector<sUIShortkeyInfo> GetDefualtSetting_LayoutRect();

    int Size = 0;
    int Transparency = 0;
    QString CustomName;
    QString GUID;

private:
    std::vector<sUIShortkeyInfo> m_keys;
    int m_layout;
};

class ZVKList {
public:
    ZVKList() = default;
    ~ZVKList() { ClearUp(); }
    ZVKList(const ZVKList&) = delete;
    ZVKList& operator=(const ZVKList&) = delete;

    Json::Value ToJson() const; // null when empty
    // The keyboards of an array; one that does not read is left out and its
    // position added to `skipped`. False, list empty, for anything else.
    bool InitWithJson(const Json::Value& json, std::vector<int>* skipped = nullptr);
    // Whether a list read from a file is kept whole by a save: null, or an
    // array of keyboards each of which fits its layout (ZVKeyboard::Fits).
    static bool Fits(const Json::Value& json, QString* why = nullptr);

    // Appends a new keyboard of the layout with a fresh GUID and the next free
    // default name; returns the GUID.
    QString CreateVK(int layout);
    // The layout's type name, or that name followed by 1 .. 49 when taken here.
    QString CreateVKeyboardName(int layout) const;
    bool RemoveVK(const QString& guid);
    ZVKeyboard* FindVK(const QString& guid) const;
    ZVKeyboard* FindVKByIndex(int index) const;
    int GetIndex(const ZVKeyboard* kb) const;
    void GetVKIDList(std::vector<QString>& out) const;
    int Count() const { return static_cast<int>(m_list.size()); }
    void Append(ZVKeyboard* kb) { m_list.push_back(kb); }
    void ClearUp();

private:
    std::vector<ZVKeyboard*> m_list;
};
