// Checks of the numbers that map the tablet to the screens, as the settings
// file and the mails carry them; both programs' readers take them through
// these, so a number no arithmetic can use is refused where it enters.
#pragma once

#include <json/json.h>
#include <cstdint>
#include <vector>

namespace MapNumbers {

// A fraction of a display's or of the tablet's width or height: 0 to 1.
bool IsFraction(double v);

// A number read as a float held within [low, high] (a number that is not
// one reads as `low`): never an infinity a save would write.
float Held(double v, float low, float high);

// A pen display's calibration ("CalibrateParam"): an array of whole numbers
// of the 64-bit range. True with them in `values`; false, `values` empty,
// when `list` is no array or one of its members is no such number.
bool ReadCalibration(const Json::Value& list, std::vector<int64_t>& values);

} // namespace MapNumbers
