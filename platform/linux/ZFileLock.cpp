#include "platform/ZFileLock.h"

#include "platform/linux/LinuxErrors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// ThreadSanitizer does not see a lock on a file: what one holder did is told
// to the next holder of the same file (by its device and inode; files that
// share a slot only order more than they need to).
#if defined(__SANITIZE_THREAD__)
void* FileLockHolders(unsigned long long dev, unsigned long long ino)
{
    static char holders[4096];
    return &holders[(dev * 1000003u ^ ino) % sizeof holders];
}
void FileLockTaken(unsigned long long dev, unsigned long long ino) { __tsan_acquire(FileLockHolders(dev, ino)); }
void FileLockReleased(unsigned long long dev, unsigned long long ino) { __tsan_release(FileLockHolders(dev, ino)); }
#else
void FileLockTaken(unsigned long long, unsigned long long) {}
void FileLockReleased(unsigned long long, unsigned long long) {}
#endif

} // namespace

ZFileLock::ZFileLock(const QString& path, bool keepOpen)
    : m_path(path), m_encoded(QFile::encodeName(path)), m_keepOpen(keepOpen)
{
}

ZFileLock::~ZFileLock()
{
    Unlock();
    if (m_keptFd >= 0)
        ::close(m_keptFd);
}

using LinuxErrors::SystemError;

// The file kept open from the last lock: taken again while the path still
// names it. False when it is held by someone else (the file stays open) or
// was removed or replaced (it is closed, and opened anew by the caller).
bool ZFileLock::TryKept()
{
    if (::flock(m_keptFd, LOCK_EX | LOCK_NB) == 0) {
        struct stat named {};
        if (::stat(m_encoded.constData(), &named) == 0 && named.st_dev == m_keptDev && named.st_ino == m_keptIno) {
            m_fd = m_keptFd;
            m_keptFd = -1;
            FileLockTaken(m_keptDev, m_keptIno);
            return true;
        }
    } else if (errno == EWOULDBLOCK || errno == EINTR) {
        return false;
    }
    ::close(m_keptFd);
    m_keptFd = -1;
    return false;
}

bool ZFileLock::TryLock()
{
    m_error.clear();
    if (m_fd >= 0)
        return true;
    if (m_keptFd >= 0) {
        if (TryKept())
            return true;
        if (m_keptFd >= 0)
            return false;   // held by someone else
    }
    const QByteArray& path = m_encoded;
    // A holder that removes the file releases a lock nobody can find any
    // more: whoever took the removed file's lock starts over.
    for (int tries = 0; tries < 8; ++tries) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno != EINTR)
                m_error = SystemError("cannot open the lock file");
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid()) {
            ::close(fd);
            m_error = QStringLiteral("the lock file is not this user's");
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                m_error = SystemError("cannot lock the lock file");
            ::close(fd);
            return false;
        }
        if (::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_fd = fd;
            m_keptDev = static_cast<unsigned long long>(held.st_dev);
            m_keptIno = static_cast<unsigned long long>(held.st_ino);
            FileLockTaken(m_keptDev, m_keptIno);
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool ZFileLock::Lock(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (int round = 0;; ++round) {
        if (TryLock())
            return true;
        if (!m_error.isEmpty())
            return false;
        if (timeoutMs >= 0 && timer.elapsed() >= timeoutMs)
            return false;
        // Holders keep the lock for microseconds: poll quickly at first.
        if (round < 50)
            QThread::usleep(200);
        else
            QThread::msleep(2);
    }
}

void ZFileLock::Unlock(bool removeFile)
{
    if (m_fd < 0)
        return;
    FileLockReleased(m_keptDev, m_keptIno);
    if (removeFile)
        ::unlink(m_encoded.constData());
    if (m_keepOpen && !removeFile) {
        ::flock(m_fd, LOCK_UN);
        m_keptFd = m_fd;
    } else {
        ::close(m_fd);
    }
    m_fd = -1;
}
