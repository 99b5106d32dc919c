// The driver's view of the device capability catalogue "TabletCfg.dt" of
// "data.rs": the settings library's catalogue reads and holds it; lookups
// upper-case the device name and add the media keys and dials. Shares its
// name with the library's catalogue, so it lives in the driver's namespace.
#pragma once

#include "settings/catalog/sDevCfg_ForClient.h"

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

// The model's record as the library reads it, with what the driver adds.
struct sDevCfg : sDevCfg_ForClient {
    bool bReserved = false;          // not read from the catalogue
    Json::Value Multimedia;
    std::vector<sMKeyCfg> vMKeyCfg;

    // The media-key entry whose "KeyCode" equals `keyCode`.
    bool GetMultimediaFuncType(int keyCode, sEKInfo& info) const;
    // Dial entry `i`.
    bool GetComplexKeyCfg(int i, sMKeyCfg& cfg) const;
};

class IDevCfg {
public:
    IDevCfg() = delete;

    // Reads "TabletCfg.dt" from "data.rs" beside the driver's bundle; false
    // (empty catalogue), with the archive, entry and what is wrong in `why`,
    // when it cannot be read or is not one whole object.
    static bool LoadDevCfg(QString* why = nullptr);
    // The same from the entry's text (tests).
    static bool LoadFromMemory(const QByteArray& text);
    // False, `cfg` untouched, when the catalogue has no such device.
    static bool GetDevCfgInfo(QString name, sDevCfg& cfg);
    // Moves on every load.
    static uint64_t Generation();

private:
    static QMutex s_lock;
    static uint64_t s_cacheGeneration;                  // of the catalogue the cache was made from
    static std::map<QString, sDevCfg> s_mapStrToDevCfg;
};

} // namespace Drv
