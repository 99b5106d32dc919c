/*
 * Models one keyboard as a layout number plus a vector of keys, and a device's keyboards as a list
 * that owns them through raw pointers. The constructor fixes the number of keys from the layout,
 * and the bounds checks of the later methods rest on that length. FromJson is lenient and builds
 * what it can, while Fits reads the same JSON, writes it back and compares, to tell whether a save
 * would lose something. Pointers given out by the list's finders die with RemoveVK, InitWithJson,
 * ClearUp or the list itself.
 */
#include "settings/vkeyboard/ZVKeyboard.h"

#include "common/base/ZJsonKeeps.h"
#include "common/base/ZJsonRead.h"
#include "common/sys/ZGlobal.h"
#include "common/text/KBTable.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <memory>

namespace {

// Zero marks an unknown layout: Fits refuses such a keyboard on that ground.
int KeyCountOf(int layout)
{
    switch (layout) {
    case ZVKeyboard::Layout_Ring: return 4;
    case ZVKeyboard::Layout_Rect: return 24;
    case ZVKeyboard::Layout_VList: return 10;
    case ZVKeyboard::Layout_HList: return 8;
    default: return 0;
    }
}

} // namespace

ZVKeyboard::ZVKeyboard(int layout) : m_layout(layout)
{
    // The rectangle's keys come from the name table, whose 24 entries must stay equal in number to
    // KeyCountOf's 24.
    if (layout == Layout_Rect)
        m_keys = GetDefualtSetting_LayoutRect();
    else
        m_keys.resize(KeyCountOf(layout));
}

std::vector<sUIShortkeyInfo> ZVKeyboard::GetDefualtSetting_LayoutRect()
{
    // The position in this table is the key's index in the keyboard, so moving a name moves a
    // default key.
    static const char* const names[] = {
        "Esc", "Numpad/", "Numpad*", "Delete", "Tab", "[", "]", "⌫",
        "Space", "7", "8", "9", "Numpad-", "4", "5", "6",
        "Numpad+", "1", "2", "3", "`", "0", "Numpad.", "Enter",
    };
    std::vector<sUIShortkeyInfo> keys;
    for (const char* name : names) {
        sUIShortkeyInfo key;
        key.EKFunc = sUIShortkeyInfo::Func_KeyComb;
        // The names are read as UTF-8 because "⌫" is not ASCII.
        key.Keys.push_back(MAC::KBTable::GetKeyByName(QString::fromUtf8(name)).m_Key);
        keys.push_back(key);
    }
    return keys;
}

bool ZVKeyboard::GetKeyCfg(int index, sUIShortkeyInfo& out) const
{
    // On a bad index `out` keeps what it held.
    if (index < 0 || index >= GetKeyCount())
        return false;
    out = m_keys[index];
    return true;
}

bool ZVKeyboard::SetKeyCfg(int index, const sUIShortkeyInfo& in)
{
    // Refuses an index past the layout's keys instead of growing the vector, which is what cuts
    // surplus keys.
    if (index < 0 || index >= GetKeyCount())
        return false;
    m_keys[index] = in;
    return true;
}

Json::Value ZVKeyboard::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["LayoutType"] = m_layout;
    json["Size"] = Size;
    json["Transparency"] = Transparency;
    json["CustomName"] = CustomName.toUtf8().toStdString();
    json["GUID"] = GUID.toUtf8().toStdString();
    // A keyboard of an unknown layout has no keys and is written without "Keys"; FromJson would
    // refuse that object.
    if (!m_keys.empty()) {
        Json::Value keys(Json::arrayValue);
        for (const sUIShortkeyInfo& k : m_keys)
            keys.append(k.ToJson());
        json["Keys"] = keys;
    }
    return json;
}

ZVKeyboard* ZVKeyboard::FromJson(const Json::Value& json)
{
    const Json::Value& keys = ZJson::Member(json, "Keys");
    if (!json.isObject() || !json.isMember("LayoutType") || !keys.isArray())
        return nullptr;
    // The fallback -1 is no layout: the keyboard gets no keys, and Fits refuses it.
    auto* kb = new ZVKeyboard(ZJson::Int(json, "LayoutType", -1));
    kb->CustomName = ZJson::String(json, "CustomName");
    kb->Size = ZJson::Int(json, "Size");
    kb->Transparency = ZJson::Int(json, "Transparency");
    kb->GUID = ZJson::String(json, "GUID");
    // Stops at the shorter of the two. A rectangle with 26 elements loses the last two; one with
    // 20 keeps its default keys at 20 to 23.
    for (Json::ArrayIndex i = 0; i < keys.size() && int(i) < kb->GetKeyCount(); ++i) {
        Json::Value element = keys[i];
        sUIShortkeyInfo key;
        key.InitWithJson(element);
        kb->SetKeyCfg(int(i), key);
    }
    return kb;
}

