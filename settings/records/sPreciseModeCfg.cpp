#include "settings/records/sPreciseModeCfg.h"

#include "common/base/ZJsonRead.h"

namespace {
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
    fScreenMapAreaLeft = float(ZJson::Double(json, "fScreenMapAreaLeft"));
    fScreenMapAreaRight = float(ZJson::Double(json, "fScreenMapAreaRight"));
    fScreenMapAreaTop = float(ZJson::Double(json, "fScreenMapAreaTop"));
    fScreenMapAreaBottom = float(ZJson::Double(json, "fScreenMapAreaBottom"));
    ScreenName = ZJson::String(json, "ScreenName");
    return true;
}
