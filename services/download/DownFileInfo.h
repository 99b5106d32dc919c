// State of one file download, and the bus messages that carry it.
#pragma once

#include <QString>
#include <QtGlobal>
#include <json/value.h>

class QDataStream;

// Posted by a download item with its identity in the first value and the
// record's JSON; "finished" is no success by itself: read nStatus.
extern const char* const MSG_ZDownItem_DownProgress;
extern const char* const MSG_ZDownItem_DownFinished;
extern const char* const MSG_ZDownItem_DownFail;

struct DownFileInfo {
    enum emStatus {
        Status_Running = 0,
        Status_Paused = 1,     // paused by the user, or ended short
        Status_Finished = 2,
        Status_Cancelled = 3,
        Status_New = 4,
        Status_Failed = 6,
    };

    qint64 nFileSize = 0;
    qint64 nHadDownSize = 0;
    qint64 nTime = 0;          // creation, ms since the epoch
    int nStatus = Status_New;
    QString strFileFullName;
    QString strURL;
    QString strErrMsg;

    DownFileInfo();
    DownFileInfo(const QString& url, const QString& fullName);
    DownFileInfo(const DownFileInfo&) = default;
    // Copies everything but the error text, which stays the target's own.
    DownFileInfo& operator=(const DownFileInfo& other);

    Json::Value ToJson() const;
    // False, nothing changed, unless the file name, address and both counts are present.
    bool FromJson(const Json::Value& value);

    // Stream form without the error text.
    void SaveTo(QDataStream& stream) const;
    void LoadFrom(QDataStream& stream);
};
