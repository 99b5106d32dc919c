// Catalogue of device model capabilities ("TabletCfg.dt" of "data.rs"),
// looked up by exact device configuration name.
//
// Threads: loaded on the main thread at start-up; lookups may come from any
// thread. The catalogue and the record cache share one mutex.
#pragma once

#include "settings/catalog/sDevCfg_ForClient.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <json/json.h>

class IDevCfg {
public:
    IDevCfg() = delete;

    // Reads "TabletCfg.dt" of the resource folder's "data.rs"; an unreadable
    // archive or entry, or text that is not one whole object (read strictly),
    // leaves the catalogue empty: false, and `why` (when given) names the
    // archive and entry and what is wrong.
    static bool LoadDevCfg(QString* why = nullptr);
    // The same from another archive.
    static bool LoadDevCfg(const QString& archive, QString* why = nullptr);
    // The same from the entry's bytes; forgets every cached record.
    static bool LoadFromMemory(const QByteArray& text, QString* why = nullptr);
    // Moves on every load.
    static uint64_t Generation();

    // Language mask: 0 for an unknown model, -1 (all) when the model has none.
    static int GetLangs(QString cfgName);
    // False, `info` untouched, for an unknown model.
    static bool GetDevCfgInfo(QString cfgName, sDevCfg_ForClient& info);
    // "MKeyConfig"/"MKey<index>"; false, `cfg` untouched, when missing.
    static bool GetDevConfig_MKeyType(QString cfgName, int index, sMKeyItemConfig& cfg);

    // Copy of the model's entry; null for an unknown model.
    static Json::Value Entry(QString cfgName);
    // Copy of the whole catalogue (null before loading).
    static Json::Value Catalogue();
};
