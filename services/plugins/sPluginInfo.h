// One installed plugin, as its description package "desc.rs" tells it.
#pragma once

#include <QString>
#include <json/json.h>
#include <vector>

// One command a plugin offers: its display text and the text handed to the program.
struct sPluginFuncItem {
    QString FuncName;
    QString cmd;
};

namespace PluginMng {

struct sPluginVersionInfo {
    QString PluginID;
    QString PluginName;
    QString Summary;
    QString Version;
};

struct sPluginInfo {
    QString PluginName;
    QString AppPath;                       // the plugin program
    std::vector<sPluginFuncItem> FuncItems;
    Json::Value LangTable;                 // "Lang.js"; null without one
    sPluginVersionInfo VersionInfo;
    QString DescPath;                      // "desc.rs"

    // The translation of `text` into language `lang` from "Lang.js"
    // ({text: {lang: translation}}); `text` itself when there is none.
    QString TextToCurLangText(QString text, QString lang) const;
};

} // namespace PluginMng
