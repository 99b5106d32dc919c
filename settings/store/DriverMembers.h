// The members of the settings file the driver writes itself, each in the
// file as it is: a device's display ("ScreenNum" and the part of it mapped,
// which a switch sets to the whole display) and a dial's function group
// ("CurGroupIndex" of a dial of a key group, of the device or of one of its
// application entries). Both programs take them from here: the driver's
// writers change only these, and the configuration application's save
// carries over what the driver wrote since it last met the file.
#pragma once

#include <json/json.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace DriverMembers {

// A device's display members, the display's number first.
constexpr const char* kDisplay[] = {"ScreenNum", "ScreenMapAreaLeft", "ScreenMapAreaTop", "ScreenMapAreaRight",
                                    "ScreenMapAreaBottom"};
// A dial's function group.
constexpr const char* kDialGroup = "CurGroupIndex";

// A device node's display members for display `n` (-1: all displays), the
// whole of it mapped, and a node given them.
std::vector<std::pair<std::string, Json::Value>> DisplayMembers(int n);
void SetDisplay(Json::Value& device, int n);

// The display a device node maps to: "ScreenNum" when it names all
// displays (-1) or one of the first kDisplays, else display 0, where the
// mapping puts any other number (so that counting on from it cannot overflow).
constexpr int kDisplays = 64;
int DisplayOf(const Json::Value& device);

// The number of a dial's function groups, and the group a dial is on:
// "CurGroupIndex" when it names one, else the first.
constexpr int kDialGroups = 4;
int DialGroupOf(const Json::Value& dial);

// The name of dial `mkey` in a dial map.
std::string DialName(int mkey);
// Dial `name` of key group `group` of a device node or application entry,
// where both programs read it (EKGroups::Maps: the flat map while the group
// is not made); null when a part is missing or is no object. Nothing is
// added.
const Json::Value* Dial(const Json::Value& owner, const std::string& group, const std::string& name);
const Json::Value* Dial(const Json::Value& owner, const std::string& group, int mkey);
Json::Value* Dial(Json::Value& owner, const std::string& group, int mkey);
// Sets the function group of dial `name` in key group `group` of the owner:
// in the group, made from the flat maps first when it is not in the file
// (EKGroups), never in the flat map that the other groups not made read.
// False, nothing changed, when the owner or a part on the way cannot hold
// members.
bool SetDialGroup(Json::Value& owner, const std::string& group, const std::string& name, const Json::Value& value);

// Where a driver member lies: in the node of a device or of one of its
// application entries (`node`, a key that stays when entries move within
// "Apps"), and for a dial's function group in dial `dial` of key group
// `group`, or of the flat map that an earlier version stepped.
struct sPlace {
    enum Kind { Display, FlatDial, GroupDial };
    Kind kind = Display;
    std::string node;
    std::string group;
    std::string dial;
    const char* member = nullptr;
    // Names the place among all of a tree.
    std::string Key() const;
    // The same dial in the node's flat map.
    sPlace Flat() const;
};

// The name of an application entry among the entries of its device, one
// rule in both programs: its trimmed path (EKApps::PathOf; empty when it
// has none that is a text), with how many entries of that name come
// before it (its rank).
std::string EntryName(const Json::Value& entry);

// `visit(key, node)` for the node of every device and of each of its
// application entries in `root`: an entry's key holds its name and how
// many entries of the same name come before it. `goOn()` is asked before
// each node; false stops the walk (and is returned).
template <typename Visit, typename GoOn>
bool ForEachNode(Json::Value& root, const Visit& visit, const GoOn& goOn)
{
    if (!root.isObject())
        return true;
    const std::string sep(1, '\x1f');
    for (const std::string& dev : root.getMemberNames()) {
        Json::Value& node = root[dev];
        if (!node.isObject())
            continue;
        if (!goOn())
            return false;
        visit(dev, node);
        if (!node.isMember("Apps") || !node["Apps"].isArray())
            continue;
        std::map<std::string, int> seen;   // entries of the same path, in order
        for (Json::Value& entry : node["Apps"]) {
            if (!entry.isObject())
                continue;
            if (!goOn())
                return false;
            const std::string name = EntryName(entry);
            visit(dev + sep + "app:" + name + sep + std::to_string(seen[name]++), entry);
        }
    }
    return true;
}

template <typename Visit>
void ForEachNode(Json::Value& root, const Visit& visit)
{
    ForEachNode(root, visit, [] { return true; });
}

// `visit(place, owner)` for every place of a driver member in `root`: the
// owner object (the device node, or the dial) is there, the member may be
// absent. Nothing is added.
// `goOn()` is asked before each node; false stops the walk (and is returned).
template <typename Visit, typename GoOn>
bool ForEach(Json::Value& root, const Visit& visit, const GoOn& goOn)
{
    return ForEachNode(root, [&](const std::string& key, Json::Value& node) {
        sPlace place;
        place.node = key;
        if (key.find('\x1f') == std::string::npos) {
            for (const char* member : kDisplay) {
                place.member = member;
                visit(place, node);
            }
        }
        place.member = kDialGroup;
        auto inMaps = [&](Json::Value& maps) {
            if (!maps.isObject() || !maps.isMember("MKeys") || !maps["MKeys"].isObject())
                return;
            Json::Value& mkeys = maps["MKeys"];
            for (const std::string& m : mkeys.getMemberNames()) {
                if (!mkeys[m].isObject())
                    continue;
                place.dial = m;
                visit(place, mkeys[m]);
            }
        };
        place.kind = sPlace::FlatDial;
        inMaps(node);
        if (!node.isMember("KeyGroup") || !node["KeyGroup"].isObject())
            return;
        Json::Value& groups = node["KeyGroup"];
        place.kind = sPlace::GroupDial;
        for (const std::string& g : groups.getMemberNames()) {
            place.group = g;
            inMaps(groups[g]);
        }
    }, goOn);
}

template <typename Visit>
void ForEach(Json::Value& root, const Visit& visit)
{
    ForEach(root, visit, [] { return true; });
}

} // namespace DriverMembers
