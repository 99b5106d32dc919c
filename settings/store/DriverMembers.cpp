#include "settings/store/DriverMembers.h"

#include "common/base/ZJsonRead.h"
#include "settings/store/EKGroups.h"

namespace DriverMembers {

std::vector<std::pair<std::string, Json::Value>> DisplayMembers(int n)
{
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
    return n >= -1 && n < kDisplays ? n : 0;
}

int DialGroupOf(const Json::Value& dial)
{
    const int group = ZJson::Int(dial, kDialGroup);
    return group >= 0 && group < kDialGroups ? group : 0;
}

const Json::Value* Dial(const Json::Value& owner, const std::string& group, int mkey)
{
    const Json::Value& mkeys = ZJson::Member(EKGroups::Maps(owner, group), "MKeys");
    const Json::Value& dial = ZJson::Member(mkeys, ("MKey" + std::to_string(mkey)).c_str());
    return dial.isObject() ? &dial : nullptr;
}

Json::Value* Dial(Json::Value& owner, const std::string& group, int mkey)
{
    return const_cast<Json::Value*>(Dial(static_cast<const Json::Value&>(owner), group, mkey));
}

} // namespace DriverMembers
