// The user's region code from the system locale ("CN", "US"), and an
// optional table of region names by code.
#pragma once

#include <QString>
#include <json/json.h>

class ZRegion {
public:
    // Upper-cased locale name after its last "-" or "_" (zh_CN gives CN).
    static QString GetCurrentRegionCode();
    // The same rule for any locale name ("en-us" gives "US").
    static QString RegionOf(QString localeName);

    // Reads the table from a file or Qt resource; an unreadable file keeps the old table.
    static void InitRegion(QString path, QString unused);
    static void InitRegion(Json::Value& table);

    // The name of the last table entry whose "ab" matches the code (any case,
    // the part after its last "-"); empty when none does.
    static QString RegionCodeToChineseName(QString code);
    static QString RegionCodeToEnglishName(QString code);

    static Json::Value m_vRegion;
};
