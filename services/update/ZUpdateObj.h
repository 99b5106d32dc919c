// Whether the update description offers a newer release to this program.
#pragma once

#include "services/update/sVersionInfo.h"

#include <QString>

enum emUpdateType { UPDATE_TYPE_NOT_NEED = 0, UPDATE_TYPE_NORMAL = 1, UPDATE_TYPE_FORCE = 2 };

// A version of up to four dotted decimal numbers; missing parts are 0.
struct sVersion {
    int Part[4] = { 0, 0, 0, 0 };
    bool Valid = false;
    int Compare(const sVersion& other) const; // <0, 0, >0
};

// Reads "16.1.0.53", "2.1" or "3"; anything else ("", "1..2", "1.2.3.4.5",
// signs, blanks, letters, numbers over 9 digits) is an invalid version.
bool GetVersionValue(QString text, sVersion& version);

class ZUpdateObj {
public:
    // Fetches the description into `info`, gives the running version and the update type.
    // `reached`, when given, tells whether the update server answered.
    static int QueryUpdateType(sVersionInfo& info, QString& currentVersion, bool* reached = nullptr);
    // No update for an invalid current or offered version, or one not newer;
    // forced when the current version is below a valid LowestVersion or the
    // description says so (UpdateType 2); normal otherwise.
    static int GetUpdateType(sVersionInfo& info, QString currentVersion);
    // Whether the release is offered in `region` (exact codes; "ALL" in the
    // valid list offers it everywhere; the invalid list counts only when the
    // valid one is empty).
    static bool IsOfferedInRegion(const sVersionInfo& info, const QString& region);
};
