// Progress records of ZIP extraction and packing, posted on the command bus.
#pragma once

#include <QString>
#include <json/json.h>

// One step of an extraction: nStatus 0 entry written, 1 finished, 2 failed.
struct sUnZipMsg {
    QString strZipFile;
    QString strUnZipToDir;
    QString strItemName;
    QString strErrMsg;
    int nStatus = 0;
    unsigned int nCompleteRate = 0;

    Json::Value ToJson() const;
    static sUnZipMsg FromJson(Json::Value value);
};

// One step of packing: nStatus 0 file added, 1 finished.
struct sZipMsg {
    QString strZipDir;
    QString strSaveAs;
    QString strItemName;
    QString strErrMsg;
    int nStatus = 0;
    int nCompleteRate = 0;

    Json::Value ToJson() const;
    static sZipMsg FromJson(Json::Value value);
};
