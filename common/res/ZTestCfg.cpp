/*
 * Loads an optional JSON file into one static value, from which the getters read afresh on each
 * call. Before Init, or when the file cannot be read or parsed, the value is null.
 */
#include "common/res/ZTestCfg.h"

#include "common/base/ZJsonRead.h"
#include "common/sys/ZGlobal.h"

Json::Value ZTestCfg::m_vCfg;

namespace {

// A boolean or a number; texts, arrays and objects read as false.
bool Switch(const char* key)
{
    return ZJson::Bool(ZTestCfg::m_vCfg, key);
}

} // namespace

void ZTestCfg::Init()
{
    Json::Value value;
    if (ZGlobal::JsonFromFile(ZGlobal::GetResPath() + "/TestCfg.js", value, 1))
        m_vCfg = value;
    else
        m_vCfg = Json::Value();
}

bool ZTestCfg::IsShowExportEKeyCfgBtn()
{
    return Switch("ShowSaveEKeyCfgBtn");
}

bool ZTestCfg::IsEnableAppUpdateTest()
{
    return Switch("EnableAppUpdateTest");
}

QString ZTestCfg::GetTestFileUrl()
{
    return ZJson::Text(m_vCfg, "TestFileUrl");
}

QString ZTestCfg::GetUpdateDescUrl()
{
    return ZJson::Text(m_vCfg, "UpdateDescUrl");
}
