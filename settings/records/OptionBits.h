// The option bits of a device node as both programs read them: "TabFuncOpts"
// (the bits of sUITabletConfig::emTabFuncOpt) and "PenFuncOpt" (those of
// sUIPenConfig::emPenFuncOpt), each through its row of NumberRanges.
#pragma once

#include <json/json.h>
#include <cstdint>

namespace OptionBits {

// The device's options when "TabFuncOpts" reads as absent (its row's
// absent value, 0x57), added to the bits a record holds: express keys, strip
// keys, dials, media keys and the touch screen on. The driver reads the
// same, media keys on among them.
uint32_t TabletDefault();

// "TabFuncOpts", else `recordBits` with TabletDefault() added.
uint32_t Tablet(const Json::Value& device, uint32_t recordBits = 0);
// Whether "TabFuncOpts" is there with a value in its range.
bool HasTablet(const Json::Value& device);

// "PenFuncOpt", else the pen options of the older members "GameMode",
// "WinInk" and "MouseMode" (none of them: Windows Ink), with tilt and
// pressure on.
uint32_t Pen(const Json::Value& device);

} // namespace OptionBits
