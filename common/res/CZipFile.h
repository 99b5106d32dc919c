// Packs every file below a folder into a ZIP file or a byte array, with
// progress reports (sZipMsg) on the command bus.
#pragma once

#include "common/res/ZZipMsg.h"

#include <QByteArray>
#include <QString>

class CZipFile {
public:
    CZipFile() = default;
    ~CZipFile() = default;

    // False when the ZIP file's folder cannot be made or the file not written;
    // an existing file is replaced only by a completely written one.
    static bool ZipDirTo(QString folder, QString zipFile, QString messageName);
    // Always true; `out` is cleared first and stays empty for a folder without files.
    static bool ZipDirToMem(QString folder, QByteArray& out, QString messageName);

    // Entry name of a file below the folder: its path after the folder.
    static QString EntryName(const QString& folder, const QString& file);
};
