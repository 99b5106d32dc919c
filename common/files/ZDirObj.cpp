#include "common/files/ZDirObj.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSet>

namespace {

const QString kSuccess = QStringLiteral("SUCCESS");

QString Converted(QString path)
{
    return path.replace('\\', '/');
}

// Visible entries of a folder: files, folders and links to them, sorted by
// name without regard to case.
QFileInfoList Entries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                      QDir::Name | QDir::IgnoreCase);
}

// Keeps a walk inside the tree it started at and ends it on link cycles:
// a folder is entered once, and only when it really lies below the root.
class TreeWalk {
public:
    explicit TreeWalk(const QString& root)
    {
        QString canon = QFileInfo(root).canonicalFilePath();
        if (canon.isEmpty())
            return;
        m_seen.insert(canon);
        m_prefix = canon.endsWith('/') ? canon : canon + '/';
    }

    // Paths (canonical) that must never be entered, e.g. a copy's target.
    void Exclude(const QString& path)
    {
        const QString canon = QFileInfo(path).canonicalFilePath();
        if (!canon.isEmpty())
            m_seen.insert(canon);
    }

    bool Enter(const QFileInfo& folder)
    {
        if (m_prefix.isEmpty())
            return false;
        const QString canon = folder.canonicalFilePath();
        if (canon.isEmpty() || !canon.startsWith(m_prefix) || m_seen.contains(canon))
            return false;
        m_seen.insert(canon);
        return true;
    }

private:
    QString m_prefix;
    QSet<QString> m_seen;
};

int CountFiles(const QString& folder, TreeWalk& walk)
{
    int n = 0;
    for (const QFileInfo& fi : Entries(folder)) {
        if (fi.isDir()) {
            if (walk.Enter(fi))
                n += CountFiles(fi.absoluteFilePath(), walk);
        } else {
            ++n;
        }
    }
    return n;
}

// What DeleteDirectory will remove as files: everything but real folders.
int CountDeletable(const QString& folder)
{
    int n = 0;
    for (const QFileInfo& fi : Entries(folder)) {
        if (fi.isDir() && !fi.isSymLink())
            n += CountDeletable(fi.absoluteFilePath());
        else
            ++n;
    }
    return n;
}

QString CopyTree(const QString& sourceFolder, const QString& targetFolder, TreeWalk& walk)
{
    const QString source = ZDirObj::QualifyPath(sourceFolder);
    const QString target = ZDirObj::QualifyPath(targetFolder);
    if (!QFileInfo(target).isDir() && !QDir().mkdir(QFileInfo(target).absoluteFilePath()))
        return ZDirObj::GetLastError();
    QDir targetDir(target);
    for (const QFileInfo& fi : Entries(source)) {
        const QString name = fi.fileName();
        if (targetDir.exists(name))
            targetDir.remove(name);
        const QString to = targetDir.absoluteFilePath(name);
        if (fi.isDir()) {
            if (!walk.Enter(fi))
                continue;
            const QString r = CopyTree(fi.absoluteFilePath(), to, walk);
            if (r != kSuccess)
                return r;
        } else if (!QFile::copy(fi.absoluteFilePath(), to)) {
            return ZDirObj::GetLastError();
        }
    }
    return kSuccess;
}

void WalkDirs(const QString& folder, std::vector<QString>& out, TreeWalk& walk)
{
    for (const QFileInfo& fi : Entries(folder)) {
        if (fi.isDir() && walk.Enter(fi)) {
            out.push_back(ZDirObj::QualifyPath(fi.absoluteFilePath()));
            WalkDirs(fi.absoluteFilePath(), out, walk);
        }
    }
}

void WalkFilesWF(const QString& folder, const QString& ext, std::vector<QString>& out, TreeWalk& walk)
{
    for (const QFileInfo& fi : Entries(folder)) {
        if (fi.isFile()) {
            const QString path = Converted(fi.absoluteFilePath());
            if (ext.isEmpty() || ext == QLatin1String("*") || path.endsWith(ext))
                out.push_back(path);
        } else if (fi.isDir() && walk.Enter(fi)) {
            WalkFilesWF(fi.absoluteFilePath(), ext, out, walk);
        }
    }
}

void WalkFiles(const QString& folder, ZDirObj::EnumCallback callback, void* context, TreeWalk& walk)
{
    for (const QFileInfo& fi : Entries(folder)) {
        if (fi.isDir()) {
            if (walk.Enter(fi))
                WalkFiles(fi.absoluteFilePath(), callback, context, walk);
        } else if (callback) {
            callback(fi.absoluteFilePath(), context);
        }
    }
}

} // namespace