bool ZVKeyboard::Fits(const Json::Value& json, QString* why)
{
    std::unique_ptr<ZVKeyboard> kb(FromJson(json));
    std::string where;
    // The round trip finds what FromJson dropped: a ring with five keys is read with four and
    // written with four, so the fifth is not kept.
    if (kb && KeyCountOf(kb->GetLayout()) > 0 && ZJson::Keeps(kb->ToJson(), json, &where))
        return true;
    if (why) {
        if (!kb)
            *why = QStringLiteral("no layout or keys");
        else if (KeyCountOf(kb->GetLayout()) == 0)
            *why = QStringLiteral("no layout of that number");
        else
            *why = QStringLiteral("%1 not kept").arg(QString::fromStdString(where));
    }
    return false;
}

bool ZVKList::Fits(const Json::Value& json, QString* why)
{
    // Null is what ToJson writes for an empty list, so it must pass.
    if (json.isNull())
        return true;
    if (!json.isArray()) {
        if (why)
            *why = QStringLiteral("no list of keyboards");
        return false;
    }
    for (Json::ArrayIndex i = 0; i < json.size(); ++i) {
        QString wrong;
        if (!ZVKeyboard::Fits(json[i], &wrong)) {
            if (why)
                *why = QStringLiteral("keyboard %1: %2").arg(i).arg(wrong);
            return false;
        }
    }
    return true;
}

Json::Value ZVKList::ToJson() const
{
    if (m_list.empty())
        return Json::Value();
    Json::Value list(Json::arrayValue);
    for (const ZVKeyboard* kb : m_list)
        list.append(kb->ToJson());
    return list;
}

bool ZVKList::InitWithJson(const Json::Value& json, std::vector<int>* skipped)
{
    // Cleared before the type is checked: the old keyboards are gone even when the result is
    // false.
    ClearUp();
    if (!json.isArray())
        return false;
    for (Json::ArrayIndex i = 0; i < json.size(); ++i) {
        if (ZVKeyboard* kb = ZVKeyboard::FromJson(json[i]))
            m_list.push_back(kb);
        else if (skipped)
            skipped->push_back(int(i));
    }
    return true;
}

QString ZVKList::CreateVK(int layout)
{
    // Size stays 0 here, which GetButtonLayoutInfo treats as the first size step.
    auto* kb = new ZVKeyboard(layout);
    kb->GUID = ZGlobal::CreateGUID();
    kb->CustomName = CreateVKeyboardName(layout);
    m_list.push_back(kb);
    return kb->GUID;
}

QString ZVKList::CreateVKeyboardName(int layout) const
{
    const QString base = ZVKeyboardMng::GetVKeyBoardTypeName(layout);
    const int kCandidates = 50;
    QString name;
    for (int n = 0; n < kCandidates; ++n) {
        // The bare name is tried first, then 1 to 49: with the base name and the base name plus 1
        // in use, the result ends in 2.
        name = n == 0 ? base : base + QString::number(n);
        bool taken = false;
        for (const ZVKeyboard* kb : m_list)
            taken = taken || kb->CustomName == name;
        if (!taken)
            return name;
    }
    return name; // all taken: the last candidate all the same
}

bool ZVKList::RemoveVK(const QString& guid)
{
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        if ((*it)->GUID == guid) {
            delete *it;
            m_list.erase(it);
            // Returns at once, as the erase has made the iterator invalid.
            return true;
        }
    }
    return false;
}

ZVKeyboard* ZVKList::FindVK(const QString& guid) const
{
    for (ZVKeyboard* kb : m_list)
        if (kb->GUID == guid)
            return kb;
    return nullptr;
}

ZVKeyboard* ZVKList::FindVKByIndex(int index) const
{
    if (m_list.empty() || index >= Count())
        return nullptr;
    // With three keyboards, -1 and 0 both give the first, 2 the last, and 3 was refused above as
    // null.
    return m_list[index <= 0 ? 0 : index];
}

int ZVKList::GetIndex(const ZVKeyboard* kb) const
{
    // Compares addresses, not GUIDs, and does not read through `kb`.
    for (int i = 0; i < Count(); ++i)
        if (m_list[i] == kb)
            return i;
    return -1;
}

void ZVKList::GetVKIDList(std::vector<QString>& out) const
{
    for (const ZVKeyboard* kb : m_list)
        out.push_back(kb->GUID);
}

void ZVKList::ClearUp()
{
    for (ZVKeyboard* kb : m_list)
        delete kb;
    // Emptied after the deletes, so that the destructor does not delete the same keyboards again.
    m_list.clear();
}
