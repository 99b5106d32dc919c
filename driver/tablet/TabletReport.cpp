/*
 * Turns the raw bytes of a tablet report into a typed record. DecodeReport checks length and
 * identifier once, then picks the layout from the type byte and fills only the fields of that
 * kind. The wheel's coordinates are read separately by WheelOfReport, and the R73 helpers work
 * straight on the report's key bytes. Those functions check no length, so their callers must pass
 * at least kMinReport bytes.
 */
#include "driver/tablet/TabletReport.h"

#include <cstring>

namespace Drv {

namespace {

// The casts come before the shifts: a byte of 0x80 or more shifted by 24 as a plain int would not
// fit.
uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U24(const uint8_t* p) { return U16(p) | uint32_t(p[2]) << 16; }
uint32_t U32(const uint8_t* p) { return U24(p) | uint32_t(p[3]) << 24; }
uint64_t U64(const uint8_t* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }

bool IsPenType(uint8_t t)
{
    return (t >= 0x80 && t <= 0x85) || t == 0x88 || t == 0x89 || t == 0xA0 || t == 0xA1;
}

constexpr int kR73KeyBytes = 4;   // bytes 4 to 7

} // namespace

int PenButtonOfType(uint8_t type)
{
    // Types come in pairs, the even one hovering and the odd one in contact, so both give the same
    // button.
    switch (type) {
    case 0x82: case 0x83: return 1;
    case 0x84: case 0x85: return 2;
    case 0x88: case 0x89: return 3;
    default: return 0;
    }
}

bool IsEraserType(uint8_t type) { return type == 0xA0 || type == 0xA1; }

int KeyDownIndex(uint64_t mask)
{
    for (int i = 0; i < 64; ++i) {
        // The one must be 64 bits wide, or shifts of 32 and more would be undefined. A mask of
        // 0x28 has bits 3 and 5 set and gives 3.
        if (mask & (uint64_t(1) << i))
            return i;
    }
    return -1;
}

sTabletReport DecodeReport(const uint8_t* r, int length)
{
    sTabletReport out;
    // Twelve bytes cover each fixed offset below, up to r[11]; only the pen id in r[12] needs its
    // own length test. An unknown type stays Dropped but still carries its type byte.
    if (!r || length < kMinReport || (r[0] != 8 && r[0] != 0x66))
        return out;
    out.type = r[1];
    out.penId = length >= 13 ? r[12] : 0;
    const uint8_t t = out.type;
    if (t == 0x00) {
        out.kind = emReportKind::PenLeaves;
    } else if (IsPenType(t)) {
        out.kind = emReportKind::Pen;
        out.contact = (t & 1) != 0;   // the odd types carry pressure
        // The top eight bits lie apart from the lower sixteen: bytes 0x10 and 0x27 with r[8] = 1
        // give 0x12710, or 75536.
        out.pt.x = int32_t(uint32_t(r[2]) | uint32_t(r[3]) << 8 | uint32_t(r[8]) << 16);
        out.pt.y = int32_t(uint32_t(r[4]) | uint32_t(r[5]) << 8 | uint32_t(r[9]) << 16);
        out.pt.pressure = out.contact ? int(U16(r + 6)) : 0;
        // Tilt is signed, so a byte of 0xF6 reads as -10.
        out.pt.tiltX = int8_t(r[10]);
        out.pt.tiltY = int8_t(r[11]);
    } else if (t == 0xE0 || t == 0xE3) {
        out.kind = emReportKind::Keys;
        out.bits = U32(r + 4);
    } else if (t == 0xE1) {
        out.kind = emReportKind::Touch;
        out.bits = U16(r + 4);
    } else if (t == 0xE2) {
        out.kind = emReportKind::TouchKeys;
        out.bits = U32(r + 4);
    } else if (t == 0xE4) {
        out.kind = emReportKind::CombPart;
        out.partCount = r[2];
        out.partNumber = r[3];
        out.payload = U64(r + 4);
    } else if (t == 0xE8) {
        out.kind = emReportKind::Wheel;
    } else if (t == 0xF0) {
        out.kind = emReportKind::Slider;
        out.value = r[5];
    } else if (t == 0xF1) {
        out.kind = emReportKind::Dial;
        // The report counts dials from 1, the record from 0; a 0 is taken as the first dial, so 0
        // and 1 both give 0 and 2 gives 1.
        out.dial = (r[3] > 1 ? r[3] : 1) - 1;
        out.value = r[5];
    } else if (t == 0xFF) {
        out.kind = emReportKind::Absolute;
        out.contact = r[3] == 1 || r[3] == 3;
        out.pt.x = int32_t(U16(r + 4));
        out.pt.y = int32_t(U16(r + 6));
    }
    return out;
}

sPtFromWheel WheelOfReport(const uint8_t* r, int32_t maxX, int32_t maxY)
{
    sPtFromWheel w;
    w.x = int32_t(U24(r + 2));
    w.y = int32_t(U24(r + 5));
    w.v8 = r[8];
    w.v9 = r[9];
    w.maxX = maxX;
    w.maxY = maxY;
    return w;
}

void sKeyStatu_R73::Empty(uint8_t* report) { std::memset(report, 0, kMinReport); }

bool sKeyStatu_R73::IsDown(const uint8_t* report, int n)
{
    // The limit of 48 keeps the read within bytes 4 to 9. Key 10 is bit 2 of byte 5.
    if (n < 0 || n >= 48)
        return false;
    return (report[4 + n / 8] >> (n % 8)) & 1;
}

int sKeyStatu_R73::CountOfKeyDown(const uint8_t* report)
{
    int n = 0;
    for (int i = 0; i < kR73KeyBytes; ++i)
        n += __builtin_popcount(report[4 + i]);
    return n;
}

int sKeyStatu_R73::KeyIndexOfFirstDown(const uint8_t* report) { return KeyDownIndex(U32(report + 4)); }

void sKeyStatu_R73::KeyIndexOfDown(const uint8_t* report, std::vector<int>& keys)
{
    // Keys come out in ascending order, and the caller's earlier content is dropped even when none
    // is down.
    keys.clear();
    const uint32_t bits = U32(report + 4);
    for (int n = 0; n < 32; ++n) {
        if (bits & (1u << n))
            keys.push_back(n);
    }
}

} // namespace Drv
