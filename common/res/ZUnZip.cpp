#include "common/res/ZUnZip.h"

#include "common/base/ZMemery.h"
#include "common/bus/ZCmd.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZExtractUndo.h"
#include "common/text/ZJsonLex.h"
#include "common/text/ZStrCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSet>
#include <algorithm>
#include <climits>

namespace {

const char* const kMemoryName = "Form Memery";

bool Inside(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root.endsWith('/') ? root : root + '/');
}

// True when writing at `path` stays inside `root`, also through links that
// already exist on disk: the deepest existing part of the path must resolve
// to a place inside the real root folder.
bool StaysInside(const QString& root, const QString& path)
{
    QString p = QDir::cleanPath(path);
    while (!QFileInfo::exists(p) && !QFileInfo(p).isSymLink()) {
        if (p == root)
            return true;   // nothing below the root exists yet
        const int cut = p.lastIndexOf('/');
        if (cut <= 0)
            return true;
        p = p.left(cut);
    }
    if (!Inside(p, root))
        return true;       // an existing folder above the root
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realPath = QFileInfo(p).canonicalFilePath();
    return !realRoot.isEmpty() && !realPath.isEmpty() && Inside(realPath, realRoot);
}

enum class EntryKind { File, Dir, Link };

// Qt's reader tells the kind only of entries made on Unix or DOS-like
// systems; one from any other maker (classic Mac OS, BeOS, OS X, ...) is a
// folder when its name ends in "/" and a regular file otherwise.
EntryKind KindOf(const QZipReader::FileInfo& info, const sZipEntry& entry)
{
    if (info.isSymLink)
        return EntryKind::Link;
    if (info.isDir)
        return EntryKind::Dir;
    if (info.isFile)
        return EntryKind::File;
    return entry.name.endsWith('/') ? EntryKind::Dir : EntryKind::File;
}

// Whether the entry holds bytes: a declared size, or packed data beyond
// what an empty deflated stream takes.
bool CarriesData(const sZipEntry& entry)
{
    return entry.size > 0 || entry.packedSize > (entry.method == 0 ? 0 : 2);
}

Json::Value ParseJson(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return Json::Value();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    begin += ZJsonLex::ValueStart(begin, end);
    const char* zero = static_cast<const char*>(memchr(begin, 0, size_t(end - begin)));
    if (zero)
        end = zero;
    Json::Value value;
    if (!ZStrCoding::ParseJson(begin, end, value))
        return Json::Value();
    return value;
}

} // namespace

ZUnZip::ZUnZip() = default;

ZUnZip::ZUnZip(QString path)
{
    OpenZip(path);
}

ZUnZip::~ZUnZip()
{
    Close();
}

void ZUnZip::Close()
{
    delete m_pReader;
    m_pReader = nullptr;
    if (m_MemBuffer.isOpen())
        m_MemBuffer.close();
    m_MemBuffer.setData(QByteArray());
    m_entries = ZZipEntries();
    m_entriesOk = false;
    QMutexLocker lock(&m_imgLock);
    m_imgs.clear();
    ++m_archiveGen;
}

void ZUnZip::KeepDecodedImages(qint64 bytes)
{
    QMutexLocker lock(&m_imgLock);
    m_keepImgs = bytes > 0;
    m_imgs.setMaxCost(int(std::min<qint64>(bytes / 1024, INT_MAX)));
}

void ZUnZip::ReadEntries()
{
    if (!m_pReader)
        return;
    // The reader lists its entries once, from wherever its device stands:
    // let it do so now, while that is the start.
    m_pReader->count();
    m_entriesOk = m_entries.Read(m_pReader->device());
}

bool ZUnZip::OpenZip(QString path)
{
    Close();
    m_strZipFile = path;
    m_pReader = new QZipReader(path, QIODevice::ReadOnly);
    ReadEntries();
    return m_pReader->isReadable();
}

bool ZUnZip::Load(void* data, long length)
{
    Close();
    m_strZipFile = kMemoryName;
    if (!data || length <= 0 || length > INT_MAX)
        return false;
    m_MemBuffer.setData(static_cast<const char*>(data), int(length));
    m_MemBuffer.open(QIODevice::ReadOnly);
    m_pReader = new QZipReader(&m_MemBuffer);
    ReadEntries();
    return true;
}

int ZUnZip::Count() const
{
    return m_pReader ? m_pReader->count() : 0;
}

QVector<QZipReader::FileInfo> ZUnZip::FileInfoList() const
{
    return m_pReader ? m_pReader->fileInfoList() : QVector<QZipReader::FileInfo>();
}

