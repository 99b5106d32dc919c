#include "common/res/ZUnZip.h"

#include "common/base/ZMemery.h"
#include "common/bus/ZCmd.h"
#include "common/files/ZDirObj.h"
#include "common/text/ZStrCoding.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>

namespace {

const char* const kMemoryName = "Form Memery";

quint16 U16(const char* p)
{
    return quint16(uchar(p[0]) | (uchar(p[1]) << 8));
}

quint32 U32(const char* p)
{
    return quint32(uchar(p[0])) | (quint32(uchar(p[1])) << 8) | (quint32(uchar(p[2])) << 16)
        | (quint32(uchar(p[3])) << 24);
}

// Entry names exactly as the central directory stores them, in archive order.
// The reader's own entry list trims leading "." and "/" from names, which
// would hide "../" and absolute paths from the safety checks.
QStringList StoredNames(QIODevice* dev)
{
    QStringList names;
    if (!dev || !dev->isOpen())
        return names;
    const qint64 size = dev->size();
    const int eodSize = 22;
    qint64 eod = -1;
    for (qint64 back = 0; back <= 65535; ++back) {
        const qint64 pos = size - eodSize - back;
        if (pos < 0 || !dev->seek(pos))
            break;
        const QByteArray rec = dev->read(eodSize);
        if (rec.size() == eodSize && U32(rec.constData()) == 0x06054b50) {
            eod = pos;
            break;
        }
    }
    if (eod < 0)
        return names;
    dev->seek(eod);
    const QByteArray rec = dev->read(eodSize);
    const int count = U16(rec.constData() + 10);
    const quint32 start = U32(rec.constData() + 16);
    if (!dev->seek(start))
        return names;
    for (int i = 0; i < count; ++i) {
        const QByteArray h = dev->read(46);
        if (h.size() < 46 || U32(h.constData()) != 0x02014b50)
            break;
        const bool utf8 = U16(h.constData() + 8) & 0x0800;
        const int nameLen = U16(h.constData() + 28);
        const int skip = U16(h.constData() + 30) + U16(h.constData() + 32);
        const QByteArray raw = dev->read(nameLen);
        if (raw.size() != nameLen)
            break;
        if (skip > 0 && dev->read(skip).size() != skip)
            break;
        names << (utf8 ? QString::fromUtf8(raw) : QString::fromLocal8Bit(raw));
    }
    return names;
}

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

Json::Value ParseJson(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return Json::Value();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        begin += 3;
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
}

bool ZUnZip::OpenZip(QString path)
{
    Close();
    m_strZipFile = path;
    m_pReader = new QZipReader(path, QIODevice::ReadOnly);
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
    for (const QZipReader::FileInfo& fi : m_pReader->fileInfoList()) {
        if (fi.isFile)
            unpacked += fi.size;
    }
    QIODevice* dev = m_pReader->device();
    return {dev ? dev->size() : 0, unpacked};
}

QByteArray ZUnZip::GetZipItemData(QString name) const
{
    return m_pReader ? m_pReader->fileData(name) : QByteArray();
}

QImage ZUnZip::GetImg(QString name) const
{
    const QByteArray bytes = GetZipItemData(name);
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

QImage* ZUnZip::GetImgP(QString name) const
{
    const QByteArray bytes = GetZipItemData(name);
    if (bytes.isEmpty())
        return nullptr;
    QImage* img = new QImage;
    img->loadFromData(bytes);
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
    const QStringList names = StoredNames(m_pReader->device());
    if (names.size() != infos.size()) {
        post(2, QString(), QString("Broken archive!    strFile:%1").arg(m_strZipFile), 0);
        return false;
    }
    // Refuse the whole archive before writing anything when one entry could
    // land outside the folder.
    const QString root = QDir::cleanPath(folder);
    for (int i = 0; i < infos.size(); ++i) {
        const QString& name = names[i];
        const bool bad = infos[i].isSymLink || !IsSafeEntryName(name)
            || !Inside(QDir::cleanPath(root + "/" + name), root);
        if (bad) {
            post(2, name, QString("Unsafe entry!    strItem:%1").arg(name), 0);
            return false;
        }
    }

    for (int i = 0; i < infos.size(); ++i) {
        const QString& name = names[i];
        const QString target = folder + "/" + name;
        if (!infos[i].isDir && !infos[i].isFile)
            continue;
        // Links already on disk must not lead a write out of the folder.
        if (!StaysInside(root, target)) {
            post(2, name, QString("Unsafe target!    strFile:%1").arg(target), 0);
            return false;
        }
        if (infos[i].isDir) {
            ZDirObj::CreateDir(target);
            continue;
        }
        if (!ZDirObj::CreateDir(ZDirObj::GetDirectoryName(target))) {
            post(2, name, QString("CreateDirectory fail!    strFile:%1").arg(target), 0);
            return false;
        }
        QByteArray bytes = m_pReader->fileData(name);
        const bool readOk = !bytes.isEmpty() || infos[i].size == 0;
        if (!readOk
            || !ZMemery::SaveData(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), target)) {
            post(2, name, QString("Write file fail!    strFile:%1").arg(target), 0);
            return false;
        }
        post(0, name, QString(), 0);
    }
    post(1, QString(), QString(), 100);
    return true;
}

bool ZUnZip::UnZipFileToPath(QString zipFile, QString folder, QString messageName)
{
    ZUnZip zip(zipFile);
    return zip.UnZipFileToPath(folder, messageName);
}
