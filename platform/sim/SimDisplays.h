// Simulated displays: a set that stands in for Qt's screens, given by the
// environment variable PELLAN_SIM_DISPLAYS or set by tests and the
// simulator. Programs read it through platform/PlatformDisplays.h.
#pragma once

#include "platform/PlatformDisplays.h"

namespace Platform {
namespace Displays {

// Environment variable with a simulated set, read once at first use:
// "x,y,width,height[,name];..." (the name is the rest of the entry).
constexpr const char* kEnvVar = "PELLAN_SIM_DISPLAYS";

bool IsSimulated();
// Replaces the display set by a simulated one (an empty list is allowed)
// and notifies the callbacks of every display that changed.
void SetSimulated(const std::vector<DisplayDesc>& displays);
// Back to Qt's screens (notifying as above).
void ClearSimulated();
// Parses the environment variable's form; false (and `out` empty) on any
// malformed entry or an empty text.
bool ParseSpec(const QString& text, std::vector<DisplayDesc>& out);

} // namespace Displays
} // namespace Platform
