/*
 * Turns a JSON value into a number by the rules of one row. Read asks Find and falls back on the
 * row's absent value; Find looks the member up and hands it to Of. Of checks the spelling, places
 * the number against the range, and lets Placed choose between the value, the nearer edge and
 * nothing.
 */
#include "settings/records/NumberRanges.h"

#include <cmath>

namespace NumberRanges {

namespace {

// Where a number lies against a range.
enum class Place { Within, Below, Above, None };

template <typename T, typename Row>
std::optional<T> Placed(Place place, T value, const Row& row)
{
    switch (place) {
    case Place::Within: return value;
    case Place::Below: return row.beyond == Beyond::Held ? std::optional<T>(row.low) : std::nullopt;
    case Place::Above: return row.beyond == Beyond::Held ? std::optional<T>(row.high) : std::nullopt;
    // Not a number has no nearer edge, so it reads as absent even in a row that holds.
    default: return std::nullopt;
    }
}

bool Spelled(const Json::Value& v, Spelling spelling)
{
    switch (v.type()) {
    case Json::intValue:
    case Json::uintValue: return spelling != Spelling::Real;
    case Json::realValue:
        return spelling == Spelling::Whole ? std::trunc(v.asDouble()) == v.asDouble() : spelling != Spelling::Integer;
    default: return false;
    }
}

} // namespace

std::optional<int64_t> Of(const Json::Value& v, const sWhole& row)
{
    // The 0 put in for null passes the same checks, so a held row starting at 1 would give 1.
    if (v.isNull())
        return row.nullIsZero ? Of(Json::Value(0), row) : std::nullopt;
    if (!Spelled(v, row.spelling))
        return std::nullopt;
    int64_t n = 0;
    Place place = Place::Within;
    // jsoncpp also counts a real such as 2.0 as an Int64, so the last branch gets fractions and
    // reals beyond 64 bits.
    if (v.isInt64()) {
        n = v.asInt64();
    } else if (v.type() == Json::uintValue) {
        place = Place::Above;   // beyond the 64-bit integers
    } else {
        // Truncation goes towards zero, so -0.5 becomes 0 and lies within a row from 0. The limits
        // are tested before the cast, which is undefined for a double outside the 64-bit range.
        const double d = std::trunc(v.asDouble());
        if (std::isnan(d))
            place = Place::None;
        else if (d < -std::ldexp(1.0, 63))
            place = Place::Below;
        else if (d >= std::ldexp(1.0, 63))
            place = Place::Above;
        else
            n = static_cast<int64_t>(d);
    }
    // Cutting comes before the range test, which would place -1 below 0; with `high` 0xFFFF it
    // gives 65535.
    if (row.beyond == Beyond::Cut)
        return place == Place::Within ? std::optional<int64_t>(int64_t(uint64_t(n) & uint64_t(row.high)))
                                      : std::nullopt;
    if (place == Place::Within)
        place = n < row.low ? Place::Below : n > row.high ? Place::Above : Place::Within;
    if (place == Place::Within && row.step > 1 && (n - row.low) % row.step != 0)
        return std::nullopt;
    return Placed(place, n, row);
}

std::optional<double> Of(const Json::Value& v, const sReal& row)
{
    if (v.isNull())
        return row.nullIsZero ? Of(Json::Value(0.0), row) : std::nullopt;
    if (!Spelled(v, row.spelling))
        return std::nullopt;
    const double d = v.asDouble();
    // Infinities compare like other numbers and end at an edge when the row holds.
    const Place place = std::isnan(d) ? Place::None
        : d < row.low                 ? Place::Below
        : d > row.high                ? Place::Above
                                      : Place::Within;
    return Placed(place, d, row);
}

std::optional<int64_t> Find(const Json::Value& node, const sWhole& row)
{
    // A member not there reads as absent, also for a row that reads null as 0.
    const Json::Value* v = node.isObject() ? node.find(row.key, row.key + std::char_traits<char>::length(row.key))
                                           : nullptr;
    return v ? Of(*v, row) : std::nullopt;
}

std::optional<double> Find(const Json::Value& node, const sReal& row)
{
    const Json::Value* v = node.isObject() ? node.find(row.key, row.key + std::char_traits<char>::length(row.key))
                                           : nullptr;
    return v ? Of(*v, row) : std::nullopt;
}

int64_t Read(const Json::Value& node, const sWhole& row) { return Find(node, row).value_or(row.absent); }

double Read(const Json::Value& node, const sReal& row) { return Find(node, row).value_or(row.absent); }

} // namespace NumberRanges
