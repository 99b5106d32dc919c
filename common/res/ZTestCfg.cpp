#include "common/res/ZTestCfg.h"

#include "common/sys/ZGlobal.h"
#include "common/text/ZStrCoding.h"

Json::Value ZTestCfg::m_vCfg;

namespace {

// A boolean or a number; texts, arrays and objects read as false.
bool Switch(const char* key)
{
    const Json::Value& cfg = ZTestCfg::m_vCfg;
    if (!cfg.isObject() || !cfg.isMember(key))
        return false;
    const Json::Value& v = cfg[key];
    if (v.isBool())
        return v.asBool();
    if (v.isNumeric())
        return v.asDouble() != 0.0;
    return false;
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
    const Json::Value& cfg = m_vCfg;
    if (!cfg.isObject() || !cfg["TestFileUrl"].isString())
        return QString();
    return ZStrCoding::Utf8ToQString(cfg["TestFileUrl"].asString());
}

QString ZTestCfg::GetUpdateDescUrl()
{
    const Json::Value& cfg = m_vCfg;
    if (!cfg.isObject() || !cfg["UpdateDescUrl"].isString())
        return QString();
    return ZStrCoding::Utf8ToQString(cfg["UpdateDescUrl"].asString());
}
