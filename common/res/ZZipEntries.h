// The central directory of a ZIP archive exactly as stored, and bounded,
// checked unpacking of single entries (stored or deflated) into any device.
#pragma once

#include <QIODevice>
#include <QString>
#include <QVector>

struct sZipEntry {
    QString name;            // as stored, nothing trimmed
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;         // declared unpacked size
    qint64 offset = 0;       // of the local header
};

class ZZipEntries {
public:
    // Reads the directory; false (and no entries) when the device holds no
    // complete one.
    bool Read(QIODevice* dev);
    const QVector<sZipEntry>& List() const { return m_list; }
    // The first entry of that name, or -1.
    int IndexOf(const QString& name) const;

    // Unpacks the entry and writes it to `out`. False with a reason when the
    // declared size is above `limit`, or when the data is broken, encrypted,
    // of an unknown method, or differs from the declared size or checksum.
    // At most `limit` bytes are ever produced.
    static bool Unpack(QIODevice* dev, const sZipEntry& e, QIODevice* out, qint64 limit, QString* why = nullptr);

private:
    bool ReadAt(QIODevice* dev);

    QVector<sZipEntry> m_list;
};
