/*
 * Works on files through an open folder descriptor and bare names, so that a folder renamed or
 * replaced at its path does not redirect later steps. Folder opens the descriptor and lists,
 * renames and removes within it; WorkFile borrows it to create a file or take over an existing
 * one, and then holds that file under an exclusive flock until Close. Because a name can change
 * hands before the lock is gained, both ways in compare the name with the locked file afterwards.
 * Writing, reading, Sync and Rename need a held file.
 */
#include "platform/FileWrite.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Read only by Folder::Sync; SyncFileData is not affected by it.
std::atomic<bool> g_syncsFail{false};

template <typename Call>
int Retried(Call call)
{
    int result = 0;
    do {
        // Suits calls that give 0 on success and set errno otherwise; a signal arriving during a
        // wait repeats the call instead of failing it.
        result = call();
    } while (result != 0 && errno == EINTR);
    return result;
}

// Whether `name` of the folder `dirFd` names the open file `fd` itself (not
// a link to it, not another file made since under that name).
bool NamesFile(int dirFd, const QByteArray& name, int fd)
{
    struct stat named {};
    struct stat open {};
    // Device and inode together identify a file, so equal names or equal contents are not enough.
    // A link under the name fails S_ISREG, because it is not followed.
    return ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0
        && S_ISREG(named.st_mode) && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

bool SyncFileData(int fd)
{
    if (fd < 0)
        return false;
    return Retried([fd] { return ::fdatasync(fd); }) == 0;
}

void SetFolderSyncsFail(bool fail) { g_syncsFail = fail; }

// ---- Folder -----------------------------------------------------------------

Folder::~Folder() { Close(); }

bool Folder::IsBareName(const QByteArray& name)
{
    // A slash or a dot name would lead out of the folder, and a zero byte would cut the name short
    // in the system call.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

bool Folder::Open(const QString& path)
{
    Close();
    // The empty path opens the current folder, yet m_path stays empty.
    const QByteArray encoded = QFile::encodeName(path.isEmpty() ? QStringLiteral(".") : path);
    m_fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0)
        m_path = path;
    return m_fd >= 0;
}

void Folder::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool Folder::IsSame(const QString& path) const
{
    struct stat named {};
    struct stat open {};
    // Unlike NamesFile this follows links, so a path that leads to the open folder through a link
    // is the same folder.
    return m_fd >= 0 && !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &named) == 0
        && ::fstat(m_fd, &open) == 0 && S_ISDIR(named.st_mode) && named.st_dev == open.st_dev
        && named.st_ino == open.st_ino;
}

bool Folder::Names(std::vector<QByteArray>& names) const
{
    names.clear();
    if (m_fd < 0)
        return false;
    // A descriptor of its own, which the listing takes and closes.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Opened anew rather than duplicated: a duplicate would share the read position, and a second
    // listing would start where the first ended.
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // readdir gives null both at the end and on an error; only errno tells them apart, so it has
    // to be 0 before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    // After an error the names read so far stay in the list, but the result is false.
    const bool listed = errno == 0;
    ::closedir(dir);
    return listed;
}

bool Folder::Sync() const
{
    if (m_fd < 0 || g_syncsFail)
        return false;
    // Syncing the folder is what makes created, renamed and removed names last; syncing a file
    // covers its data.
    return Retried([this] { return ::fsync(m_fd); }) == 0;
}

NewName Folder::GiveNewName(const QByteArray& from, const QByteArray& to) const
{
    if (m_fd < 0 || !IsBareName(from) || !IsBareName(to))
        return NewName::Failed;
#ifdef RENAME_NOREPLACE
    // The kernel checks and renames in one step, so a file already called `to` is never replaced.
    if (::renameat2(m_fd, from.constData(), m_fd, to.constData(), RENAME_NOREPLACE) == 0)
        return NewName::Given;
    if (errno == EEXIST)
        return NewName::Taken;
    // EINVAL and ENOSYS mean that this kind of rename is not supported here and lead to the link
    // below; other errors are final.
    if (errno != EINVAL && errno != ENOSYS)
        return NewName::Failed;
#endif
    // A file system without that rename: a second name, then the first goes.
    if (::linkat(m_fd, from.constData(), m_fd, to.constData(), 0) != 0)
        return errno == EEXIST ? NewName::Taken : NewName::Failed;
    ::unlinkat(m_fd, from.constData(), 0);
    return NewName::Given;
}

bool Folder::Remove(const QByteArray& name) const
{
    return m_fd >= 0 && IsBareName(name) && ::unlinkat(m_fd, name.constData(), 0) == 0;
}

