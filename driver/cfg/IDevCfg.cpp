#include "driver/cfg/IDevCfg.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "driver/records/sEKInfo.h"

#include <QMutexLocker>
#include <atomic>

namespace Drv {

namespace {
std::atomic<uint64_t> g_generation{0};
} // namespace

QMutex IDevCfg::s_lock;
Json::Value IDevCfg::s_vDevsCfg;
std::map<QString, sDevCfg> IDevCfg::s_mapStrToDevCfg;

bool sDevCfg::GetMultimediaFuncType(int keyCode, sEKInfo& info) const
{
    const int count = ZJson::Int(Multimedia, "KeyCount");
    for (int i = 0; i < count; ++i) {
        const std::string name = "Key" + std::to_string(i);
        const Json::Value& key = ZJson::Member(Multimedia, name.c_str());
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

bool IDevCfg::LoadDevCfg()
{
    ZUnZip zip;
    QByteArray text;
    if (zip.OpenZip(ZGlobal::GetAppPath() + "/data.rs"))
        text = zip.GetZipItemData("TabletCfg.dt");
    return LoadFromMemory(text);
}

bool IDevCfg::LoadFromMemory(const QByteArray& text)
{
    Json::Value cfg;
    const bool ok = !text.isEmpty() && ZGlobal::JsonFromMemory(text, cfg, 1) && cfg.isObject();
    QMutexLocker lock(&s_lock);
    s_mapStrToDevCfg.clear();
    s_vDevsCfg = ok ? cfg : Json::Value();
    ++g_generation;
    return ok;
}

uint64_t IDevCfg::Generation() { return g_generation.load(); }

bool IDevCfg::GetDevCfgInfo(QString name, sDevCfg& cfg)
{
    name = name.toUpper();
    const std::string key = name.toStdString();
    QMutexLocker lock(&s_lock);
    const Json::Value& dev = ZJson::Member(s_vDevsCfg, key.c_str());
    if (!dev.isObject())
        return false;
    auto cached = s_mapStrToDevCfg.find(name);
    if (cached != s_mapStrToDevCfg.end()) {
        cfg = cached->second;
        return true;
    }
    sDevCfg c;
    c.EnablePenKey0 = ZJson::Bool(dev, "EnablePenKey0");
    c.IsTouchHKey = ZJson::Bool(dev, "IsTouchHKey");
    c.LCD = ZJson::Bool(dev, "LCD");
    c.Dormant = ZJson::Bool(dev, "Dormant");
    c.battery = ZJson::Bool(dev, "battery");
    c.bluetooth = ZJson::Bool(dev, "bluetooth");
    c.bOSD = ZJson::Bool(dev, "bOSD");
    c.isMonitor = ZJson::Bool(dev, "isMonitor");
    c.isTouchMonitor = ZJson::Bool(dev, "isTouchMonitor");
    c.bMultimedia = ZJson::Bool(dev, "bMultimedia");
    c.mouseModel = ZJson::Bool(dev, "mouseModel");
    c.HideEnableHKey = ZJson::Bool(dev, "HideEnableHKey");
    c.Multimedia = ZJson::Member(dev, "Multimedia");
    c.hkeyNum = ZJson::Int(dev, "hkeyNum");
    c.skeyNum = ZJson::Int(dev, "skeyNum");
    c.PenKeyCount = ZJson::Int(dev, "PenKeyCount");
    c.mkeyNum = ZJson::Int(dev, "mkeyNum");
    const Json::Value& dials = ZJson::Member(dev, "MKeyConfig");
    for (int i = 0; i < c.mkeyNum && i < 64; ++i) {
        const std::string n = "MKey" + std::to_string(i);
        const Json::Value& dial = ZJson::Member(dials, n.c_str());
        c.vMKeyCfg.push_back({ZJson::Int(dial, "FuncGroupCount"), ZJson::Int(dial, "MKeyType")});
    }
    c.penModel = ZJson::String(dev, "penModel", QStringLiteral(""));
    c.ProductName = ZJson::String(dev, "ProductName", QStringLiteral(""));
    c.ProductName_Abroad = ZJson::String(dev, "ProductName_Abroad", QStringLiteral(""));
    s_mapStrToDevCfg[name] = c;
    cfg = c;
    return true;
}

} // namespace Drv
