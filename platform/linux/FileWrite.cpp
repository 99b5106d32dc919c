#include "platform/FileWrite.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

template <typename Call>
int Retried(Call call)
{
    int result = 0;
    do {
        result = call();
    } while (result != 0 && errno == EINTR);
    return result;
}

// Whether `path` names the open file `fd` itself (not a link to it, not
// another file made since under that name).
bool NamesFile(const QByteArray& path, int fd)
{
    struct stat named {};
    struct stat open {};
    return ::lstat(path.constData(), &named) == 0 && ::fstat(fd, &open) == 0 && S_ISREG(named.st_mode)
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

QString RandomSuffix()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static const char kMarks[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)]);
    // Names of small letters alone may be someone's own ("backup").
    suffix[int(QRandomGenerator::global()->bounded(6))] =
        QLatin1Char(kMarks[QRandomGenerator::global()->bounded(int(sizeof kMarks) - 1)]);
    return suffix;
}

} // namespace

bool SyncFileData(int fd)
{
    if (fd < 0)
        return false;
    return Retried([fd] { return ::fdatasync(fd); }) == 0;
}

bool SyncFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = Retried([fd] { return ::fsync(fd); }) == 0;
    ::close(fd);
    return synced;
}

NewName GiveNewName(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return NewName::Given;
    if (errno == EEXIST)
        return NewName::Taken;
    if (errno != EINVAL && errno != ENOSYS)
        return NewName::Failed;
#endif
    // A file system without that rename: a second name, then the first goes.
    if (::link(source.constData(), target.constData()) != 0)
        return errno == EEXIST ? NewName::Taken : NewName::Failed;
    ::unlink(source.constData());
    return NewName::Given;
}

// ---- WorkFile ---------------------------------------------------------------

WorkFile::~WorkFile() { Close(); }

bool WorkFile::Create(const QString& prefix, const QString& likeFile)
{
    Close();
    struct stat like {};
    const bool hasLike = !likeFile.isEmpty() && ::stat(QFile::encodeName(likeFile).constData(), &like) == 0
        && S_ISREG(like.st_mode);
    for (int tries = 0; tries < 100; ++tries) {
        const QString path = prefix + RandomSuffix();
        const QByteArray name = QFile::encodeName(path);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // A cleaner may have taken the new file for a left one before it
        // was held here: it is then gone, and another is made.
        if (Retried([fd] { return ::flock(fd, LOCK_EX); }) != 0 || !NamesFile(name, fd)) {
            ::close(fd);
            continue;
        }
        if (hasLike)
            ::fchmod(fd, like.st_mode & 07777);
        m_fd = fd;
        m_path = path;
        return true;
    }
    return false;
}

bool WorkFile::TakeOver(const QString& path)
{
    Close();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !NamesFile(name, fd)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

bool WorkFile::Write(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (m_fd >= 0 && left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return m_fd >= 0;
}

bool WorkFile::ReadAll(QByteArray& bytes)
{
    bytes.clear();
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, int(n));
    }
}

bool WorkFile::Sync() { return SyncFileData(m_fd); }

bool WorkFile::Rename(const QString& to)
{
    if (m_fd < 0 || ::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    m_path = to;
    return true;
}

bool WorkFile::Remove()
{
    const bool removed = m_fd >= 0 && ::unlink(QFile::encodeName(m_path).constData()) == 0;
    Close();
    return removed;
}

void WorkFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

} // namespace Platform
