/*
 * Keeps a pen's options as bits of one mask and its button functions under unified key names.
 */
#include "settings/records/sUIPenConfig.h"

uint32_t sUIPenConfig::OptBit(emPenFuncOpt opt)
{
    return opt >= 0 && opt <= 5 ? 1u << opt : 0u;
}

bool sUIPenConfig::IsEnable(emPenFuncOpt opt) const
{
    const uint32_t bit = OptBit(opt);
    return bit != 0 && (PenFuncOpt & bit) != 0;
}

void sUIPenConfig::Enable(emPenFuncOpt opt, bool on)
{
    const uint32_t bit = OptBit(opt);
    // An unknown option has bit 0, so either branch leaves the mask unchanged.
    if (on)
        PenFuncOpt |= bit;
    else
        PenFuncOpt &= ~bit;
}

bool sUIPenConfig::GetShortkeyInfo(QString keyName, sUIShortkeyInfo& out) const
{
    keyName.replace(QLatin1String("HKey"), QLatin1String("key"));
    const auto it = PenKeys.find(keyName);
    if (it == PenKeys.end())
        return false;
    out = it->second;
    return true;
}

void sUIPenConfig::SetShortkeyInfo(QString keyName, const sUIShortkeyInfo& info)
{
    // Must match the renaming in GetShortkeyInfo, so that "HKey1" and "key1" share one entry.
    keyName.replace(QLatin1String("HKey"), QLatin1String("key"));
    PenKeys[keyName] = info;
}
