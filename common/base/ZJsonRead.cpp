/*
 * Turns JSON values into C++ types, testing type and range before jsoncpp is asked to convert. The
 * To functions give the caller's `absent` for a value that does not fit, the Exact ones among them
 * also refusing booleans and fractions, and the Get functions report failure and leave `out`
 * alone. Member gives a null value for a missing key, so a lookup can be passed straight to any of
 * them without a check in between.
 */
#include "common/base/ZJsonRead.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZJson {

const Json::Value& Member(const Json::Value& obj, const char* key)
{
    // Static, because a reference to it is returned; a found member's reference lives only as long
    // as `obj` keeps that member.
    static const Json::Value null;
    // jsoncpp's find accepts only objects and null, so other types must be turned away first.
    if (!obj.isObject())
        return null;
    const Json::Value* found = obj.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : null;
}

bool IsNumeric(const Json::Value& v)
{
    return v.isInt64() || v.isUInt64() || v.isDouble() || v.isBool();
}

namespace {
// jsoncpp's range test (min <= d <= max), and below the power of two above
// max(): 2^63 - 1 is no double and rounds up to 2^63, which no int64_t holds.
template <typename T>
bool RealFits(double d)
{
    const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
    // For int the test against max() decides: 2147483647.5 is refused, although cutting its
    // fraction off would fit.
    return std::isfinite(d) && d >= static_cast<double>(std::numeric_limits<T>::min())
        && d <= static_cast<double>(std::numeric_limits<T>::max()) && d < limit;
}
} // namespace

int64_t ToInt64(const Json::Value& v, int64_t absent)
{
    switch (v.type()) {
    case Json::intValue: return v.asInt64();
    case Json::uintValue: return v.isInt64() ? v.asInt64() : absent;
    // The range is tested before the cast, since casting a double out of range is undefined. The
    // cast cuts towards zero: -2.9 gives -2.
    case Json::realValue: return RealFits<int64_t>(v.asDouble()) ? static_cast<int64_t>(v.asDouble()) : absent;
    case Json::booleanValue: return v.asBool() ? 1 : 0;
    // Null and strings end here: the text "12" is not parsed as a number.
    default: return absent;
    }
}

int ToInt(const Json::Value& v, int absent)
{
    switch (v.type()) {
    case Json::intValue:
    case Json::uintValue: return v.isInt() ? v.asInt() : absent;
    case Json::realValue: return RealFits<int>(v.asDouble()) ? static_cast<int>(v.asDouble()) : absent;
    case Json::booleanValue: return v.asBool() ? 1 : 0;
    default: return absent;
    }
}

unsigned ToUInt(const Json::Value& v, unsigned absent)
{
    switch (v.type()) {
    case Json::intValue:
    case Json::uintValue: return v.isUInt() ? v.asUInt() : absent;
    // The lower bound is 0 itself, so -0.5 is absent and not cut to 0.
    case Json::realValue: return RealFits<unsigned>(v.asDouble()) ? static_cast<unsigned>(v.asDouble()) : absent;
    case Json::booleanValue: return v.asBool() ? 1u : 0u;
    default: return absent;
    }
}

double ToDouble(const Json::Value& v, double absent)
{
    return IsNumeric(v) ? v.asDouble() : absent;
}

bool ToBool(const Json::Value& v, bool absent)
{
    if (v.isBool())
        return v.asBool();
    // Compared as a double, so that 0.5 is true; cut to an integer first it would be false.
    if (v.isInt64() || v.isUInt64() || v.isDouble())
        return v.asDouble() != 0.0;
    return absent;
}

std::string ToStdString(const Json::Value& v, const std::string& absent)
{
    // asString throws for arrays and objects. Null is left out as well, so it gives `absent` and
    // not an empty string.
    if (v.isString() || v.isNumeric() || v.isBool())
        return v.asString();
    return absent;
}

QString ToQString(const Json::Value& v, const QString& absent)
{
    if (v.isString() || v.isNumeric() || v.isBool())
        return QString::fromStdString(v.asString());
    return absent;
}

QString ToText(const Json::Value& v, const QString& absent)
{
    if (!v.isString())
        return absent;
    const char* begin = nullptr;
    const char* end = nullptr;
    // Gives pointers into the string held by `v`, with its true length, so zero bytes inside it
    // are seen: "ab\0cd" becomes "ab".
    v.getString(&begin, &end);
    return QString::fromUtf8(begin, static_cast<int>(std::find(begin, end, '\0') - begin));
}

int64_t ToExactInt64(const Json::Value& v, int64_t absent)
{
    // isInt64 also accepts an unsigned value that fits and a real such as 3.0, so asInt64 neither
    // throws nor cuts anything off here.
    return v.isInt64() ? v.asInt64() : absent;
}

int ToExactInt(const Json::Value& v, int absent)
{
    return v.isInt() ? v.asInt() : absent;
}

unsigned ToExactUInt(const Json::Value& v, unsigned absent)
{
    return v.isUInt() ? v.asUInt() : absent;
}

bool GetText(const Json::Value& v, QString& out)
{
    if (!v.isString())
        return false;
    out = QString::fromStdString(v.asString());
    return true;
}

bool GetInt64(const Json::Value& v, qint64& out)
{
    if (!v.isInt64())
        return false;
    out = v.asInt64();
    return true;
}

bool GetBool(const Json::Value& v, bool& out)
{
    if (!v.isBool())
        return false;
    out = v.asBool();
    return true;
}

bool GetNumber(const Json::Value& v, double& out)
{
    // The order matters: asDouble is reached only for a numeric value, so a string or an array
    // cannot make it throw.
    if (!v.isNumeric() || v.isBool() || !std::isfinite(v.asDouble()))
        return false;
    out = v.asDouble();
    return true;
}

} // namespace ZJson
