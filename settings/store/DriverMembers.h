// The members of the settings file the driver writes itself, each in the
// file as it is: a device's display ("ScreenNum" and the part of it mapped,
// which a switch sets to the whole display) and a dial's function group
// ("CurGroupIndex" of a dial of any key group, or of the flat map that a
// group not made yet reads, of the device or of one of its application
// entries). Both programs take them from here: the driver's writers change
// only these, and the configuration application's save carries over what
// the driver wrote since it last met the file.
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

// Dial `mkey` of key group `group` of a device node or application entry,
// where both programs read it (EKGroups::Maps); null when a part is missing
// or is no object. Nothing is added.
const Json::Value* Dial(const Json::Value& owner, const std::string& group, int mkey);
Json::Value* Dial(Json::Value& owner, const std::string& group, int mkey);

// `visit(key, owner, member)` for every place of a driver member in `root`:
// the owner object is there, the member may be absent; the key names the
// place, and stays when application entries move within "Apps". Nothing is
// added.
template <typename Visit>
void ForEach(Json::Value& root, const Visit& visit)
{
    if (!root.isObject())
        return;
    const std::string sep(1, '\x1f');
    // The dials of a map: of a key group, or the flat one ("\x1e") that a
    // group not made yet reads.
    auto inMaps = [&](Json::Value& maps, const std::string& at) {
        if (!maps.isObject() || !maps.isMember("MKeys") || !maps["MKeys"].isObject())
            return;
        Json::Value& mkeys = maps["MKeys"];
        for (const std::string& m : mkeys.getMemberNames()) {
            if (mkeys[m].isObject())
                visit(at + sep + m + sep + kDialGroup, mkeys[m], kDialGroup);
        }
    };
    auto dials = [&](Json::Value& node, const std::string& at) {
        inMaps(node, at + sep + '\x1e');
        if (!node.isMember("KeyGroup") || !node["KeyGroup"].isObject())
            return;
        Json::Value& groups = node["KeyGroup"];
        for (const std::string& g : groups.getMemberNames())
            inMaps(groups[g], at + sep + g);
    };
    for (const std::string& dev : root.getMemberNames()) {
        Json::Value& node = root[dev];
        if (!node.isObject())
            continue;
        for (const char* member : kDisplay)
            visit(dev + sep + member, node, member);
        dials(node, dev);
        if (!node.isMember("Apps") || !node["Apps"].isArray())
            continue;
        Json::Value& apps = node["Apps"];
        std::map<std::string, int> seen;   // entries of the same path, in order
        for (Json::Value& entry : apps) {
            if (!entry.isObject())
                continue;
            const Json::Value& path = entry.isMember("AppPath") ? entry["AppPath"] : Json::Value();
            const std::string name = path.isString() ? path.asString() : std::string();
            dials(entry, dev + sep + "app:" + name + sep + std::to_string(seen[name]++));
        }
    }
}

} // namespace DriverMembers
