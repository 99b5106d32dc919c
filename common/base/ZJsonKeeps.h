// Whether a text written back keeps everything a text read held: the check
// that a save after a read loses nothing of the user's, or changes nothing.
#pragma once

#include <json/json.h>
#include <string>

namespace ZJson {

// Whether `written` keeps everything `read` holds, as a save after a read
// must: every member of an object with a value kept, every element of an
// array in its place (more may follow), equal strings and booleans, numbers
// of equal value; a value that holds nothing (null, "", [], {}) is kept by
// anything, absence included. False, with the first place that is
// not kept in `where` (when given), otherwise.
bool Keeps(const Json::Value& written, const Json::Value& read, std::string* where = nullptr);

// Whether two trees mean the same: the same members and elements, equal
// strings and booleans, numbers of equal value and kind (whole or real,
// whatever the integer type). False with the first place that differs in
// `where` (when given).
bool SameMeaning(const Json::Value& a, const Json::Value& b, std::string* where = nullptr);

} // namespace ZJson
