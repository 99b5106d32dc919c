#include "settings/records/sPreciseModeCfg.h"

#include "common/base/ZJsonRead.h"
#include "settings/records/MapNumbers.h"

#include <cmath>
#include <limits>

namespace {

// A double beyond the float range reads as the largest float of its sign:
// never a narrowing it cannot survive, nor an infinity no reader takes back
// (such an area is not valid, and refused).
float ToFloat(double d)
{
    const float most = std::numeric_limits<float>::max();
    return std::isnan(d) ? most : MapNumbers::Held(d, -most, most);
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
