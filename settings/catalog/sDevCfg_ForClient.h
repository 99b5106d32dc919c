// What one device model can do, as the capability catalogue describes it.
#pragma once

#include <QString>
#include <cstdint>

struct sDevCfg_ForClient {
    bool EnablePenKey0 = false;
    bool IsTouchHKey = false;
    bool LCD = false;
    bool Dormant = false;
    bool bOSD = false;
    bool battery = false;
    bool bluetooth = false;
    bool isMonitor = false;
    bool isTouchMonitor = false;
    bool bMultimedia = false;
    bool mouseModel = false;
    bool HideEnableHKey = false;
    bool EnablePressKeyView = false;
    bool EnableKeyGroup = false;
    int32_t hkeyNum = 0;
    int32_t skeyNum = 0;
    int32_t PenKeyCount = 0;
    int32_t mkeyNum = 0;
    QString penModel;
    QString ProductName;
    QString ProductName_Abroad;
};

// One dial's configuration; a dial without one counts as kind 1 with one group.
struct sMKeyItemConfig {
    int32_t MKeyType = 1;
    int32_t FuncGroupCount = 1;
};
