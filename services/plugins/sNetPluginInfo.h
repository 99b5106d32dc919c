// One entry of the plugin store list.
#pragma once

#include <QString>

struct sNetPluginInfo {
    QString PluginName;
    QString PluginURL;
    QString ImgURL;
    QString Summary;
    QString PluginID;
    QString Version;
};
