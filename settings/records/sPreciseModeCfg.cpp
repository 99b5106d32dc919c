#include "settings/records/sPreciseModeCfg.h"

#include "common/base/ZJsonRead.h"
#include "settings/records/MapNumbers.h"

#include <limits>

namespace {

// A double beyond the float range reads as an infinity, never as a narrowing
// it cannot survive.
float ToFloat(double d)
{
    if (d > double(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (d < -double(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return float(d);
}

const char* const kKeys[] = { "fScreenMapAreaLeft", "fScreenMapAreaRight", "fScreenMapAreaTop",
                              "fScreenMapAreaBottom", "ScreenName" };
}

Json::Value sPreciseModeCfg::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["fScreenMapAreaLeft"] = double(fScreenMapAreaLeft);
    json["fScreenMapAreaRight"] = double(fScreenMapAreaRight);
    json["fScreenMapAreaTop"] = double(fScreenMapAreaTop);
    json["fScreenMapAreaBottom"] = double(fScreenMapAreaBottom);
    json["ScreenName"] = ScreenName.toUtf8().toStdString();
    return json;
}

bool sPreciseModeCfg::InitWithJson(const Json::Value& json)
{
    if (!json.isObject())
        return false;
    for (const char* key : kKeys)
        if (!json.isMember(key))
            return false;
    fScreenMapAreaLeft = ToFloat(ZJson::Double(json, "fScreenMapAreaLeft"));
    fScreenMapAreaRight = ToFloat(ZJson::Double(json, "fScreenMapAreaRight"));
    fScreenMapAreaTop = ToFloat(ZJson::Double(json, "fScreenMapAreaTop"));
    fScreenMapAreaBottom = ToFloat(ZJson::Double(json, "fScreenMapAreaBottom"));
    ScreenName = ZJson::String(json, "ScreenName");
    return true;
}

bool sPreciseModeCfg::IsValidArea() const
{
    return MapNumbers::IsFraction(fScreenMapAreaLeft) && MapNumbers::IsFraction(fScreenMapAreaRight)
        && MapNumbers::IsFraction(fScreenMapAreaTop) && MapNumbers::IsFraction(fScreenMapAreaBottom);
}
