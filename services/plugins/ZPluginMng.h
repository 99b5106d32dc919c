// Registry of the plugins installed in the resource folder's "Plugin" folder:
// one sub-folder N per plugin holding the program "N.exe" and its
// description package "desc.rs" ("Descrip.js", "Version.js", optional
// "Lang.js" and "Icon.png"). Main thread only; callers get copies.
#pragma once

#include "services/plugins/sPluginInfo.h"

#include <QString>
#include <json/json.h>
#include <vector>

class ZUnZip;

namespace PluginMng {

// Status text of the readers below on success.
extern const char* const kSuccess; // "SUCCESS"

// Reads member `member` of the archive as JSON into `out` (null on failure).
QString GetJsonObjFromZip(ZUnZip& zip, QString member, Json::Value& out);

class ZPluginMng {
public:
    // Reads every plugin folder again.
    static void InitPluginMng();
    static void GetPlugins(std::vector<sPluginInfo>& out);
    // The first plugin whose "PluginID" matches `id` (trimmed, any case).
    static bool GetPluginInfoByID(QString id, sPluginInfo& out);
    // "<plugin name>-<function name>", both translated; null text for an unknown program.
    static QString GetPluginFuncName(QString appPath, QString cmd, QString lang);
    // Ends the running programs of the listed plugins (exactly their paths).
    static void CleanPlugins();

    static QString GetDescripFromZip(QString descPath, sPluginInfo& info);
    static QString ParseJS_Descrip(Json::Value& root, sPluginInfo& info);
    static QString ParseJS_VersionInfo(Json::Value& root, sPluginVersionInfo& info);

    static std::vector<sPluginInfo> m_vectPlugin;
};

} // namespace PluginMng
