// Cache of the plugin store's list, refreshed from the store protocol by the
// update worker or the store page; readers get copies.
#pragma once

#include "services/plugins/sNetPluginInfo.h"

#include <QMutex>
#include <vector>

class ZNetPluginMng {
public:
    // Refills the cache from the store protocol; its result.
    static bool QueryPlugins();
    // A copy of the cache; true.
    static bool GetPlugins(std::vector<sNetPluginInfo>& out);

    static QMutex m_Lock;
    static std::vector<sNetPluginInfo> m_vectInfo;
};
