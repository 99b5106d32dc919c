// An application entry of the settings file as the application writes it:
// a curve, eight express keys, four soft keys and two dials of two function
// groups, in its selected key group.
#pragma once

#include <json/json.h>

#include <string>

// `curve` sets the curve's middle point, so entries can differ in it.
inline Json::Value BenchAppEntry(const std::string& path, int curve)
{
    Json::Value app(Json::objectValue);
    app["AppPath"] = path;
    app["Ctr0X"] = 0;
    app["Ctr0Y"] = 0;
    app["Ctr1X"] = 100 + curve % 5000;
    app["Ctr1Y"] = 50 + curve / 5000;
    app["Ctr2X"] = 12000;
    app["Ctr2Y"] = 12000;
    Json::Value& group = app["KeyGroup"]["0"];
    for (int k = 0; k < 8; ++k) {
        Json::Value& key = group["HKeys"]["key" + std::to_string(k)];
        key["EKFunc"] = 1;
        key["Keys"].append(k + 10);
        key["KeyName"] = "Key " + std::to_string(k);
    }
    for (int k = 0; k < 4; ++k)
        group["SKeys"]["key" + std::to_string(k)]["EKFunc"] = 1;
    for (int m = 0; m < 2; ++m) {
        Json::Value& dial = group["MKeys"]["MKey" + std::to_string(m)];
        dial["CurGroupIndex"] = 0;
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 2; ++k)
                dial["group" + std::to_string(g)]["key" + std::to_string(k)]["EKFunc"] = 1;
    }
    return app;
}
