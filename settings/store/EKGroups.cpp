/*
 * Finds the key maps of a group and makes the group at its first change. Reads go through Maps,
 * which falls back to the node while the group is no object; writes go through ForChange.
 */
#include "settings/store/EKGroups.h"

#include "common/base/ZJsonRead.h"

namespace EKGroups {

const Json::Value* Stored(const Json::Value& node, const std::string& g)
{
    const Json::Value& group = ZJson::Member(ZJson::Member(node, "KeyGroup"), g.c_str());
    return group.isObject() ? &group : nullptr;
}

const Json::Value& Maps(const Json::Value& node, const std::string& g)
{
    const Json::Value* group = Stored(node, g);
    return group ? *group : node;
}

Json::Value& Maps(Json::Value& node, const std::string& g)
{
    return const_cast<Json::Value&>(Maps(static_cast<const Json::Value&>(node), g));
}

Json::Value Made(const Json::Value& node)
{
    Json::Value group(Json::objectValue);
    for (const char* map : kMaps)
        group[map] = ZJson::Member(node, map);
    return group;
}

bool Make(Json::Value& node, const std::string& g)
{
    if (Stored(node, g) || !(node.isObject() || node.isNull()))
        return false;
    Json::Value group = Made(node);
    Json::Value& groups = node["KeyGroup"];
    if (!groups.isObject())
        groups = Json::Value(Json::objectValue);
    // Swapping moves the finished maps in without copying them a second time.
    groups[g].swap(group);
    return true;
}

Json::Value* ForChange(Json::Value& node, const std::string& g)
{
    Make(node, g);
    // Looked up again because Make also returns false for a group that is already there; the
    // result is null only when there is still none.
    return const_cast<Json::Value*>(Stored(node, g));
}

} // namespace EKGroups
