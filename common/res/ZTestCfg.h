// Test switches from the optional "TestCfg.js" of the resource folder.
#pragma once

#include <QString>
#include <json/json.h>

class ZTestCfg {
public:
    static void Init();
    static bool IsShowExportEKeyCfgBtn();
    static bool IsEnableAppUpdateTest();
    // Null text when absent.
    static QString GetTestFileUrl();
    // Address of the update description in place of the brand's; null when absent.
    static QString GetUpdateDescUrl();

    static Json::Value m_vCfg;
};
