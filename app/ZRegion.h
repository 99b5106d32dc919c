// Region of the system locale.
#pragma once

#include <QString>

class ZRegion {
public:
    // Upper-case region part of the default (system) locale name: "zh_CN" gives "CN".
    static QString GetCurrentRegionCode();
    static QString RegionOf(QString localeName);
};
