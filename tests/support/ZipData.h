// The bytes of a ZIP archive holding the given entries (name -> content).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QtGui/private/qzipwriter_p.h>
#include <map>

inline QByteArray ZipData(const std::map<QString, QByteArray>& entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QZipWriter zip(&buffer);
    for (const auto& e : entries)
        zip.addFile(e.first, e.second);
    zip.close();
    return buffer.data();
}
