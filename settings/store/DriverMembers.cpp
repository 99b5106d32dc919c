#include "settings/store/DriverMembers.h"

#include "common/base/ZJsonRead.h"
#include "settings/store/EKGroups.h"

namespace DriverMembers {

void SetDisplay(Json::Value& device, int n)
{
    device[kDisplay[0]] = n;
    device[kDisplay[1]] = 0;
    device[kDisplay[2]] = 0;
    device[kDisplay[3]] = 1;
    device[kDisplay[4]] = 1;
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
