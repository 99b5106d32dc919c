// What the shared library knows of the configuration application's current
// device. The application's device facade sets it; readers get a copy.
#pragma once

#include "settings/records/sTabletInfo.h"

#include <QString>
#include <json/json.h>

class ZDevContext {
public:
    static sTabletInfo GetCurTabletInfo();
    static void SetCurTabletInfo(const sTabletInfo& info);

    // Copies the factory settings node of device `dev` from "EKeySetting.dt"
    // in "data.rs" into `node`; false, `node` untouched, when there is none.
    static bool GetDevDefaultEKeyCfg(const QString& dev, Json::Value& node);
};
