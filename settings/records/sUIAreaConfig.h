// Mapping of the tablet area to the screens, as fractions of width and height.
#pragma once

#include <cstdint>

struct sUIAreaConfig {
    enum emAreaModel : int32_t {
        Area_Whole = 0,       // the whole tablet
        Area_ScreenRatio = 1, // cut to the proportions of the screen part
        Area_Custom = 2,
    };

    int32_t ScreenNum = 0;  // -1: all screens together
    float ScreenMapAreaLeft = 0.0f;
    float ScreenMapAreaRight = 1.0f;
    float ScreenMapAreaTop = 0.0f;
    float ScreenMapAreaBottom = 1.0f;
    float Left = 0.0f;
    float Right = 1.0f;
    float Top = 0.0f;
    float Bottom = 1.0f;
    int32_t RotateAngle = 0;  // degrees
    int32_t AreaModel = Area_Whole;
};
