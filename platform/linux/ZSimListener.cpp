/*
 * Serves a Unix domain socket from the Qt event loop and hands accepted descriptors to its owner.
 * Listen opens the socket's folder, binds a name in it and sets up a notifier for connections and
 * a watcher for folder changes; OnReady accepts in bursts, and Pause and Retry suspend that while
 * descriptors run short. The recorded device and inode numbers decide which file may be removed
 * and whether the path still leads here. StopListening keeps the folder open, Close releases it
 * too.
 */
#include "platform/ZSimListener.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Connections taken per wake-up, so that one burst cannot hold the thread.
const int kAcceptBurst = 32;

// The socket address of a path. A path too long for an address is reached
// through a descriptor of its folder, which stays open while the address is
// in use: /proc/self/fd/<n>/<name> fits whatever the folder's path.
class Address {
public:
    Address() = default;
    Address(const Address&) = delete;
    Address& operator=(const Address&) = delete;
    ~Address()
    {
        if (m_dir >= 0)
            ::close(m_dir);
    }
    bool Make(const QString& path, QString* error)
    {
        QByteArray p = QFile::encodeName(path);
        // On Linux sun_path holds 108 bytes with the final zero: a path of 107 bytes is used as it
        // is, one of 108 goes through its folder.
        if (size_t(p.size()) >= sizeof(m_addr.sun_path)) {
            const int slash = p.lastIndexOf('/');
            if (slash < 0)
                return Fail(error, QStringLiteral("socket path too long: %1").arg(path));
            const QByteArray dir = slash == 0 ? QByteArray("/") : p.left(slash);
            m_dir = ::open(dir.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_dir < 0)
                return Fail(error, QStringLiteral("cannot open the folder of %1: %2")
                                       .arg(path, QString::fromLocal8Bit(strerror(errno))));
            // The part kept from p starts with its slash: with descriptor 7, /long/folder/app.sock
            // becomes /proc/self/fd/7/app.sock.
            p = "/proc/self/fd/" + QByteArray::number(m_dir) + p.mid(slash);
            if (size_t(p.size()) >= sizeof(m_addr.sun_path))
                return Fail(error, QStringLiteral("socket name too long: %1").arg(path));
        }
        m_addr.sun_family = AF_UNIX;
        // No terminator is copied. The zero-filled m_addr supplies it, which holds for one Make or
        // MakeIn per object.
        memcpy(m_addr.sun_path, p.constData(), size_t(p.size()));
        return true;
    }
    // The name `name` in the folder of descriptor `dir`, whatever its path.
    bool MakeIn(int dir, const QByteArray& name, QString* error)
    {
        // The descriptor is borrowed: m_dir stays -1, so the destructor does not close it.
        const QByteArray p = "/proc/self/fd/" + QByteArray::number(dir) + '/' + name;
        if (size_t(p.size()) >= sizeof(m_addr.sun_path))
            return Fail(error, QStringLiteral("socket name too long: %1").arg(QFile::decodeName(name)));
        m_addr.sun_family = AF_UNIX;
        memcpy(m_addr.sun_path, p.constData(), size_t(p.size()));
        return true;
    }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_addr); }
    socklen_t Size() const { return socklen_t(sizeof(m_addr)); }

private:
    static bool Fail(QString* error, const QString& why)
    {
        if (error)
            *error = why;
        return false;
    }
    sockaddr_un m_addr = {};
    int m_dir = -1;
};

// Only processes of the same user may connect.
bool PeerIsUs(int fd)
{
#ifdef SO_PEERCRED
    struct ucred cred;
    socklen_t len = sizeof(cred);
    // Credentials that cannot be read count as those of another user.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
#else
    Q_UNUSED(fd);
    return true;
#endif
}

} // namespace

// Returns a connected descriptor that the caller owns, or -1 with the reason in error. The address
// must live until connect returns, because a long path resolves through the folder descriptor it
// holds.
int ZSimListener::ConnectTo(const QString& path, int timeoutMs, QString* error)
{
    Address addr;
    if (!addr.Make(path, error))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        return -1;
    }
    // A full queue of the listener waits, at most that long.
    timeval wait = {};
    // 1500 ms becomes 1 s and 500000 us. A timeout of 0 gives a zero timeval, which means no
    // limit.
    wait.tv_sec = timeoutMs / 1000;
    wait.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    int result;
    do {
        result = ::connect(fd, addr.Get(), addr.Size());
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (error)
            *error = QStringLiteral("cannot connect to %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return -1;
    }
    // Left in place, the send timeout would also cut short later writes on the returned
    // descriptor.
    const timeval none = {};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return fd;
}

void ZSimListener::Discard(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

ZSimListener::ZSimListener(QObject* parent) : QObject(parent)
{
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &ZSimListener::Retry);
}

ZSimListener::~ZSimListener() { Close(); }

