// The parsed update description.
#pragma once

#include <QString>
#include <set>
#include <vector>

// Plain record that ZProtocol::ParseVersionInfo replaces as a whole; ZUpdateObj then reads its
// versions, update type and region lists to decide on an offer.
struct sVersionInfo {
    QString Version;
    QString LowestVersion;
    QString SetupPackURL;
    int UpdateType = 0;
    std::vector<QString> UpdateDescribeList;
    int SetupPackSize = 0;
    struct sExtra {
        QString a, b, c, d;
    };
    std::vector<sExtra> Reserved; // nothing fills it
    std::set<QString> ValidRegion;
    std::set<QString> InvalidRegion;
};