QZipReader::FileInfo ZUnZip::EntryInfoAt(int index) const
{
    return m_pReader ? m_pReader->entryInfoAt(index) : QZipReader::FileInfo();
}

std::pair<qint64, qint64> ZUnZip::GetZipFileSizeInfo() const
{
    if (!m_pReader)
        return {0, 0};
    qint64 unpacked = 0;
    const QVector<QZipReader::FileInfo> infos = m_pReader->fileInfoList();
    const QVector<sZipEntry>& entries = m_entries.List();
    const bool listed = m_entriesOk && entries.size() == infos.size();
    for (int i = 0; i < infos.size(); ++i) {
        if (listed ? KindOf(infos[i], entries[i]) == EntryKind::File : infos[i].isFile)
            unpacked += listed ? entries[i].size : infos[i].size;
    }
    QIODevice* dev = m_pReader->device();
    return {dev ? dev->size() : 0, unpacked};
}

QByteArray ZUnZip::GetZipItemData(QString name) const
{
    const int index = m_pReader ? m_entries.IndexOf(name) : -1;
    if (index < 0)
        return QByteArray();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    if (!ZZipEntries::Unpack(m_pReader->device(), m_entries.List()[index], &out, kMaxMemoryEntrySize))
        return QByteArray();
    out.close();
    return bytes;
}

QByteArray ZUnZip::ReadEntry(const QString& path, const QString& name, QString* why)
{
    ZUnZip zip;
    QByteArray bytes;
    if (!zip.OpenZip(path))
        *why = QStringLiteral("the archive cannot be read");
    else if (zip.m_entries.IndexOf(name) < 0)
        *why = QStringLiteral("no such entry");
    else if ((bytes = zip.GetZipItemData(name)).isEmpty())
        *why = QStringLiteral("the entry is empty or cannot be unpacked");
    return bytes;
}

QImage ZUnZip::GetImg(QString name) const
{
    QImage* img = GetImgP(name);
    if (!img)
        return QImage();
    QImage copy = *img;
    delete img;
    return copy;
}

QImage* ZUnZip::GetImgP(QString name) const
{
    quint64 gen = 0;
    {
        QMutexLocker lock(&m_imgLock);
        if (const QImage* kept = m_imgs.object(name))
            return new QImage(*kept);   // shares the pixels until one side writes
        gen = m_archiveGen;
    }
    const QByteArray bytes = GetZipItemData(name);
    if (bytes.isEmpty())
        return nullptr;
    QImage* img = new QImage;
    img->loadFromData(bytes);
    if (!img->isNull()) {
        QMutexLocker lock(&m_imgLock);
        if (m_keepImgs && gen == m_archiveGen)
            m_imgs.insert(name, new QImage(*img), int(std::min<qint64>(1 + img->sizeInBytes() / 1024, INT_MAX)));
    }
    return img;
}

QIcon ZUnZip::GetIcon(QString name) const
{
    QIcon* icon = GetIconP(name);
    if (!icon)
        return QIcon();
    QIcon copy = *icon;
    delete icon;
    return copy;
}

QIcon* ZUnZip::GetIconP(QString name) const
{
    // A fresh private folder (mode 0700) per call; removed on return.
    QTemporaryDir dir;
    if (!dir.isValid())
        return nullptr;
    QByteArray bytes = GetZipItemData(name);
    if (bytes.isEmpty())
        return nullptr;
    const QString path = dir.filePath("temp.ico");
    if (!ZMemery::SaveData(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), path))
        return nullptr;
    // QIcon reads the file's images at once, before the folder goes away.
    // Bytes that hold no picture give a null icon, as they give a null image.
    QIcon* icon = new QIcon(path);
    if (icon->availableSizes().isEmpty()) {
        delete icon;
        icon = new QIcon;
    }
    return icon;
}

Json::Value ZUnZip::GetJson(QString name) const
{
    return ParseJson(GetZipItemData(name));
}

bool ZUnZip::IsSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    for (const QString& part : parts) {
        if (part == "..")
            return false;
    }
    return true;
}

