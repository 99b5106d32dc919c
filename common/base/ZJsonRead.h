// Type-checked reads of JSON values. jsoncpp throws when a value cannot be
// converted; these read such a value like an absent one (null), so files and
// mails written by others can never crash a reader. Conversions that jsoncpp
// allows (null, booleans, numbers in range, truncated reals) behave as in jsoncpp.
#pragma once

#include <QString>
#include <json/json.h>
#include <cstdint>

namespace ZJson {

// The member `key` of an object; null when `obj` is no object or lacks it.
const Json::Value& Member(const Json::Value& obj, const char* key);

bool IsNumeric(const Json::Value& v); // int, uint, real or bool

int64_t ToInt64(const Json::Value& v, int64_t absent = 0);
int ToInt(const Json::Value& v, int absent = 0);
unsigned ToUInt(const Json::Value& v, unsigned absent = 0);
double ToDouble(const Json::Value& v, double absent = 0.0);
bool ToBool(const Json::Value& v, bool absent = false);
// Strings as UTF-8; numbers and booleans as their text; arrays and objects are absent.
QString ToQString(const Json::Value& v, const QString& absent = QString());
std::string ToStdString(const Json::Value& v, const std::string& absent = std::string());

// Strict reads for values that must have their own type. Text: strings only,
// as UTF-8 up to their first zero byte. Exact integers: whole numbers that fit
// the type (integral reals included); booleans and fractions are absent.
QString ToText(const Json::Value& v, const QString& absent = QString());
int64_t ToExactInt64(const Json::Value& v, int64_t absent = 0);
int ToExactInt(const Json::Value& v, int absent = 0);
unsigned ToExactUInt(const Json::Value& v, unsigned absent = 0);

inline int64_t Int64(const Json::Value& obj, const char* key, int64_t absent = 0)
{
    return ToInt64(Member(obj, key), absent);
}
inline int Int(const Json::Value& obj, const char* key, int absent = 0)
{
    return ToInt(Member(obj, key), absent);
}
inline unsigned UInt(const Json::Value& obj, const char* key, unsigned absent = 0)
{
    return ToUInt(Member(obj, key), absent);
}
inline double Double(const Json::Value& obj, const char* key, double absent = 0.0)
{
    return ToDouble(Member(obj, key), absent);
}
inline bool Bool(const Json::Value& obj, const char* key, bool absent = false)
{
    return ToBool(Member(obj, key), absent);
}
inline QString String(const Json::Value& obj, const char* key, const QString& absent = QString())
{
    return ToQString(Member(obj, key), absent);
}

inline QString Text(const Json::Value& obj, const char* key, const QString& absent = QString())
{
    return ToText(Member(obj, key), absent);
}
inline int64_t ExactInt64(const Json::Value& obj, const char* key, int64_t absent = 0)
{
    return ToExactInt64(Member(obj, key), absent);
}
inline int ExactInt(const Json::Value& obj, const char* key, int absent = 0)
{
    return ToExactInt(Member(obj, key), absent);
}
inline unsigned ExactUInt(const Json::Value& obj, const char* key, unsigned absent = 0)
{
    return ToExactUInt(Member(obj, key), absent);
}

// Checked reads, for protocols that refuse a value of another type: true, with
// `out` set, only when the value holds that type itself; `out` is left as it
// was otherwise. Text: a string. Int64: a whole number that fits (integral
// reals included, booleans not). Bool: a boolean. Number: a finite number
// that is no boolean.
bool GetText(const Json::Value& v, QString& out);
bool GetInt64(const Json::Value& v, qint64& out);
bool GetBool(const Json::Value& v, bool& out);
bool GetNumber(const Json::Value& v, double& out);

inline bool GetText(const Json::Value& obj, const char* key, QString& out)
{
    return GetText(Member(obj, key), out);
}
inline bool GetInt64(const Json::Value& obj, const char* key, qint64& out)
{
    return GetInt64(Member(obj, key), out);
}
inline bool GetBool(const Json::Value& obj, const char* key, bool& out)
{
    return GetBool(Member(obj, key), out);
}
inline bool GetNumber(const Json::Value& obj, const char* key, double& out)
{
    return GetNumber(Member(obj, key), out);
}

} // namespace ZJson
