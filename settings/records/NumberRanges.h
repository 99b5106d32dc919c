// The range of each number the programs read from the settings file, an
// import of it or a record in it: one row per member. The configuration
// application's store and the driver read every such number through its row,
// so the pages show what the driver does, and no number is converted
// unchecked. A value of another type reads as absent (a member there as null
// reads as 0 where its row says so, as jsoncpp converts null); a value
// outside the range reads as absent or as the nearer edge, as its row says;
// a whole member takes the whole part of a real.
#pragma once

#include <json/json.h>
#include <cstdint>
#include <limits>
#include <optional>

namespace NumberRanges {

// The spellings a member is read from.
enum class Spelling : uint8_t {
    Any,      // integers and reals
    Integer,  // integers only: a real reads as absent
    Whole,    // integers and reals of no fraction: 2.5 reads as absent
    Real,     // reals only: an integer reads as absent
};

// What a number outside the range reads as.
enum class Beyond : uint8_t {
    Absent,
    Held,
    // Its low bits, those of `high` (a row of `low` 0 and `high` 2^n - 1):
    // a whole number within the 64-bit integers is cut to its member's n
    // bits (-1 is all of them); a number beyond 64 bits reads as absent.
    Cut,
};

struct sWhole {
    const char* key;
    int64_t low;
    int64_t high;
    int64_t absent;
    Beyond beyond;
    Spelling spelling;
    int64_t step;      // the values are low + n * step; others read as absent
    bool nullIsZero;
};

struct sReal {
    const char* key;
    double low;
    double high;
    double absent;
    Beyond beyond;
    Spelling spelling;
    bool nullIsZero;
};

// The value of `v` itself (an element of an array, a member found): empty
// when it reads as absent.
std::optional<int64_t> Of(const Json::Value& v, const sWhole& row);
std::optional<double> Of(const Json::Value& v, const sReal& row);
// The member `row.key` of `node` (any value; no object has none): empty when
// it reads as absent.
std::optional<int64_t> Find(const Json::Value& node, const sWhole& row);
std::optional<double> Find(const Json::Value& node, const sReal& row);
// The same, `row.absent` when it reads as absent.
int64_t Read(const Json::Value& node, const sWhole& row);
double Read(const Json::Value& node, const sReal& row);

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kUInt16Max = std::numeric_limits<uint16_t>::max();
constexpr int64_t kUInt32Max = std::numeric_limits<uint32_t>::max();

// ---- a device node ----
// Option bits (OptionBits.h reads them): a number of no 32 bits reads as absent.
// An absent "TabFuncOpts" adds its defaults to the bits a record holds:
// express keys, strip keys, dials, media keys and the touch screen on.
inline constexpr sWhole kTabFuncOpts{"TabFuncOpts", 0, kUInt32Max, 0x57, Beyond::Absent, Spelling::Any, 1, true};
inline constexpr sWhole kPenFuncOpt{"PenFuncOpt", 0, kUInt32Max, 0, Beyond::Absent, Spelling::Any, 1, false};
// The share of the pages' speed range, held within it for both programs; the
// driver doubles it into its factor (at most 2).
inline constexpr sReal kMouseSpeed{"MouseSpeed", 0.0, 1.0, 0.5, Beyond::Held, Spelling::Any, false};
// The pressure curve's points, in device units (the driver holds them
// within the pen's pressure besides).
inline constexpr sWhole kCurve[] = {
    {"Ctr0X", 0, kInt32Max, 0, Beyond::Held, Spelling::Any, 1, false},
    {"Ctr0Y", 0, kInt32Max, 0, Beyond::Held, Spelling::Any, 1, false},
    {"Ctr1X", 0, kInt32Max, 0, Beyond::Held, Spelling::Any, 1, false},
    {"Ctr1Y", 0, kInt32Max, 0, Beyond::Held, Spelling::Any, 1, false},
    {"Ctr2X", 0, kInt32Max, 0, Beyond::Held, Spelling::Any, 1, false},
    {"Ctr2Y", 0, kInt32Max, 0, Beyond::Held, Spelling::Any, 1, false},
};
// The mapped part of the display, fractions of its width and height: the
// store writes reals, the driver's display switch the integers 0 and 1.
inline constexpr sReal kScreenArea[] = {
    {"ScreenMapAreaLeft", 0.0, 1.0, 0.0, Beyond::Absent, Spelling::Any, false},
    {"ScreenMapAreaTop", 0.0, 1.0, 0.0, Beyond::Absent, Spelling::Any, false},
    {"ScreenMapAreaRight", 0.0, 1.0, 1.0, Beyond::Absent, Spelling::Any, false},
    {"ScreenMapAreaBottom", 0.0, 1.0, 1.0, Beyond::Absent, Spelling::Any, false},
};
// The used part of the tablet, fractions of its width and height, as reals.
inline constexpr sReal kTabletArea[] = {
    {"Left", 0.0, 1.0, 0.0, Beyond::Held, Spelling::Real, false},
    {"Top", 0.0, 1.0, 0.0, Beyond::Held, Spelling::Real, false},
    {"Right", 0.0, 1.0, 1.0, Beyond::Held, Spelling::Real, false},
    {"Bottom", 0.0, 1.0, 1.0, Beyond::Held, Spelling::Real, false},
};
// Degrees, as stored: the pages, the calibration and the driver turn by
// quarter turns only, and take any other angle as no turn.
inline constexpr sWhole kRotateAngle{"RotateAngle", kInt32Min, kInt32Max, 0, Beyond::Absent, Spelling::Any, 1, false};
// Whole tablet (0), cut to the display's proportions (1), as stored: the
// pages show any other mode as the custom area of the stored fractions,
// which the driver maps (TabletArea.h reads both).
inline constexpr sWhole kAreaModel{"AreaModel", kInt32Min, kInt32Max, 0, Beyond::Absent, Spelling::Whole, 1, false};
inline constexpr sWhole kMaxPressSensitivity{"MaxPressSensitivity", 1, kInt32Max, 1, Beyond::Held, Spelling::Any, 1, false};
// Held within their levels by the record when used (sUITabletConfig).
inline constexpr sWhole kBrightness{"Brightness", kInt32Min, kInt32Max, 1, Beyond::Absent, Spelling::Any, 1, true};
inline constexpr sWhole kDormantTime{"DormantTime", kInt32Min, kInt32Max, 0, Beyond::Absent, Spelling::Any, 1, true};
inline constexpr sWhole kCurConfigIndex{"CurConfigIndex", kInt32Min, kInt32Max, -1, Beyond::Absent, Spelling::Any, 1, false};

// ---- a key function record ----
// Kind bits: the low 32 bits, so the signed number they make is the same
// ("EKFunc": -2147483648 is 0x80000000).
inline constexpr sWhole kEKFunc{"EKFunc", 0, kUInt32Max, 0, Beyond::Cut, Spelling::Any, 1, false};
// Modifier masks: the low 16 bits ("CombKeyMask": 65537 is Control).
inline constexpr sWhole kCombKeyMask{"CombKeyMask", 0, kUInt16Max, 0, Beyond::Cut, Spelling::Any, 1, false};
// Also of a dial's mouse class.
inline constexpr sWhole kModifyKeyForMouse{"ModifyKeyForMouse", 0, kUInt16Max, 0, Beyond::Cut, Spelling::Any, 1, false};
// A member of "Keys", kept as stored: -1 (no key) when it reads as absent.
inline constexpr sWhole kKeyCode{"Keys", kInt32Min, kInt32Max, -1, Beyond::Absent, Spelling::Any, 1, false};

// ---- a dial ----
// The low 32 bits: a type of none of the four shows no title and is no dial.
inline constexpr sWhole kMKeyType{"MKeyType", 0, kUInt32Max, 0, Beyond::Cut, Spelling::Any, 1, false};
// A member of a custom direction's "Keys": one byte of the key table.
inline constexpr sWhole kKeyByte{"Keys", 0, 0xFF, -1, Beyond::Absent, Spelling::Any, 1, false};

} // namespace NumberRanges
