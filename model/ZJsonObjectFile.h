// Files of the configuration application that hold one JSON object
// ("Setting.json", "pen.json"): read whole, written whole in the indented
// form of the one writer (ZJson::IndentedText) through a temporary file, by
// the rule of ZUserFile. Like the settings file, they are never read or
// written on the thread kept off it (IEKeySetting::KeepFileOff): work there
// is counted.
#pragma once

#include <QString>
#include <json/json.h>

namespace ZJsonObjectFile {

// Reads the object of `path` into `value`. A file that holds nothing gives
// false and leaves `value` as it was. A damaged one is kept aside (ZBadFile)
// and the user told; `value` becomes null and the answer is false.
bool Load(const QString& path, Json::Value& value);

// Writes `value` as indented text (no terminating zero) atomically; folders
// are created. A damaged file is written over only once it is kept aside,
// an unreadable one never. False, and the user told, when the file was not
// written.
bool Save(const QString& path, const Json::Value& value);

// The save of a change just made: the text of `value` now, written as Save
// does by the store's thread (StoreSaver) after the work asked before it
// when this is the thread kept off the files (the window's), else at once.
// A text that did not land is written with the next save of the file, or
// at the program's end (LatestText::WriteAll); an older one never after it.
void SaveChange(const QString& path, const Json::Value& value);

} // namespace ZJsonObjectFile
