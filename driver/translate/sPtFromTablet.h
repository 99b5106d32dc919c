// One pen sample as the report parsers build it; the translation changes it
// in place (converted pressure, tilt).
#pragma once

#include <cstdint>

struct sPtFromTablet {
    int pressure = 0;
    int32_t x = 0;
    int32_t y = 0;
    int8_t tiltX = 0;
    int8_t tiltY = 0;
    uint32_t time = 0;   // low 32 bits of the milliseconds since the epoch
};

// What the pen translation keeps per tablet between samples (read thread).
struct sPenTrackState {
    sPtFromTablet last;
    int64_t hoverStartMs = 0;     // start of motionless hovering; 0 when none
    int lastRawPressure = 0;
    int lastPressure = 0;         // last converted pressure
    int32_t originX = 0;          // mouse mode: the last raw position
    int32_t originY = 0;
    int32_t mouseX = 0;           // mouse mode: the last mapped position
    int32_t mouseY = 0;
    // The last pointer event: where it went, as pen or eraser, and whether
    // it left the button down.
    double postedX = 0.0;
    double postedY = 0.0;
    bool postedPen = true;
    bool contact = false;
    // Where the pointer was last set (nothing posted).
    double cursorX = 0.0;
    double cursorY = 0.0;
    // Where the last plain mouse event of the pen went.
    double mouseAtX = 0.0;
    double mouseAtY = 0.0;
    bool mousePosted = false;
};
