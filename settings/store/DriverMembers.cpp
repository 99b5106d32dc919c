/*
 * Reads and sets a device's display and a dial's function group, and builds the keys that tell
 * such places apart. Numbers out of range read as 0 without being corrected in the JSON. Dial
 * lookups go through EKGroups::Maps and may end in the flat maps, while SetDialGroup goes through
 * EKGroups::ForChange and so writes into the group itself.
 */
#include "settings/store/DriverMembers.h"

#include "common/base/ZJsonRead.h"
#include "settings/store/EKApps.h"
#include "settings/store/EKGroups.h"
#include "settings/store/EKTree.h"

namespace DriverMembers {

std::string EntryName(const Json::Value& entry) { return EKApps::PathOf(entry).toStdString(); }

std::vector<std::pair<std::string, Json::Value>> DisplayMembers(int n)
{
    // The values follow the order of kDisplay: left and top 0, right and bottom 1. Reordering
    // those names would put the values under the wrong members.
    return {{kDisplay[0], n}, {kDisplay[1], 0}, {kDisplay[2], 0}, {kDisplay[3], 1}, {kDisplay[4], 1}};
}

void SetDisplay(Json::Value& device, int n)
{
    for (const auto& m : DisplayMembers(n))
        device[m.first] = m.second;
}

int DisplayOf(const Json::Value& device)
{
    const int n = ZJson::Int(device, kDisplay[0]);
    // With 64 displays, 63 and -1 are kept, while 64 and -2 give 0.
    return n >= -1 && n < kDisplays ? n : 0;
}

int DialGroupOf(const Json::Value& dial)
{
    const int group = ZJson::Int(dial, kDialGroup);
    return group >= 0 && group < kDialGroups ? group : 0;
}

std::string DialName(int mkey) { return "MKey" + std::to_string(mkey); }

const Json::Value* Dial(const Json::Value& owner, const std::string& group, const std::string& name)
{
    const Json::Value& mkeys = ZJson::Member(EKGroups::Maps(owner, group), "MKeys");
    const Json::Value& dial = ZJson::Member(mkeys, name.c_str());
    return dial.isObject() ? &dial : nullptr;
}

const Json::Value* Dial(const Json::Value& owner, const std::string& group, int mkey)
{
    return Dial(owner, group, DialName(mkey));
}

Json::Value* Dial(Json::Value& owner, const std::string& group, int mkey)
{
    return const_cast<Json::Value*>(Dial(static_cast<const Json::Value&>(owner), group, mkey));
}

bool SetDialGroup(Json::Value& owner, const std::string& group, const std::string& name, const Json::Value& value)
{
    const auto enterable = [](const Json::Value& v) { return v.isObject() || v.isNull(); };
    const Json::Value& mkeys = ZJson::Member(EKGroups::Maps(owner, group), "MKeys");
    // Checked before ForChange, which may already add the group, so a refusal here leaves the
    // owner unchanged. Null passes because jsoncpp makes it an object once a member is set.
    if (!enterable(owner) || !enterable(mkeys) || !enterable(ZJson::Member(mkeys, name.c_str())))
        return false;
    Json::Value* maps = EKGroups::ForChange(owner, group);
    Json::Value* slot = EKTree::At(EKTree::Path(maps, {"MKeys", name}), kDialGroup);
    if (!slot)
        return false;
    *slot = value;
    return true;
}

std::string sPlace::Key() const
{
    // Separators keep the parts from running together, as group "1" with dial "2x" and group "12"
    // with dial "x" would. A flat dial has '\x1e' where the group's name goes. The member must be
    // set before this is called.
    const std::string sep(1, '\x1f');
    switch (kind) {
    case Display: return node + sep + member;
    case FlatDial: return node + sep + '\x1e' + sep + dial + sep + member;
    case GroupDial: break;
    }
    return node + sep + group + sep + dial + sep + member;
}

sPlace sPlace::Flat() const
{
    sPlace flat = *this;
    flat.kind = FlatDial;
    flat.group.clear();
    return flat;
}

} // namespace DriverMembers