QString ZDirObj::QualifyPath(const QString& path)
{
    QString p = Converted(path);
    if (!p.isEmpty() && !p.endsWith('/'))
        p += '/';
    return p;
}

QString ZDirObj::QualifyFile(const QString& path)
{
    return Converted(path);
}

QString ZDirObj::GetFileName(const QString& path)
{
    const QString p = Converted(path);
    return p.mid(p.lastIndexOf('/') + 1);
}

QString ZDirObj::GetDirectoryName(QString path)
{
    path = Converted(path);
    if (path.endsWith('/'))
        path.chop(1);
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QString() : path.left(slash);
}

QString ZDirObj::GetFileType(QString path)
{
    path = Converted(path);
    const int dot = path.lastIndexOf('.');
    if (dot < 0 || dot < path.lastIndexOf('/'))
        return QString();
    return path.mid(dot + 1);
}

QString ZDirObj::GetFileNameWithoutExtension(const QString& path)
{
    const QString name = GetFileName(path);
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

bool ZDirObj::TestPart(const QString& text)
{
    return !text.contains(':') && !text.contains('*') && !text.contains('?');
}

QString ZDirObj::GetOnlyFileName(QString path)
{
    QString ext = GetFileType(path);
    if (!ext.isEmpty())
        ext.prepend('.');
    const QString base = path.left(path.length() - ext.length());
    for (int n = 1; FileExists(path); ++n)
        path = QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(ext);
    return path;
}

QString ZDirObj::GetAppPath()
{
    return QCoreApplication::applicationDirPath();
}

bool ZDirObj::FileExists(const QString& path)
{
    return QFileInfo::exists(Converted(path));
}

bool ZDirObj::DirectoryExists(const QString& path)
{
    return QFileInfo(path).isDir();
}

int ZDirObj::GetFileSize(QString path)
{
    const QFileInfo fi(Converted(path));
    return fi.isFile() ? int(quint32(fi.size())) : 0;
}

bool ZDirObj::FileHasOpen(QString)
{
    return false;
}

int ZDirObj::FilesCountOfDirectory(QString path)
{
    TreeWalk walk(path);
    return QFileInfo(path).isDir() ? CountFiles(path, walk) : 0;
}

bool ZDirObj::CreateDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString p = QualifyPath(path);
    if (QFileInfo(p).isDir())
        return true;
    const QString parent = GetDirectoryName(p);
    if (parent.isEmpty())
        return false;
    if (QFileInfo(parent).isDir() || CreateDir(parent))
        return QDir().mkdir(p) || QFileInfo(p).isDir();
    return false;
}

bool ZDirObj::CreateNewFile(QString path)
{
    if (FileExists(path))
        return true;
    QFile file(Converted(path));
    const bool ok = file.open(QIODevice::ReadWrite);
    file.close();
    return ok;
}

QString ZDirObj::CopyFileToDir(QString source, QString folder, bool overwrite)
{
    source = Converted(source);
    folder = Converted(folder);
    if (!CreateDir(folder))
        return GetLastError();
    const QString target = folder + '/' + GetFileName(source);
    if (FileExists(target)) {
        if (!overwrite)
            return QStringLiteral("the file has exists");
        QFile::remove(target);
    }
    return QFile::copy(source, target) ? kSuccess : GetLastError();
}

QString ZDirObj::CopyFileTo(QString source, QString target)
{
    source = Converted(source);
    target = Converted(target);
    if (CreateDir(GetDirectoryName(target)) && QFile::copy(source, target))
        return kSuccess;
    return GetLastError();
}

QString ZDirObj::CopyFileTo(QString source, QString folder, QString name)
{
    source = Converted(source);
    folder = QualifyPath(folder);
    if (CreateDir(folder) && QFile::copy(source, folder + name))
        return kSuccess;
    return GetLastError();
}

QString ZDirObj::CopyFiles(QString sourceFolder, QString targetFolder, bool overwrite)
{
    sourceFolder = Converted(sourceFolder);
    targetFolder = Converted(targetFolder);
    if (!QFileInfo(targetFolder).isDir() && !QDir().mkdir(QFileInfo(targetFolder).absoluteFilePath()))
        return GetLastError();
    QDir target(targetFolder);
    for (const QFileInfo& fi : Entries(sourceFolder)) {
        const QString name = fi.fileName();
        if (overwrite && target.exists(name))
            target.remove(name);
        if (!QFile::copy(fi.absoluteFilePath(), target.absoluteFilePath(name)))
            return GetLastError();
    }
    return kSuccess;
}

