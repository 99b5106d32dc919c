// The driver's reader of the device capability catalogue "TabletCfg.dt" of
// "data.rs". Loaded once at start-up; lookups upper-case the device name.
// Shares its name with the library's catalogue, so it lives in the driver's
// namespace.
#pragma once

#include <QMutex>
#include <QString>
#include <json/json.h>
#include <cstdint>
#include <map>
#include <vector>

struct sEKInfo;

namespace Drv {

struct sMKeyCfg {
    int FuncGroupCount = 0;
    int MKeyType = 0;
};

struct sDevCfg {
    bool EnablePenKey0 = false;
    bool IsTouchHKey = false;
    bool LCD = false;
    bool Dormant = false;
    bool battery = false;
    bool bluetooth = false;
    bool bOSD = false;
    bool isMonitor = false;
    bool isTouchMonitor = false;
    bool bReserved = false;          // not read from the catalogue
    bool bMultimedia = false;
    bool mouseModel = false;
    bool HideEnableHKey = false;
    Json::Value Multimedia;
    int hkeyNum = 0;
    int skeyNum = 0;
    int PenKeyCount = 0;
    int mkeyNum = 0;
    std::vector<sMKeyCfg> vMKeyCfg;
    QString penModel;
    QString ProductName;
    QString ProductName_Abroad;

    // The media-key entry whose "KeyCode" equals `keyCode`.
    bool GetMultimediaFuncType(int keyCode, sEKInfo& info) const;
    // Dial entry `i`.
    bool GetComplexKeyCfg(int i, sMKeyCfg& cfg) const;
};

class IDevCfg {
public:
    IDevCfg() = delete;

    // Reads "TabletCfg.dt" from "data.rs" beside the driver's bundle; false
    // (empty catalogue) when it cannot be read or parsed.
    static bool LoadDevCfg();
    // The same from the entry's text (tests).
    static bool LoadFromMemory(const QByteArray& text);
    // False, `cfg` untouched, when the catalogue has no such device.
    static bool GetDevCfgInfo(QString name, sDevCfg& cfg);
    // Moves on every load.
    static uint64_t Generation();

private:
    static QMutex s_lock;
    static Json::Value s_vDevsCfg;
    static std::map<QString, sDevCfg> s_mapStrToDevCfg;
};

} // namespace Drv
