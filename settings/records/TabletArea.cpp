/*
 * Fills the tablet part of an area record, reading the mode first because it decides whether the
 * stored fractions count.
 */
#include "settings/records/TabletArea.h"

#include "settings/records/NumberRanges.h"

namespace TabletArea {

void Read(const Json::Value& device, sUIAreaConfig& area)
{
    area.AreaModel = int32_t(NumberRanges::Read(device, NumberRanges::kAreaModel));
    if (area.AreaModel == sUIAreaConfig::Area_Whole) {
        area.Left = area.Top = 0.0f;
        area.Right = area.Bottom = 1.0f;
        return;
    }
    // Paired with kTabletArea by index, so this order must match its rows.
    float* const tablet[] = {&area.Left, &area.Top, &area.Right, &area.Bottom};
    for (int i = 0; i < 4; ++i)
        *tablet[i] = float(NumberRanges::Read(device, NumberRanges::kTabletArea[i]));
}

bool IsCustom(int32_t mode) { return mode != sUIAreaConfig::Area_Whole && mode != sUIAreaConfig::Area_ScreenRatio; }

} // namespace TabletArea
