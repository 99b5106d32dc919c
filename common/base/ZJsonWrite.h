// JSON text of a value in the compact form of jsoncpp's stream writer with
// no indentation, no comments and UTF-8 kept (the settings file's form), byte
// for byte, written straight into one string.
#pragma once

#include <json/json.h>
#include <string>

namespace ZJson {

// Appends the text of `value` to `out`.
void AppendCompact(const Json::Value& value, std::string& out);
std::string CompactText(const Json::Value& value);

} // namespace ZJson
