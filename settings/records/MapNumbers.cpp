#include "settings/records/MapNumbers.h"

#include <cmath>

namespace MapNumbers {

bool IsFraction(double v)
{
    return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}

float Held(double v, float low, float high)
{
    if (!(v >= double(low)))
        return low;
    return v > double(high) ? high : float(v);
}

bool ReadCalibration(const Json::Value& list, std::vector<int64_t>& values)
{
    values.clear();
    if (!list.isArray())
        return false;
    for (const Json::Value& v : list) {
        // A whole real of the range counts, as the store has always read it.
        if (!v.isInt64()) {
            values.clear();
            return false;
        }
        values.push_back(v.asInt64());
    }
    return true;
}

} // namespace MapNumbers