bool ZUnZip::MayExtract(const QString& root, const QVector<QZipReader::FileInfo>& infos, QString& item,
                        QString& err) const
{
    const QVector<sZipEntry>& entries = m_entries.List();
    if (!m_entriesOk || entries.size() != infos.size()) {
        err = QString("Broken archive!    strFile:%1").arg(m_strZipFile);
        return false;
    }
    // Refuse the whole archive before writing anything when one entry could
    // land outside the folder, two would land on one place, or the sizes
    // are beyond what any of ours holds.
    QSet<QString> taken;
    qint64 total = 0;
    for (int i = 0; i < infos.size(); ++i) {
        item = entries[i].name;
        const QString target = QDir::cleanPath(root + "/" + item);
        const EntryKind kind = KindOf(infos[i], entries[i]);
        if (kind == EntryKind::Link || !IsSafeEntryName(item) || !Inside(target, root)) {
            err = QString("Unsafe entry!    strItem:%1").arg(item);
            return false;
        }
        if (kind == EntryKind::Dir) {
            // A folder holds no data: one that carries some would lose it.
            if (CarriesData(entries[i])) {
                err = QString("Folder entry with data!    strItem:%1").arg(item);
                return false;
            }
            continue;
        }
        if (taken.contains(target)) {
            err = QString("Repeated entry!    strItem:%1").arg(item);
            return false;
        }
        taken.insert(target);
        total += entries[i].size;
        if (entries[i].size > kMaxEntrySize || total > kMaxArchiveSize) {
            err = QString("Too large!    strItem:%1").arg(item);
            return false;
        }
    }
    // A folder entry may share its place with files below it, not with a file.
    for (int i = 0; i < infos.size(); ++i) {
        item = entries[i].name;
        const bool dir = KindOf(infos[i], entries[i]) == EntryKind::Dir;
        if (dir && taken.contains(QDir::cleanPath(root + "/" + item))) {
            err = QString("Repeated entry!    strItem:%1").arg(item);
            return false;
        }
    }
    item.clear();
    return true;
}

bool ZUnZip::UnZipFileToPath(QString folder, QString messageName)
{
    if (!m_pReader)
        return false;
    const bool report = !messageName.isEmpty();
    sUnZipMsg msg;
    msg.strZipFile = m_strZipFile;
    msg.strUnZipToDir = folder;
    auto post = [&](int status, const QString& item, const QString& err, unsigned rate) {
        if (!report)
            return;
        msg.nStatus = status;
        msg.strItemName = item;
        msg.strErrMsg = err;
        msg.nCompleteRate = rate;
        sCmdParam param;
        param.vParam = msg.ToJson();
        ZCmd::PostCmd(messageName, param, false);
    };

    if (QDir::cleanPath(folder).isEmpty()) {
        post(2, QString(), QString("CreateDirectory fail!    strFile:%1").arg(folder), 0);
        return false;
    }
    const QVector<QZipReader::FileInfo> infos = m_pReader->fileInfoList();
    const QString root = QDir::cleanPath(folder);
    QString item, err;
    if (!MayExtract(root, infos, item, err)) {
        post(2, item, err, 0);
        return false;
    }

    // Whatever a failure leaves is taken back when `undo` goes.
    ZExtractUndo undo(root);
    const QVector<sZipEntry>& entries = m_entries.List();
    for (int i = 0; i < infos.size(); ++i) {
        const QString& name = entries[i].name;
        const QString target = folder + "/" + name;
        const EntryKind kind = KindOf(infos[i], entries[i]);
        // Links already on disk must not lead a write out of the folder.
        if (!StaysInside(root, target)) {
            post(2, name, QString("Unsafe target!    strFile:%1").arg(target), 0);
            return false;
        }
        if (kind == EntryKind::Dir) {
            undo.MakePath(target);
            continue;
        }
        if (!undo.MakePath(ZDirObj::GetDirectoryName(target))) {
            post(2, name, QString("CreateDirectory fail!    strFile:%1").arg(target), 0);
            return false;
        }
        QFile file(target);
        if (!undo.BeginFile(target) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            post(2, name, QString("Write file fail!    strFile:%1").arg(target), 0);
            return false;
        }
        QString why;
        const bool unpacked = ZZipEntries::Unpack(m_pReader->device(), entries[i], &file, kMaxEntrySize, &why);
        file.close();
        if (file.error() != QFileDevice::NoError) {
            post(2, name, QString("Write file fail!    strFile:%1").arg(target), 0);
            return false;
        }
        if (!unpacked) {
            post(2, name, QString("Broken entry!    strItem:%1    %2").arg(name, why), 0);
            return false;
        }
        post(0, name, QString(), 0);
    }
    undo.Commit();
    post(1, QString(), QString(), 100);
    return true;
}

bool ZUnZip::UnZipFileToPath(QString zipFile, QString folder, QString messageName)
{
    ZUnZip zip(zipFile);
    return zip.UnZipFileToPath(folder, messageName);
}