bool ZSimListener::Listen(const QString& path, QString* error)
{
    // The old socket file is found by m_path and its recorded identity, so Close must run before
    // these are cleared.
    Close();
    m_sockDev = m_sockIno = m_dirDev = m_dirIno = 0;
    m_path.clear();
    // The reason is built before this runs, so the calls in Close cannot alter the errno text in
    // it.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        Close();
        return false;
    };
    const QByteArray p = QFile::encodeName(path);
    const int slash = p.lastIndexOf('/');
    const QByteArray name = p.mid(slash + 1);
    if (slash < 0 || name.isEmpty() || name == "." || name == "..")
        return fail(QStringLiteral("no socket name in %1").arg(path));
    const QByteArray folder = slash == 0 ? QByteArray("/") : p.left(slash);
    // The file steps below go through this descriptor, so they stay in one folder even if its path
    // is renamed or replaced. O_NOFOLLOW refuses a folder that is itself a symbolic link.
    m_dir = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_dir < 0)
        return fail(QStringLiteral("cannot open the folder of %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    Address addr;
    QString why;
    if (!addr.MakeIn(m_dir, name, &why))
        return fail(why);
    // Only a socket is removed. A regular file or link of that name stays, and bind then fails.
    struct stat st {};
    if (::fstatat(m_dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode))
        ::unlinkat(m_dir, name.constData(), 0);   // left by a program that ended
    // Non-blocking, so that accept4 reports an empty queue instead of stopping the event loop.
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    if (::bind(m_fd, addr.Get(), addr.Size()) != 0)
        return fail(QStringLiteral("cannot bind %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    // What is removed at the end is this file, in this folder.
    if (::fstatat(m_dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(QStringLiteral("cannot bind %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    // Until these are set StopListening removes nothing, so a failed bind leaves an existing file
    // alone.
    m_sockDev = st.st_dev;
    m_sockIno = st.st_ino;
    if (::fstat(m_dir, &st) == 0) {
        m_dirDev = st.st_dev;
        m_dirIno = st.st_ino;
    }
    // Set before the next step that can fail, because StopListening takes the name to remove from
    // it.
    m_path = path;
    // Nobody can connect before listen(): the mode is set in time.
    if (::fchmodat(m_dir, name.constData(), 0600, 0) != 0 || ::listen(m_fd, SOMAXCONN) != 0)
        return fail(QStringLiteral("cannot listen on %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ZSimListener::OnReady);
    // The folder tells of its entries; the one above it of the folder moved
    // away or replaced (a watch of a folder does not).
    m_watch = new QFileSystemWatcher(this);
    connect(m_watch, &QFileSystemWatcher::directoryChanged, this, &ZSimListener::OnFolderChanged);
    m_watch->addPath(QFile::decodeName(folder));
    const int up = folder.lastIndexOf('/');
    if (up >= 0)
        m_watch->addPath(QFile::decodeName(up == 0 ? QByteArray("/") : folder.left(up)));
    TakeReserve();
    return true;
}

void ZSimListener::Close()
{
    // Must come first, as the socket file is removed through m_dir.
    StopListening();
    if (m_dir >= 0) {
        ::close(m_dir);
        m_dir = -1;
    }
}

void ZSimListener::StopListening()
{
    m_retry->stop();
    FreeReserve();
    if (m_watch) {
        // It may be telling of a change just now.
        m_watch->disconnect(this);
        m_watch->deleteLater();
        m_watch = nullptr;
    }
    // The notifier goes before its descriptor is closed, or Qt would go on polling a number that
    // may be reused.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_dir >= 0 && m_sockIno != 0) {
        const QByteArray name = QFile::encodeName(m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1));
        struct stat st {};
        // If another program has put its own file under this name, the identity differs and the
        // file stays.
        if (::fstatat(m_dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && quint64(st.st_dev) == m_sockDev
            && quint64(st.st_ino) == m_sockIno)
            ::unlinkat(m_dir, name.constData(), 0);
        m_sockDev = m_sockIno = 0;
    }
}

bool ZSimListener::IsReachable() const
{
    // Goes by the full path rather than m_dir, so a socket inside a folder that was moved away
    // counts as unreachable.
    struct stat st {};
    return m_fd >= 0 && ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISSOCK(st.st_mode)
        && quint64(st.st_dev) == m_sockDev && quint64(st.st_ino) == m_sockIno;
}

// True for a real directory at the old path with another identity than the one Listen opened. The
// same folder gives false, also when only the socket in it is gone.
bool ZSimListener::IsFolderBack() const
{
    const int slash = m_path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    struct stat st {};
    const QByteArray folder = QFile::encodeName(slash == 0 ? QStringLiteral("/") : m_path.left(slash));
    return ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && (quint64(st.st_dev) != m_dirDev || quint64(st.st_ino) != m_dirIno);
}

// The folder stays open meanwhile: no folder made later gets its identity.
void ZSimListener::OnFolderChanged()
{
    // The watch reports changes of other entries too; those that leave the path leading to this
    // socket are ignored.
    if (m_fd < 0 || IsReachable())
        return;
    StopListening();
    emit Lost();
}

void ZSimListener::Retry()
{
    if (!m_notifier)
        return;
    m_retry->stop();
    m_notifier->setEnabled(true);
    OnReady();
}

void ZSimListener::OnReady()
{
    if (m_fd < 0)
        return;
    // The spare descriptors must all be held before anything is accepted; if one cannot be opened,
    // accepting is put off.
    if (!TakeReserve()) {
        Pause();
        return;
    }
    // After 32 rounds the rest stays queued, and the notifier fires again while the socket is
    // readable. Interrupted and aborted calls count as rounds too.
    for (int n = 0; n < kAcceptBurst; ++n) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            // The receiver of Accepted takes over the descriptor; this class does not keep it.
            if (PeerIsUs(fd))
                emit Accepted(fd);
            else
                ::close(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory: the connection waits in the queue
        // until some are free again.
        Pause();
        return;
    }
}

void ZSimListener::Pause()
{
    // Gives the rest of the process some free descriptors while connections wait.
    FreeReserve();
    // Not watching the socket meanwhile keeps the loop from spinning.
    m_notifier->setEnabled(false);
    m_retry->start();
}

bool ZSimListener::TakeReserve()
{
    // Only empty slots are opened. On failure the filled ones stay so until FreeReserve.
    for (int& fd : m_reserve) {
        if (fd < 0)
            fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
    }
    return true;
}

void ZSimListener::FreeReserve()
{
    for (int& fd : m_reserve) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
