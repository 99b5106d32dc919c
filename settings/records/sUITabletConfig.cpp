/*
 * Keeps a configuration's option bits, brightness and key maps. Options are read and changed
 * through OptBit, so a number outside 0..7 reads as off and changes nothing. Lookups copy the
 * found record into the caller's object and leave that object alone when they return false. The
 * shortkey methods that take a name depend on MapOf, which picks the map and rewrites the name.
 */
#include "settings/records/sUITabletConfig.h"

#include <algorithm>

uint32_t sUITabletConfig::OptBit(emTabFuncOpt opt)
{
    // A table, since 1 << opt fits only the first three options: option 3 is 0x10, not 0x8.
    static const uint32_t bits[] = { 0x1, 0x2, 0x4, 0x10, 0x20, 0x40, 0x80, 0x100 };
    return opt >= 0 && opt <= 7 ? bits[opt] : 0u;
}

bool sUITabletConfig::IsEnable(emTabFuncOpt opt) const
{
    const uint32_t bit = OptBit(opt);
    return bit != 0 && (TabFuncOpts & bit) != 0;
}

void sUITabletConfig::Enable(emTabFuncOpt opt, bool on)
{
    const uint32_t bit = OptBit(opt);
    if (on)
        TabFuncOpts |= bit;
    else
        TabFuncOpts &= ~bit;
}

void sUITabletConfig::SetBrightness(int value)
{
    Brightness = std::clamp(value, 1, 5);
}

int sUITabletConfig::GetBrightness()
{
    // Brightness can also be set directly, past SetBrightness, so it is clamped here again: a 9 is
    // returned and kept as 5.
    Brightness = std::clamp(Brightness, 1, 5);
    return Brightness;
}

void sUITabletConfig::Clone(sUITabletConfig& target) const
{
    // Each map is replaced as a whole, so keys that only the target had are gone afterwards.
    target.TabFuncOpts = TabFuncOpts;
    target.HKeys = HKeys;
    target.SKeys = SKeys;
    target.MKeys = MKeys;
}

const std::map<QString, sUIShortkeyInfo>* sUITabletConfig::MapOf(QString& keyName) const
{
    if (keyName.startsWith(QLatin1String("HKey"))) {
        keyName.replace(QLatin1String("HKey"), QLatin1String("key"));
        return &HKeys;
    }
    if (keyName.startsWith(QLatin1String("SKey"))) {
        keyName.replace(QLatin1String("SKey"), QLatin1String("key"));
        return &SKeys;
    }
    return nullptr;
}

bool sUITabletConfig::GetShortkeyInfo(EKeyType type, int index, sUIShortkeyInfo& out) const
{
    const std::map<QString, sUIShortkeyInfo>* map =
        type == EKeyType_HKey ? &HKeys : type == EKeyType_SKey ? &SKeys : nullptr;
    if (!map)
        return false;
    // An index needs no range check, as one without an entry is simply not found.
    const auto it = map->find(QStringLiteral("key%1").arg(index));
    if (it == map->end())
        return false;
    out = it->second;
    return true;
}

bool sUITabletConfig::GetShortkeyInfo(QString keyName, sUIShortkeyInfo& out) const
{
    // MapOf changes keyName from "HKey2" to "key2", so it must run before the find. The parameter
    // is a copy, and the caller's text stays as it was.
    const std::map<QString, sUIShortkeyInfo>* map = MapOf(keyName);
    if (!map)
        return false;
    const auto it = map->find(keyName);
    if (it == map->end())
        return false;
    out = it->second;
    return true;
}

void sUITabletConfig::SetShortkeyInfo(QString keyName, const sUIShortkeyInfo& info)
{
    // Casting const away is valid because this method is not const itself. A missing key is added,
    // and a name MapOf does not know is ignored.
    if (auto* map = const_cast<std::map<QString, sUIShortkeyInfo>*>(MapOf(keyName)))
        (*map)[keyName] = info;
}

bool sUITabletConfig::GetMKeyInfo(const QString& keyName, sUIMKeyInfo& out) const
{
    const auto it = MKeys.find(keyName);
    if (it == MKeys.end())
        return false;
    out = it->second;
    return true;
}

bool sUITabletConfig::GetMKeyInfo(int index, sUIMKeyInfo& out) const
{
    return GetMKeyInfo(sUIMKeyInfo::MKeyName(index), out);
}

void sUITabletConfig::SetMKeyInfo(const QString& keyName, const sUIMKeyInfo& info)
{
    MKeys[keyName] = info;
}
