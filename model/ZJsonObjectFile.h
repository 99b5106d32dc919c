// Files of the configuration application that hold one JSON object: read
// whole, written whole with the styled writer through a temporary file.
#pragma once

#include <QString>
#include <json/json.h>

namespace ZJsonObjectFile {

// Reads the object of `path` into `value`. A missing or empty file gives
// false and leaves `value` as it was. A file that is not exactly one object
// (text after it included) is kept aside as "<path>.bad" (one copy), `value`
// becomes null and the answer is false.
bool Load(const QString& path, Json::Value& value);

// Writes `value` as styled text (no terminating zero) atomically; folders
// are created. False when the file could not be written.
bool Save(const QString& path, const Json::Value& value);

} // namespace ZJsonObjectFile
