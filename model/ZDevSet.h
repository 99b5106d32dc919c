// The connected devices of the configuration application, ordered by their
// identifier (kept trimmed).
#pragma once

#include "settings/records/sTabletInfo.h"

#include <QString>
#include <map>
#include <vector>

class ZDevSet {
public:
    // False, adding nothing, for an empty identifier or one already present.
    bool AddDev(const sTabletInfo& info);
    // False, `out` untouched, when absent.
    bool FindDevInfo(QString id, sTabletInfo& out) const;
    void RemoveDev(QString id);
    bool Contains(const QString& id) const;
    bool IsEmpty() const { return m_devs.empty(); }
    std::vector<QString> Ids() const;   // ascending

private:
    std::map<QString, sTabletInfo> m_devs;
};
