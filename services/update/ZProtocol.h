// The application's side of its update web service: the blocking fetch and
// the parsing of the update description, and the plugin store's entries.
#pragma once

#include "services/plugins/sNetPluginInfo.h"
#include "services/update/sVersionInfo.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <string>
#include <vector>

class ZProtocol {
public:
    // The one instance, made by the first call (from any thread).
    static ZProtocol* GetInstance();
    // Destroys it; the next GetInstance makes another. Nothing calls it: a
    // program may, at its end, once no thread uses the instance any more.
    static void ReleaseInstance();

    // Fetches and parses the description; true when `info` was filled.
    // `reached`, when given, tells whether the server answered at all.
    bool GetNewVersionInfo(sVersionInfo& info, bool* reached = nullptr);
    // Blocking GET on the calling thread: the body up to its first zero byte
    // (empty on any failure or after the time-out); `reached`, when given,
    // tells whether the server answered (any HTTP status).
    static QByteArray GetHttpUseWinHttp(QString url, bool* reached = nullptr);
    // True, `info` filled, for a JSON object with string "Version" and
    // "SetupPackURL" whose other members have their types; otherwise false
    // and `info` unchanged.
    bool ParseVersionInfo(const std::string& text, sVersionInfo& info);

    // Appends the store's sample entry; true.
    bool GetPlugins(std::vector<sNetPluginInfo>& list);
    // Report of a plugin download or removal; contacts nothing.
    QString PluginDownCount(QString pluginId, bool downloaded);

    // The description's address: the test switches' "UpdateDescUrl" when set,
    // else the brand's.
    static QString UpdateDescUrl();

private:
    ZProtocol() = default;
    ~ZProtocol() = default;

    static ZProtocol* m_pInstance;   // under InstanceMutex()
    static QMutex& InstanceMutex();
};
