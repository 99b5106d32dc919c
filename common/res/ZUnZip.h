// Reader of ZIP archives (resource archives, plugin packages, exports):
// single entries as bytes, images, icons or JSON, and safe extraction.
#pragma once

#include "common/res/ZZipEntries.h"
#include "common/res/ZZipMsg.h"

#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QCache>
#include <QImage>
#include <QMutex>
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
    // The bytes of entry `name` of the archive at `path`; empty, with what
    // is wrong in `why`, when the archive or the entry cannot be read.
    static QByteArray ReadEntry(const QString& path, const QString& name, QString* why);
    QImage GetImg(QString name) const;
    QImage* GetImgP(QString name) const;   // owned by the caller
    // Keeps decoded pictures of up to `bytes` in all, so that an entry asked
    // for again is not unpacked and decoded again; 0 (the default) keeps
    // none. Opening or closing the archive forgets them.
    void KeepDecodedImages(qint64 bytes);
    QIcon GetIcon(QString name) const;
    QIcon* GetIconP(QString name) const;   // owned by the caller; a null icon when undecodable
    Json::Value GetJson(QString name) const;

    // Extracts every entry into the folder; reports go out on the bus under
    // messageName (none when it is empty). Broken archives, unsafe or
    // repeated entry names and sizes above the limits are refused before
    // anything is written; a failure on the way takes back what was written.
    bool UnZipFileToPath(QString folder, QString messageName);
    static bool UnZipFileToPath(QString zipFile, QString folder, QString messageName);

    // True when the stored name can only land inside the target folder.
    static bool IsSafeEntryName(const QString& name);

    // Most one entry and one archive may unpack to on disk, and one entry
    // handed out in memory.
    static constexpr qint64 kMaxEntrySize = qint64(1) << 30;
    static constexpr qint64 kMaxArchiveSize = qint64(4) << 30;
    static constexpr qint64 kMaxMemoryEntrySize = qint64(256) << 20;

private:
    void ReadEntries();
    // False with the entry and the reason when the archive must not be
    // extracted into `root`.
    bool MayExtract(const QString& root, const QVector<QZipReader::FileInfo>& infos, QString& item,
                    QString& err) const;

    QZipReader* m_pReader = nullptr;
    QString m_strZipFile;
    QBuffer m_MemBuffer;
    ZZipEntries m_entries;    // read by our own code: the reader's data access is unbounded
    bool m_entriesOk = false;

    // Decoded pictures by entry name, cost in KiB; any thread may ask.
    mutable QMutex m_imgLock;
    mutable QCache<QString, QImage> m_imgs;
    bool m_keepImgs = false;
    quint64 m_archiveGen = 0;   // a picture decoded from an archive since closed is not kept
};
