// Reader of ZIP archives (resource archives, plugin packages, exports):
// single entries as bytes, images, icons or JSON, and safe extraction.
#pragma once

#include "common/res/ZZipMsg.h"

#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QtGui/private/qzipreader_p.h>
#include <json/json.h>
#include <utility>

class ZUnZip {
public:
    ZUnZip();
    explicit ZUnZip(QString path);
    ~ZUnZip();
    ZUnZip(const ZUnZip&) = delete;
    ZUnZip& operator=(const ZUnZip&) = delete;

    // Opens the file; the reader stays in place even when it cannot be read.
    bool OpenZip(QString path);
    // Reads an archive from a copy of the block; false for no data.
    bool Load(void* data, long length);
    bool IsOpen() const { return m_pReader != nullptr; }
    void Close();
    QString Name() const { return m_strZipFile; }

    int Count() const;
    QVector<QZipReader::FileInfo> FileInfoList() const;
    QZipReader::FileInfo EntryInfoAt(int index) const;
    // Archive size in bytes, then the sum of the file entries' sizes.
    std::pair<qint64, qint64> GetZipFileSizeInfo() const;

    QByteArray GetZipItemData(QString name) const;
    QImage GetImg(QString name) const;
    QImage* GetImgP(QString name) const;   // owned by the caller
    QIcon GetIcon(QString name) const;
    QIcon* GetIconP(QString name) const;   // owned by the caller; a null icon when undecodable
    Json::Value GetJson(QString name) const;

    // Extracts every entry into the folder; reports go out on the bus under
    // messageName (none when it is empty). Archives with unsafe entry names
    // are refused before anything is written.
    bool UnZipFileToPath(QString folder, QString messageName);
    static bool UnZipFileToPath(QString zipFile, QString folder, QString messageName);

    // True when the stored name can only land inside the target folder.
    static bool IsSafeEntryName(const QString& name);

private:

    QZipReader* m_pReader = nullptr;
    QString m_strZipFile;
    QBuffer m_MemBuffer;
};
