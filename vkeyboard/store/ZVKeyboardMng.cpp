/*
 * Keeps one heap-allocated list per device name in a static map that owns it. Look-ups go through
 * GetZVKList, which adds a missing list; resetting or releasing deletes lists, so pointers to them
 * must not be kept across those calls.
 */
#include "vkeyboard/store/ZVKeyboardMng.h"

std::map<QString, ZVKList*> ZVKeyboardMng::m_mapVKList;

ZVKList* ZVKeyboardMng::GetZVKList(const QString& dev)
{
    // A reference, so the new list is stored in the map itself.
    ZVKList*& list = m_mapVKList[dev];
    if (!list)
        list = new ZVKList;
    return list;
}

ZVKeyboard* ZVKeyboardMng::FindVKeyboardByIndex(const QString& dev, int position)
{
    return GetZVKList(dev)->FindVKByIndex(position);
}

ZVKeyboard* ZVKeyboardMng::FindVKeyboard(const QString& dev, const QString& guid)
{
    return GetZVKList(dev)->FindVK(guid);
}

void ZVKeyboardMng::ResetDevVKeyboard(const QString& dev, const Json::Value& list)
{
    auto it = m_mapVKList.find(dev);
    if (it != m_mapVKList.end()) {
        delete it->second;
        m_mapVKList.erase(it);
    }
    auto* fresh = new ZVKList;
    fresh->InitWithJson(list);
    m_mapVKList[dev] = fresh;
}

void ZVKeyboardMng::Release()
{
    for (auto& entry : m_mapVKList)
        delete entry.second;
    m_mapVKList.clear();
}
