#include "common/res/CZipFile.h"

#include "common/base/ZMemery.h"
#include "common/bus/ZCmd.h"
#include "common/files/ZDirObj.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtGui/private/qzipwriter_p.h>
#include <vector>

namespace {

void Post(const QString& messageName, const sZipMsg& msg)
{
    sCmdParam param;
    param.vParam = msg.ToJson();
    ZCmd::PostCmd(messageName, param, false);
}

// Adds every file of the folder to the writer and posts the reports.
void Pack(QZipWriter& writer, const QString& folder, sZipMsg msg, const QString& messageName,
          const std::vector<QString>& files)
{
    const int total = int(files.size());
    for (int i = 1; i <= total; ++i) {
        const QString& path = files[size_t(i - 1)];
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            writer.addFile(CZipFile::EntryName(folder, path), &file);
        if (!messageName.isEmpty()) {
            msg.nStatus = 0;
            msg.strItemName = path;
            msg.nCompleteRate = i * 100 / total;
            Post(messageName, msg);
        }
    }
    msg.nStatus = 1;
    msg.strItemName.clear();
    msg.nCompleteRate = 100;
    Post(messageName, msg);
}

} // namespace

QString CZipFile::EntryName(const QString& folder, const QString& file)
{
    // Only the leading folder text is cut: a sub-folder that repeats the
    // folder's path keeps its place in the archive.
    QString name = file;
    QString given = ZDirObj::QualifyFile(folder);
    while (given.size() > 1 && given.endsWith('/'))
        given.chop(1);
    for (const QString& base : {given, QDir(given).absolutePath()}) {
        if (!base.isEmpty() && name.startsWith(base) && name.mid(base.size()).startsWith('/')) {
            name = name.mid(base.size());
            break;
        }
    }
    if (name.startsWith('/'))
        name = name.mid(1);
    return name;
}

bool CZipFile::ZipDirTo(QString folder, QString zipFile, QString messageName)
{
    if (!ZDirObj::CreateDir(ZDirObj::GetDirectoryName(zipFile)))
        return false;
    std::vector<QString> files;
    ZDirObj::EnumAllFilesWF("*.*", folder, files);
    sZipMsg msg;
    msg.strZipDir = folder;
    msg.strSaveAs = zipFile;
    // Packed in memory and saved through a file beside the old one that is
    // renamed over it: a write that fails half-way (a full disk) leaves the
    // old archive whole, and is a failure, not a success.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    Pack(writer, folder, msg, messageName, files);
    writer.close();
    return writer.status() == QZipWriter::NoError
        && ZMemery::SaveData(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), zipFile);
}

bool CZipFile::ZipDirToMem(QString folder, QByteArray& out, QString messageName)
{
    out.clear();
    folder.replace('\\', '/');
    std::vector<QString> files;
    ZDirObj::EnumAllFilesWF("*.*", folder, files);
    sZipMsg msg;
    msg.strZipDir = folder;
    msg.strSaveAs = "Memery";
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        QZipWriter writer(&buffer);
        Pack(writer, folder, msg, messageName, files);
        if (!files.empty())
            writer.close();
    }
    buffer.close();
    if (files.empty())
        out.clear();
    return true;
}
