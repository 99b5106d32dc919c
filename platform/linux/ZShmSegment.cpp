#include "platform/ZShmSegment.h"

#include "platform/PrivateFolder.h"
#include "platform/ProcessIdentity.h"
#include "platform/linux/LinuxErrors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A segment made by this user and open to nobody else.
bool IsOwn(const shmid_ds& ds)
{
    const uid_t self = ::geteuid();
    return ds.shm_perm.uid == self && ds.shm_perm.cuid == self && (ds.shm_perm.mode & 077) == 0;
}

// Whether some segment holds `key` that is not ours alone (one we may not
// even look at included).
bool IsForeign(key_t key)
{
    const int id = ::shmget(key, 0, 0);
    shmid_ds ds {};
    if (id == -1 || ::shmctl(id, IPC_STAT, &ds) != 0)
        return errno == EACCES;
    return !IsOwn(ds);
}

// System V key of the segment: QSharedMemory uses ftok(nativeKey, 'Q').
key_t KeyOfFile(const QString& nativeKey)
{
    if (nativeKey.isEmpty())
        return -1;
    return ::ftok(QFile::encodeName(nativeKey).constData(), 'Q');
}

// A segment that holds `key` although its key file was only just made: it
// was left by a process that died after its key file was removed (the key
// carries only part of the file's inode, so a new file can meet it). One
// that nobody is attached to and that was attached before is stale and goes.
bool RemoveStaleSegment(key_t key)
{
    const int id = ::shmget(key, 0, 0);
    shmid_ds ds {};
    if (id == -1 || ::shmctl(id, IPC_STAT, &ds) == -1 || !IsOwn(ds))
        return false;
    if (ds.shm_nattch != 0 || ds.shm_atime == 0)
        return false;   // in use, or just made and not yet attached
    return ::shmctl(id, IPC_RMID, nullptr) == 0;
}

// Our key file is new, yet its key is taken by a live segment of another key
// file whose inode agrees in the bits the key keeps. A key file with another
// inode gives another key: the old one is kept under a second name meanwhile,
// so the file system cannot hand the same inode back. -1 when that fails too.
int CreateUnderAnotherInode(const QByteArray& path, int size)
{
    std::vector<QByteArray> held;
    int id = -1;
    for (int attempt = 0; attempt < 8 && id == -1; ++attempt) {
        const QByteArray holder = path + ".held" + QByteArray::number(attempt);
        if (::rename(path.constData(), holder.constData()) != 0)
            break;
        held.push_back(holder);
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0)
            break;
        ::close(fd);
        const key_t key = ::ftok(path.constData(), 'Q');
        if (key == -1)
            break;
        id = ::shmget(key, size_t(size), 0600 | IPC_CREAT | IPC_EXCL);
        if (id == -1 && errno != EEXIST)
            break;
    }
    const int error = errno;
    for (const QByteArray& holder : held)
        ::unlink(holder.constData());
    errno = error;
    return id;
}

// The maker's record in the key file, written in place: the key lives in the
// file's inode.
void RecordMaker(const QByteArray& path)
{
    const qint64 pid = ::getpid();
    const QByteArray record =
        QByteArray::number(pid) + ' ' + QByteArray::number(Platform::ProcessStartTime(pid)) + '\n';
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    ssize_t n;
    do
        n = ::write(fd, record.constData(), size_t(record.size()));
    while (n < 0 && errno == EINTR);
    ::close(fd);
}

// ---- the attachments of this process, for an end without its exits ----
// One slot per attachment, written by the thread that attaches and read by
// a signal handler: a slot is read only once it is whole.
struct Attached {
    enum : int { Free, Writing, Whole };
    std::atomic<int> state {Free};
    std::atomic<const void*> data {nullptr};
    std::atomic<bool> always {false};   // removed whoever else holds it
    int id = -1;
    dev_t keyDev = 0;   // the key file as it was at the attach
    ino_t keyIno = 0;
    char keyPath[1024] = {};   // empty when it did not fit
};
static_assert(std::atomic<int>::is_always_lock_free, "read in signal handlers");
Attached g_attached[128];

void NoteAttached(const void* data, int id, const QByteArray& keyPath)
{
    for (Attached& slot : g_attached) {
        int free = Attached::Free;
        if (!slot.state.compare_exchange_strong(free, Attached::Writing))
            continue;
        slot.data = data;
        slot.always = false;
        slot.id = id;
        struct stat st {};
        const bool fits = keyPath.size() < int(sizeof slot.keyPath) && ::stat(keyPath.constData(), &st) == 0;
        slot.keyDev = fits ? st.st_dev : 0;
        slot.keyIno = fits ? st.st_ino : 0;
        std::memcpy(slot.keyPath, fits ? keyPath.constData() : "", fits ? size_t(keyPath.size()) + 1 : 1);
        slot.state = Attached::Whole;
        return;
    }
}

