/*
 * Turns a device node into option masks; a stored mask in range is taken as it is, and a fallback
 * is built only when there is none.
 */
#include "settings/records/OptionBits.h"

#include "common/base/ZJsonRead.h"
#include "settings/records/NumberRanges.h"
#include "settings/records/sUIPenConfig.h"

namespace OptionBits {

uint32_t TabletDefault() { return uint32_t(NumberRanges::kTabFuncOpts.absent); }

uint32_t Tablet(const Json::Value& device, uint32_t recordBits)
{
    const auto bits = NumberRanges::Find(device, NumberRanges::kTabFuncOpts);
    // The fallback only adds bits, so 0x100 becomes 0x157.
    return bits ? uint32_t(*bits) : recordBits | TabletDefault();
}

bool HasTablet(const Json::Value& device) { return NumberRanges::Find(device, NumberRanges::kTabFuncOpts).has_value(); }

uint32_t Pen(const Json::Value& device)
{
    using P = sUIPenConfig;
    if (const auto bits = NumberRanges::Find(device, NumberRanges::kPenFuncOpt))
        return uint32_t(*bits);
    uint32_t opt = 0;
    if (ZJson::Bool(device, "GameMode"))
        opt |= P::OptBit(P::PenOpt_GameMode);
    if (ZJson::Bool(device, "WinInk"))
        opt |= P::OptBit(P::PenOpt_WinInk);
    // Windows Ink steps in only when no older member is on: none gives 0x4, finally 0x7, while
    // "GameMode" alone gives 0x13.
    if (ZJson::Bool(device, "MouseMode"))
        opt |= P::OptBit(P::PenOpt_MouseMode);
    else if (opt == 0)
        opt = P::OptBit(P::PenOpt_WinInk);
    return opt | P::OptBit(P::PenOpt_Tilt) | P::OptBit(P::PenOpt_Pressure);
}

} // namespace OptionBits
