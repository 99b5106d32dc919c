// Screen area of precise mode, as sent to the driver.
#pragma once

#include <QString>
#include <json/json.h>

struct sPreciseModeCfg {
    // Fractions of the screen's width and height (0 to 1).
    float fScreenMapAreaLeft = 0.0f;
    float fScreenMapAreaRight = 0.0f;
    float fScreenMapAreaTop = 0.0f;
    float fScreenMapAreaBottom = 0.0f;
    QString ScreenName;

    Json::Value ToJson() const;
    // False, record unchanged, unless all five members are present; a
    // wrong-typed value reads as 0 or an empty name.
    bool InitWithJson(const Json::Value& json);
    // All four fractions lie within 0 to 1.
    bool IsValidArea() const;
};