QString ZDirObj::CopyFiles(std::vector<QString>& files, QString folder, bool overwrite)
{
    folder = QualifyPath(folder);
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(QFileInfo(folder).absoluteFilePath()))
        return GetLastError();
    for (const QString& element : files) {
        const QString source = Converted(element);
        const QString target = folder + GetFileName(source);
        if (FileExists(target)) {
            if (!overwrite)
                continue;
            QFile::remove(target);
        }
        if (!QFile::copy(source, target))
            return QStringLiteral("::CopyFile(%1, %2, FALSE) failed!").arg(source, target);
    }
    return kSuccess;
}

QString ZDirObj::CopyDirectories(QString sourceFolder, QString targetFolder)
{
    sourceFolder = QualifyPath(sourceFolder);
    targetFolder = QualifyPath(targetFolder);
    if (!QFileInfo(targetFolder).isDir() && !QDir().mkdir(QFileInfo(targetFolder).absoluteFilePath()))
        return GetLastError();
    TreeWalk walk(sourceFolder);
    // A target inside the source must not be copied into itself.
    walk.Exclude(targetFolder);
    return CopyTree(sourceFolder, targetFolder, walk);
}

QString ZDirObj::MoveFileTo(QString source, QString target)
{
    const QString r = CopyFileTo(source, target);
    return r == kSuccess ? RemoveFile(source) : r;
}

QString ZDirObj::RemoveFile(QString path)
{
    return QFile::remove(Converted(path)) ? kSuccess : GetLastError();
}

QString ZDirObj::RemoveAllFiles(QString folder, QString pattern)
{
    folder = QualifyPath(folder);
    const QStringList names = QDir(folder).entryList(QStringList{pattern}, QDir::Files | QDir::Readable, QDir::Name);
    if (names.isEmpty())
        return kSuccess;
    QString result;
    for (const QString& name : names) {
        const QString path = folder + name;
        if (!QFile::remove(path))
            result += QStringLiteral("Remove file fail:") + path + QStringLiteral("   Err:") + GetLastError() + '\n';
    }
    return result;
}

bool ZDirObj::DeleteDirectory(QString path, ZDirNotify* notify)
{
    const QFileInfo fi(path);
    const int total = fi.isDir() && !fi.isSymLink() ? CountDeletable(path) : 0;
    int done = 0;
    return DoDeleteDirectory(path, done, total, notify);
}

bool DoDeleteDirectory(QString path, int& done, int total, ZDirNotify* notify)
{
    const QFileInfo root(path);
    // A link is never followed: deleting through it would empty another tree.
    if (path.isEmpty() || !root.isDir() || root.isSymLink())
        return false;
    for (const QFileInfo& fi : Entries(path)) {
        const QString entry = fi.absoluteFilePath();
        if (fi.isDir() && !fi.isSymLink()) {
            DoDeleteDirectory(entry, done, total, notify);
        } else if (ZDirObj::RemoveFile(entry) == kSuccess) {
            ++done;
            if (notify)
                notify->OnDeleteProgress(done, total);
        } else if (notify) {
            notify->OnDeleteFailed(entry);
        }
    }
    const QString abs = root.absoluteFilePath();
    QDir().rmdir(abs);
    return !QFileInfo::exists(abs);
}

bool ZDirObj::RenameFile(QString from, QString to)
{
    return QFile::rename(from, to);
}

bool ZDirObj::RenameDirectory(QString path, QString newName)
{
    path = Converted(path);
    const QString name = GetFileName(newName);
    // A relative one-part path stays where it is rather than moving to the root.
    const QString target = path.contains('/') ? GetDirectoryName(path) + '/' + name : name;
    return QDir(path).rename(path, target);
}

QString ZDirObj::EnumFolders(QString folder, std::vector<QString>& names)
{
    for (const QFileInfo& fi : Entries(QualifyPath(folder))) {
        if (fi.isDir())
            names.push_back(fi.baseName());
    }
    return kSuccess;
}

QString ZDirObj::EnumAllDirs(QString folder, std::vector<QString>& folders)
{
    folder = QualifyPath(folder);
    TreeWalk walk(folder);
    WalkDirs(folder, folders, walk);
    return kSuccess;
}

QString ZDirObj::EnumAllFilesWF(QString pattern, QString folder, std::vector<QString>& files)
{
    folder = QualifyPath(folder);
    TreeWalk walk(folder);
    WalkFilesWF(folder, GetFileType(pattern), files, walk);
    return kSuccess;
}

void ZDirObj::EnumAllFiles(QString folder, EnumCallback callback, void* context)
{
    folder = QualifyPath(folder);
    TreeWalk walk(folder);
    WalkFiles(folder, callback, context, walk);
}

QString ZDirObj::GetLastError()
{
    return QLibrary().errorString();
}
