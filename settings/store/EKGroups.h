// The key groups of a device node or application entry ("KeyGroup"/<n>),
// read the same way by both programs. A group that is not in the file yet
// (no object under its number) reads as the node's flat key maps ("HKeys",
// "SKeys", "MKeys"), which is what it is made of at its first change: the
// factory settings, restored defaults and a group only selected act as
// the pages show them, and reading one writes nothing. Whichever program
// writes into a group first makes it here, so both make it alike.
#pragma once

#include <json/json.h>
#include <string>

namespace EKGroups {

// The flat maps a group is made of.
constexpr const char* kMaps[] = {"HKeys", "SKeys", "MKeys"};

// Group `g` of the node when it is in the file; null otherwise.
const Json::Value* Stored(const Json::Value& node, const std::string& g);
// What the key maps of group `g` are read from: the group when it is in
// the file, else the node itself (its flat maps). Nothing is added.
const Json::Value& Maps(const Json::Value& node, const std::string& g);
Json::Value& Maps(Json::Value& node, const std::string& g);
// What a group holds when its first change makes it: a copy of the node's
// flat maps (kMaps; null where one is absent).
Json::Value Made(const Json::Value& node);
// Makes group `g` from the node's flat maps when it is not in the file
// (a "KeyGroup" or group of another type is replaced); true when made.
bool Make(Json::Value& node, const std::string& g);
// The group a change of group `g` is written into, made first when it is
// not in the file; null when the node can hold no groups.
Json::Value* ForChange(Json::Value& node, const std::string& g);

} // namespace EKGroups
