// Decoding of one tablet report: bytes in, a record out; no state, no I/O.
#pragma once

#include "driver/translate/sPtFromTablet.h"

#include <cstdint>
#include <vector>

namespace Drv {

enum class emReportKind {
    Dropped,     // too short, unknown identifier or type
    PenLeaves,   // 0x00
    Pen,         // 0x80 to 0x85, 0x88, 0x89, 0xA0, 0xA1
    Keys,        // 0xE0, 0xE3: key bitmap
    Touch,       // 0xE1: touch value
    TouchKeys,   // 0xE2: touch-key bitmap
    CombPart,    // 0xE4: one part of a key-combination message
    Wheel,       // 0xE8
    Slider,      // 0xF0
    Dial,        // 0xF1
    Absolute,    // 0xFF
};

struct sTabletReport {
    emReportKind kind = emReportKind::Dropped;
    uint8_t type = 0;           // byte 1
    int penId = 0;              // byte 12 of reports of 13 bytes or more
    sPtFromTablet pt;           // Pen; Absolute: fractions of 32768 in x, y
    bool contact = false;       // Pen: a type with pressure; Absolute: touching
    uint32_t bits = 0;          // Keys, TouchKeys: bitmap; Touch: value
    uint8_t partCount = 0;      // CombPart
    uint8_t partNumber = 0;
    uint64_t payload = 0;
    int dial = 0;               // Dial: index from 0
    uint8_t value = 0;          // Dial: rotation; Slider: sliding value
};

constexpr int kMinReport = 12;

sTabletReport DecodeReport(const uint8_t* report, int length);

// Pen button of a pen report type: 1, 2 or 3; 0 for plain hover or contact
// and the eraser.
int PenButtonOfType(uint8_t type);
bool IsEraserType(uint8_t type);

// Number of the lowest set bit; -1 when none.
int KeyDownIndex(uint64_t mask);

// What a wheel report carries, with the tablet's range.
struct sPtFromWheel {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t v8 = 0;
    uint8_t v9 = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
};

// The wheel of a report of kMinReport bytes or more, whatever its type: X
// in bytes 2 to 4 and Y in 5 to 7 (24-bit little endian), bytes 8 and 9.
sPtFromWheel WheelOfReport(const uint8_t* report, int32_t maxX, int32_t maxY);

// The key bits of a 12-byte report of the R73 key pad: key n is bit n mod 8
// of byte 4 + n div 8.
struct sKeyStatu_R73 {
    static void Empty(uint8_t* report);
    static bool IsDown(const uint8_t* report, int n);   // 0 <= n < 48
    static int CountOfKeyDown(const uint8_t* report);
    static int KeyIndexOfFirstDown(const uint8_t* report);
    static void KeyIndexOfDown(const uint8_t* report, std::vector<int>& keys);
};

} // namespace Drv
