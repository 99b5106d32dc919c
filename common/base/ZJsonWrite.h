// The one writer of the files the programs rewrite, in both programs: what
// the reader of such files takes (ZStrCoding::ParseJsonFile) comes back with
// the same meaning. Strings as UTF-8 with JSON's escapes (bytes that are no
// UTF-8, which that reader never gives, as U+FFFD, so the text is always
// UTF-8), integers in decimal, reals with 17 significant digits and always a
// point or an exponent (so they read back as reals), a number that is not
// finite, which no reader takes, as null. Members in their order in the tree.
//
// Two forms of the same text: compact (the settings file's: no blanks, byte
// for byte jsoncpp's stream writer without indentation for such trees) and
// indented (three blanks a level, " : " between name and value, one line
// break at the end), for the files a user may read.
#pragma once

#include <json/json.h>
#include <functional>
#include <string>

namespace ZJson {

// Appends the text of `value` to `out`.
void AppendCompact(const Json::Value& value, std::string& out);
std::string CompactText(const Json::Value& value);
// The same, asking `goOn` every few hundred values whether to go on; false
// (`out` then holds a part) when it said no.
bool AppendCompact(const Json::Value& value, std::string& out, const std::function<bool()>& goOn);
// The text of the object `value` with the members of the object `replacing`
// in place of its own of the same names, or added where the object would
// hold them: the text of `value` changed so, without changing it.
bool AppendCompact(const Json::Value& value, const Json::Value& replacing, std::string& out,
                   const std::function<bool()>& goOn);

void AppendIndented(const Json::Value& value, std::string& out);
std::string IndentedText(const Json::Value& value);

} // namespace ZJson