bool Folder::IsFile(const QByteArray& name, qint64* size) const
{
    struct stat st {};
    if (m_fd < 0 || !IsBareName(name) || ::fstatat(m_fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(st.st_mode))
        return false;
    if (size)
        *size = qint64(st.st_size);
    return true;
}

// ---- WorkFile ---------------------------------------------------------------

WorkFile::~WorkFile() { Close(); }

// Lets go of a file held before, even when the new one cannot be made. Taken tells the caller to
// try another name, Failed that another name would not obviously help.
NewName WorkFile::Create(const Folder& folder, const QByteArray& name, const QByteArray& likeName)
{
    Close();
    m_error.clear();
    if (!folder.IsOpen() || !Folder::IsBareName(name)) {
        m_error = QStringLiteral("no such name in a folder");
        return NewName::Failed;
    }
    // Looked up before the new file is made; a missing or unusable likeName is no error, the file
    // then keeps its default mode.
    struct stat like {};
    const bool hasLike = Folder::IsBareName(likeName)
        && ::fstatat(folder.Descriptor(), likeName.constData(), &like, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(like.st_mode);
    // A descriptor of its own lets Rename and Remove work after the Folder is closed or opened
    // elsewhere.
    const int dirFd = ::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (dirFd < 0) {
        m_error = SystemError(errno);
        return NewName::Failed;
    }
    // O_EXCL makes an existing name, even a dangling link, fail with EEXIST, so nothing already
    // there is opened or emptied.
    const int fd = ::openat(dirFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Kept first, because close may change errno.
        const int error = errno;
        ::close(dirFd);
        m_error = SystemError(error);
        return error == EEXIST ? NewName::Taken : NewName::Failed;
    }
    // A cleaner may have taken the new file for a left one before it was
    // held here: it is then gone, and the name counts as taken.
    if (Retried([fd] { return ::flock(fd, LOCK_EX); }) != 0 || !NamesFile(dirFd, name, fd)) {
        ::close(fd);
        ::close(dirFd);
        return NewName::Taken;
    }
    // fchmod is not subject to the umask, which did reduce the 0666 above.
    if (hasLike)
        ::fchmod(fd, like.st_mode & 07777);
    m_fd = fd;
    m_folderFd = dirFd;
    m_folderPath = folder.Path();
    m_name = name;
    return NewName::Given;
}

// Takes a file that already exists, without waiting: Busy means another holder has the lock,
// Absent that the name is gone or no longer stands for the file opened.
WorkFile::Take WorkFile::TakeOver(const Folder& folder, const QByteArray& name)
{
    Close();
    m_error.clear();
    if (!folder.IsOpen() || !Folder::IsBareName(name)) {
        m_error = QStringLiteral("no such name in a folder");
        return Take::Failed;
    }
    // O_NONBLOCK keeps the open from waiting on something other than a regular file, which the
    // fstat below then turns away.
    const int fd = ::openat(folder.Descriptor(), name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        m_error = SystemError(error);
        return error == ENOENT ? Take::Absent : Take::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_error = QStringLiteral("not a file");
        ::close(fd);
        return Take::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        m_error = SystemError(error);
        return error == EWOULDBLOCK ? Take::Busy : Take::Failed;
    }
    // Renamed or removed by its holder before it let go.
    if (!NamesFile(folder.Descriptor(), name, fd)) {
        ::close(fd);
        return Take::Absent;
    }
    const int dirFd = ::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (dirFd < 0) {
        m_error = SystemError(errno);
        ::close(fd);
        return Take::Failed;
    }
    m_fd = fd;
    m_folderFd = dirFd;
    m_folderPath = folder.Path();
    m_name = name;
    return Take::Held;
}

QString WorkFile::Path() const { return m_folderPath + QLatin1Char('/') + QFile::decodeName(m_name); }

bool WorkFile::Write(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. Empty
    // input succeeds if a file is held.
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

qint64 WorkFile::Size() const
{
    struct stat st {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// Reads from the start whatever the position was, and leaves it at the end on success, so that a
// following Write appends.
bool WorkFile::ReadAll(QByteArray& bytes, qint64 most)
{
    bytes.clear();
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = SystemError(errno);
            return false;
        }
        if (n == 0)
            return true;
        // Checked before appending. With most = 5000 and a file of 6000 bytes, the first 4096 are
        // kept, the next 1904 would make 6000, and the result is emptied. Exactly `most` bytes
        // still pass.
        if (qint64(bytes.size()) + n > most) {
            bytes.clear();
            m_error = QStringLiteral("larger than %1 bytes").arg(most);
            return false;
        }
        bytes.append(buffer, int(n));
    }
}

bool WorkFile::Sync() { return SyncFileData(m_fd); }

bool WorkFile::Rename(const QByteArray& to)
{
    // Replaces a file already called `to`, unlike Folder::GiveNewName. The lock belongs to the
    // open file and not to its name, so it outlasts the rename.
    if (m_fd < 0 || !Folder::IsBareName(to)
        || ::renameat(m_folderFd, m_name.constData(), m_folderFd, to.constData()) != 0) {
        m_error = SystemError(errno);
        return false;
    }
    m_name = to;
    return true;
}

bool WorkFile::Remove()
{
    // Only while the name is still the held file's.
    const bool removed = m_fd >= 0 && NamesFile(m_folderFd, m_name, m_fd)
        && ::unlinkat(m_folderFd, m_name.constData(), 0) == 0;
    // The name goes while the lock is still held, and the file is let go whether or not that
    // worked.
    Close();
    return removed;
}

void WorkFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
    // Closing the file also releases its lock. m_error is left alone, so its text can still be
    // read afterwards.
    m_fd = -1;
    m_folderFd = -1;
    m_folderPath.clear();
    m_name.clear();
}

} // namespace Platform
