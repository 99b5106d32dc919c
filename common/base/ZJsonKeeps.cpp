/*
 * Compares two jsoncpp trees by recursion and names the first place where they part. Keeps and
 * SameMeaning start with an empty path and pass it down; the level that finds a mismatch returns
 * false, and each caller on the way out puts its own step in front, so the path grows from the
 * leaf to the root. Keeps is one-sided, so what only `written` holds goes unnoticed, while
 * SameMeaning takes both sides alike.
 */
#include "common/base/ZJsonKeeps.h"

namespace ZJson {

namespace {

// 0 and false do hold something: only null and empty strings or containers may be lost.
bool HoldsNothing(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue: return true;
    case Json::stringValue: return v.asString().empty();
    case Json::arrayValue:
    case Json::objectValue: return v.empty();
    default: return false;
    }
}

bool IsNumber(const Json::Value& v)
{
    return v.type() == Json::intValue || v.type() == Json::uintValue || v.type() == Json::realValue;
}

bool SameNumber(const Json::Value& a, const Json::Value& b)
{
    // Whole numbers are compared as integers, as a double has 53 bits of precision: 2^53 and 2^53
    // + 1 would come out equal.
    if (a.type() != Json::realValue && b.type() != Json::realValue) {
        if (a.isInt64() && b.isInt64())
            return a.asInt64() == b.asInt64();
        // At least one value does not fit int64 here, so -1 against 2^63 fails at isUInt64 instead
        // of wrapping round.
        return a.isUInt64() && b.isUInt64() && a.asUInt64() == b.asUInt64();
    }
    return a.asDouble() == b.asDouble();
}

bool KeepsAt(const Json::Value& written, const Json::Value& read, std::string& at)
{
    if (HoldsNothing(read))
        return true;
    if (IsNumber(read))
        return IsNumber(written) && SameNumber(written, read);
    if (read.type() != written.type())
        return false;
    if (read.isObject()) {
        for (auto it = read.begin(); it != read.end(); ++it) {
            const std::string name = it.name();
            // An absent member is compared as null: that passes where `read` holds nothing and
            // fails for any other value.
            const Json::Value& kept = written.isMember(name) ? written[name] : Json::Value::nullSingleton();
            if (!KeepsAt(kept, *it, at)) {
                // For `read` {"a":[1,2]} and `written` {"a":[1,3]} the array level gives "[1]" and
                // this one makes it "/a[1]".
                at = "/" + name + at;
                return false;
            }
        }
        return true;
    }
    if (read.isArray()) {
        // The length is tested first, so the place named is the first missing index even when an
        // earlier element differs too.
        if (written.size() < read.size()) {
            at = "[" + std::to_string(written.size()) + "]";
            return false;
        }
        for (Json::ArrayIndex i = 0; i < read.size(); ++i) {
            if (!KeepsAt(written[i], read[i], at)) {
                at = "[" + std::to_string(i) + "]" + at;
                return false;
            }
        }
        return true;
    }
    return written == read;
}

bool SameAt(const Json::Value& a, const Json::Value& b, std::string& at)
{
    // Stricter than Keeps: 1 and 1.0 differ here, as one is whole and the other real.
    if (IsNumber(a) || IsNumber(b))
        return IsNumber(a) && IsNumber(b) && (a.type() == Json::realValue) == (b.type() == Json::realValue)
            && SameNumber(a, b);
    if (a.type() != b.type())
        return false;
    if (a.isObject()) {
        // With equal sizes, finding each name of `a` in `b` proves the names the same, so `b`
        // needs no walk of its own. A difference in size is reported at the object itself.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string name = it.name();
            if (!b.isMember(name) || !SameAt(*it, b[name], at)) {
                at = "/" + name + at;
                return false;
            }
        }
        return true;
    }
    if (a.isArray()) {
        if (a.size() != b.size())
            return false;
        for (Json::ArrayIndex i = 0; i < a.size(); ++i) {
            if (!SameAt(a[i], b[i], at)) {
                at = "[" + std::to_string(i) + "]" + at;
                return false;
            }
        }
        return true;
    }
    return a == b;
}

} // namespace

bool SameMeaning(const Json::Value& a, const Json::Value& b, std::string* where)
{
    std::string at;
    const bool same = SameAt(a, b, at);
    // An empty path means that the two roots themselves differ.
    if (!same && where)
        *where = at.empty() ? std::string("/") : at;
    return same;
}

bool Keeps(const Json::Value& written, const Json::Value& read, std::string* where)
{
    std::string at;
    const bool kept = KeepsAt(written, read, at);
    if (!kept && where)
        *where = at.empty() ? std::string("/") : at;
    return kept;
}

} // namespace ZJson
