// The used part of the tablet of a device node as both programs read it: the
// work-area page shows what the driver maps.
#pragma once

#include "settings/records/sUIAreaConfig.h"

#include <json/json.h>
#include <cstdint>

namespace TabletArea {

// `area`'s AreaModel and tablet fractions from "AreaModel", "Left", "Top",
// "Right" and "Bottom", each through its row of NumberRanges. The whole
// tablet (mode 0, also a mode that reads as absent) is the fractions 0, 0,
// 1, 1 whatever the node holds.
void Read(const Json::Value& device, sUIAreaConfig& area);

// Whether `mode` is shown as the custom area of the stored fractions: every
// mode but the whole tablet and the display's proportions.
bool IsCustom(int32_t mode);

} // namespace TabletArea