// Before the detach: a handler never counts an attachment that is gone.
void NoteDetached(const void* data)
{
    for (Attached& slot : g_attached) {
        int whole = Attached::Whole;
        if (slot.data != data || !slot.state.compare_exchange_strong(whole, Attached::Writing))
            continue;
        slot.data = nullptr;
        slot.id = -1;
        slot.state = Attached::Free;
        return;
    }
}

void NoteRemovedAlways(const void* data)
{
    for (Attached& slot : g_attached) {
        if (slot.data == data && slot.state.load() == Attached::Whole)
            slot.always = true;
    }
}

// Whether `path` is still the file `slot` recorded (system calls only).
bool SameFile(const char* path, dev_t dev, ino_t ino)
{
    struct stat st {};
    return path[0] && ::stat(path, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

// The guard beside the key file (ZShmGuard's), taken if it comes free
// within a moment; -1 when it did not.
int TakeGuard(const char* keyPath, char* guardPath, size_t room)
{
    static const char kSuffix[] = ".guard";
    const size_t length = std::strlen(keyPath);
    if (!length || length + sizeof kSuffix > room)
        return -1;
    std::memcpy(guardPath, keyPath, length);
    std::memcpy(guardPath + length, kSuffix, sizeof kSuffix);
    const int fd = ::open(guardPath, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        const timespec pause {0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    ::close(fd);
    return -1;
}

using LinuxErrors::SystemError;

} // namespace

ZShmSegment::~ZShmSegment()
{
    Detach();
}

QString ZShmSegment::NativeKeyOf(const QString& key)
{
    if (key.isEmpty())
        return QString();
    const QString folder = KeyFolder();
    if (folder.isEmpty())
        return QString();
    QString result = QStringLiteral("qipc_sharedmemory_");
    int letters = 0;
    for (const QChar ch : key) {
        const bool letter = (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
        if (letter && letters++ < kMaxKeyLetters)
            result += ch;
    }
    result += QLatin1String(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    return folder + QLatin1Char('/') + result;
}

QString ZShmSegment::KeyFolder()
{
    return Platform::PrivateFolder();
}

void ZShmSegment::SetNativeKey(const QString& nativeKey)
{
    Detach();
    m_nativeKey = nativeKey;
}

bool ZShmSegment::Create(int size)
{
    m_exists = false;
    if (IsAttached() || size <= 0 || m_nativeKey.isEmpty()) {
        m_error = QStringLiteral("ZShmSegment::Create: no key, bad size or attached already");
        return false;
    }
    const QByteArray path = QFile::encodeName(m_nativeKey);
    const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    const bool madeFile = fd >= 0;
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST) {
        m_error = SystemError("ZShmSegment::Create: key file");
        return false;
    }
    const key_t key = KeyOfFile(m_nativeKey);
    int id = key == -1 ? -1 : ::shmget(key, size_t(size), 0600 | IPC_CREAT | IPC_EXCL);
    // Another user's segment under the key is none of ours: it is not
    // "already there", and our key file moves to a key of its own.
    const bool taken = id == -1 && errno == EEXIST;
    const bool foreign = taken && IsForeign(key);
    errno = taken ? EEXIST : errno;
    if (taken && (madeFile || foreign)) {
        if (!foreign && RemoveStaleSegment(key))
            id = ::shmget(key, size_t(size), 0600 | IPC_CREAT | IPC_EXCL);
        else
            id = CreateUnderAnotherInode(path, size);
        if (id == -1 && errno == EEXIST)
            errno = EBUSY;   // the name itself is free: not "already exists"
    }
    if (id == -1) {
        m_exists = errno == EEXIST;
        m_error = m_exists ? QStringLiteral("ZShmSegment::Create: already exists")
                           : SystemError("ZShmSegment::Create");
        if ((madeFile || foreign) && !m_exists)
            QFile::remove(m_nativeKey);
        return false;
    }
    void* data = ::shmat(id, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
        m_error = SystemError("ZShmSegment::Create: attach");
        ::shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    m_id = id;
    m_data = static_cast<unsigned char*>(data);
    m_size = size;
    std::memset(m_data, 0, size_t(size));
    RecordMaker(path);
    NoteAttached(m_data, m_id, path);
    m_error.clear();
    return true;
}

bool ZShmSegment::Attach()
{
    if (IsAttached())
        return true;
    const key_t key = KeyOfFile(m_nativeKey);
    const int id = key == -1 ? -1 : ::shmget(key, 0, 0600);
    if (id == -1) {
        m_error = SystemError("ZShmSegment::Attach");
        return false;
    }
    shmid_ds ds {};
    if (::shmctl(id, IPC_STAT, &ds) == -1) {
        m_error = SystemError("ZShmSegment::Attach: size");
        return false;
    }
    if (!IsOwn(ds)) {
        m_error = QStringLiteral("ZShmSegment::Attach: the segment belongs to another user");
        return false;
    }
    void* data = ::shmat(id, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
        m_error = SystemError("ZShmSegment::Attach");
        return false;
    }
    m_id = id;
    m_data = static_cast<unsigned char*>(data);
    m_size = int(ds.shm_segsz);
    NoteAttached(m_data, m_id, QFile::encodeName(m_nativeKey));
    m_error.clear();
    return true;
}

void ZShmSegment::Detach()
{
    if (!IsAttached())
        return;
    NoteDetached(m_data);
    ::shmdt(m_data);
    m_data = nullptr;
    m_size = 0;
    shmid_ds ds {};
    if (::shmctl(m_id, IPC_STAT, &ds) == 0 && ds.shm_nattch == 0) {
        ::shmctl(m_id, IPC_RMID, nullptr);
        QFile::remove(m_nativeKey);
    }
    m_id = -1;
}

void ZShmSegment::Remove()
{
    if (!IsAttached())
        return;
    shmid_ds ds {};
    const bool named = ::shmctl(m_id, IPC_STAT, &ds) == 0 && KeyOfFile(m_nativeKey) == ds.shm_perm.__key;
    ::shmctl(m_id, IPC_RMID, nullptr);
    // The key file goes only while it still names this segment.
    if (named)
        QFile::remove(m_nativeKey);
    NoteDetached(m_data);
    ::shmdt(m_data);
    m_data = nullptr;
    m_size = 0;
    m_id = -1;
}

bool ZShmSegment::IsCurrent() const
{
    if (!IsAttached())
        return false;
    const key_t key = KeyOfFile(m_nativeKey);
    return key != -1 && ::shmget(key, 0, 0) == m_id;
}

bool ZShmSegment::GetState(State& state) const
{
    shmid_ds ds {};
    if (!IsAttached() || ::shmctl(m_id, IPC_STAT, &ds) != 0)
        return false;
    state.attachCount = unsigned(ds.shm_nattch);
    state.creatorPid = qint64(ds.shm_cpid);
    state.removed = (ds.shm_perm.mode & SHM_DEST) != 0;
    return true;
}

quint64 ZShmSegment::MakerStart() const
{
    State state;
    if (!GetState(state))
        return 0;
    const int fd = ::open(QFile::encodeName(m_nativeKey).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64];
    ssize_t n;
    do
        n = ::read(fd, text, sizeof text);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0 || text[n - 1] != '\n')
        return 0;
    const QList<QByteArray> fields = QByteArray(text, int(n - 1)).split(' ');
    bool pidOk = false, startOk = false;
    const qint64 pid = fields.size() == 2 ? fields[0].toLongLong(&pidOk) : 0;
    const quint64 start = fields.size() == 2 ? fields[1].toULongLong(&startOk) : 0;
    return pidOk && startOk && pid == state.creatorPid ? start : 0;
}

bool ZShmSegment::Exists() const
{
    const key_t key = KeyOfFile(m_nativeKey);
    const int id = key == -1 ? -1 : ::shmget(key, 0, 0);
    shmid_ds ds {};
    return id != -1 && ::shmctl(id, IPC_STAT, &ds) == 0 && IsOwn(ds);
}

unsigned ZShmSegment::AttachCount() const
{
    shmid_ds ds {};
    if (m_id == -1 || ::shmctl(m_id, IPC_STAT, &ds) == -1)
        return 0;
    return unsigned(ds.shm_nattch);
}

void ZShmSegment::RemoveWithThisProcess()
{
    if (IsAttached())
        NoteRemovedAlways(m_data);
}

void ZShmSegment::RemoveAtSuddenEnd()
{
    for (Attached& slot : g_attached) {
        if (slot.state.load() != Attached::Whole)
            continue;
        const int id = slot.id;
        shmid_ds ds {};
        if (::shmctl(id, IPC_STAT, &ds) != 0 || (ds.shm_perm.mode & SHM_DEST) || !IsOwn(ds))
            continue;
        // Held by another process too: that one's last detach removes it.
        unsigned ours = 0;
        for (const Attached& other : g_attached)
            ours += other.state.load() == Attached::Whole && other.id == id;
        const bool always = slot.always.load();
        if (ds.shm_nattch > ours && !always)
            continue;
        char guardPath[sizeof slot.keyPath + 8];
        const int guard = TakeGuard(slot.keyPath, guardPath, sizeof guardPath);
        // Looked at again under the guard: a process may have attached meanwhile.
        if (::shmctl(id, IPC_STAT, &ds) == 0 && (ds.shm_nattch <= ours || always)
            && !(ds.shm_perm.mode & SHM_DEST)) {
            ::shmctl(id, IPC_RMID, nullptr);
            // The key file goes while it is the one that named the segment.
            if (SameFile(slot.keyPath, slot.keyDev, slot.keyIno))
                ::unlink(slot.keyPath);
            struct stat held {};
            if (guard >= 0 && ::fstat(guard, &held) == 0 && SameFile(guardPath, held.st_dev, held.st_ino))
                ::unlink(guardPath);
        }
        if (guard >= 0)
            ::close(guard);
    }
}
