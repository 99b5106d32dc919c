/*
 * Answers lookups of a device's capabilities from the settings library's catalogue and adds the
 * media keys and dials the driver needs. Finished records are cached by upper-case name under
 * s_lock. The cache belongs to one catalogue generation, so the first lookup after a load empties
 * it.
 */
#include "driver/cfg/IDevCfg.h"

#include "common/base/ZJsonRead.h"
#include "common/sys/ZGlobal.h"
#include "driver/records/sEKInfo.h"
#include "settings/catalog/IDevCfg.h"

#include <QMutexLocker>

namespace Drv {

QMutex IDevCfg::s_lock;
uint64_t IDevCfg::s_cacheGeneration = 0;
std::map<QString, sDevCfg> IDevCfg::s_mapStrToDevCfg;

bool sDevCfg::GetMultimediaFuncType(int keyCode, sEKInfo& info) const
{
    const int count = ZJson::Int(Multimedia, "KeyCount");
    for (int i = 0; i < count; ++i) {
        const std::string name = "Key" + std::to_string(i);
        const Json::Value& key = ZJson::Member(Multimedia, name.c_str());
        // An entry without a "KeyCode" reads as -1, which no code from 0 up equals.
        if (key.isObject() && ZJson::Int(key, "KeyCode", -1) == keyCode)
            return info.InitWithJson(ZJson::Member(key, "EKInfo"));
    }
    return false;
}

bool sDevCfg::GetComplexKeyCfg(int i, sMKeyCfg& cfg) const
{
    if (i < 0 || i >= int(vMKeyCfg.size()))
        return false;
    cfg = vMKeyCfg[size_t(i)];
    return true;
}

bool IDevCfg::LoadDevCfg(QString* why) { return ::IDevCfg::LoadDevCfg(ZGlobal::GetAppPath() + "/data.rs", why); }

bool IDevCfg::LoadFromMemory(const QByteArray& text) { return ::IDevCfg::LoadFromMemory(text); }

uint64_t IDevCfg::Generation() { return ::IDevCfg::Generation(); }

bool IDevCfg::GetDevCfgInfo(QString name, sDevCfg& cfg)
{
    name = name.toUpper();
    // Taken before the entry is read, since the catalogue is read without s_lock. If another
    // lookup has moved the cache to a newer generation meanwhile, the store at the end is skipped.
    const uint64_t generation = ::IDevCfg::Generation();
    {
        QMutexLocker lock(&s_lock);
        if (s_cacheGeneration != generation) {
            s_mapStrToDevCfg.clear();
            s_cacheGeneration = generation;
        }
        auto cached = s_mapStrToDevCfg.find(name);
        if (cached != s_mapStrToDevCfg.end()) {
            cfg = cached->second;
            return true;
        }
    }
    const Json::Value dev = ::IDevCfg::Entry(name);
    sDevCfg c;
    if (!dev.isObject() || !::IDevCfg::GetDevCfgInfo(name, c))
        return false;
    c.Multimedia = ZJson::Member(dev, "Multimedia");
    for (int i = 0; i < c.mkeyNum && i < 64; ++i) {
        sMKeyItemConfig dial;
        // A dial without a configuration still gets a zeroed entry, so that index i in vMKeyCfg
        // stays dial i.
        if (::IDevCfg::GetDevConfig_MKeyType(name, i, dial))
            c.vMKeyCfg.push_back({dial.FuncGroupCount, dial.MKeyType});
        else
            c.vMKeyCfg.push_back({});
    }
    QMutexLocker lock(&s_lock);
    if (s_cacheGeneration == generation)
        s_mapStrToDevCfg[name] = c;
    cfg = c;
    return true;
}

} // namespace Drv
