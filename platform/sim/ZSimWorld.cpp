/*
 * Keeps one State per process and mirrors it through a mapped file, where a 64-byte header area
 * precedes the serialised world. Change takes the file's exclusive lock, brings the copy up to
 * date, runs the callback and writes the result back with a raised change count. Read refreshes
 * the copy only when that count has moved. The mutex orders the threads of this process, flock
 * orders the processes. Without a mapped file the same calls work on the copy alone.
 */
#include "platform/sim/ZSimWorld.h"

#include "platform/PrivateFolder.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file: a header, then the world in QDataStream form.
constexpr quint32 kMagic = 0x50575731;   // "PWW1"
constexpr qint64 kFileSize = 1 << 20;
constexpr qint64 kPayload = 64;
constexpr quint32 kFormat = 1;

struct Header {
    quint32 magic;
    quint32 length;       // bytes of the world after the header
    quint64 changes;      // counts every change; read and written atomically
};

// Field order, integer widths and stream version must match Parse, because processes sharing the
// file read each other's bytes.
QByteArray Serialise(const ZSimWorld::State& s)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << kFormat << s.nextPid << s.nextWindow << quint32(s.processes.size());
    for (const auto& p : s.processes)
        out << p.first << p.second;
    out << quint32(s.windows.size());
    for (const Platform::SimWindow& w : s.windows)
        out << w.windowId << w.ownerPid << w.layer << w.onScreen;
    return bytes;
}

// An unreadable world reads as an empty one.
ZSimWorld::State Parse(const QByteArray& bytes)
{
    ZSimWorld::State s;
    if (bytes.isEmpty())
        return s;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 format = 0, count = 0;
    // Filled in place of s, so that a failure part way returns an empty world and not half of one.
    ZSimWorld::State read;
    in >> format >> read.nextPid >> read.nextWindow >> count;
    // Each entry takes more than one byte, so a count above the byte length can only be damage.
    if (format != kFormat || count > quint32(bytes.size()))
        return s;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 pid = 0;
        QString path;
        in >> pid >> path;
        read.processes[pid] = path;
    }
    in >> count;
    if (count > quint32(bytes.size()))
        return s;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Platform::SimWindow w;
        in >> w.windowId >> w.ownerPid >> w.layer >> w.onScreen;
        read.windows.push_back(w);
    }
    return in.status() == QDataStream::Ok ? read : s;
}

} // namespace

struct ZSimWorld::Impl {
    QMutex mutex;
    State state;              // this process's copy
    bool opened = false;      // the file was looked for
    QString path;
    int fd = -1;
    uchar* map = nullptr;
    quint64 seen = 0;         // change count of the copy
    quint64 own = 0;          // changes of the copy made here; resets count too

    Header* Head() const { return reinterpret_cast<Header*>(map); }
    quint64 Changes() const { return __atomic_load_n(&Head()->changes, __ATOMIC_ACQUIRE); }

    void Open()
    {
        if (opened)
            return;
        // Set before anything can fail, so a failed attempt is not repeated until Reset clears it.
        opened = true;
        const QString folder = Platform::PrivateFolder(QStringLiteral("sim"));
        if (folder.isEmpty())
            return;
        const QString file = folder + QStringLiteral("/windows");
        const QByteArray f = QFile::encodeName(file);
        fd = ::open(f.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
            Close();
            return;
        }
        ::flock(fd, LOCK_EX);
        // The file must reach full size before it is used through the map: touching a page past
        // its end raises SIGBUS. The lock keeps two processes from setting up a new file at once.
        if ((st.st_size < kFileSize && ::ftruncate(fd, kFileSize) != 0)
            || (map = static_cast<uchar*>(::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)))
                   == MAP_FAILED) {
            map = nullptr;
            ::flock(fd, LOCK_UN);
            Close();
            return;
        }
        if (Head()->magic != kMagic) {
            // A zeroed header has length 0, which Parse turns into an empty world.
            std::memset(map, 0, kPayload);
            Head()->magic = kMagic;
        }
        ::flock(fd, LOCK_UN);
        path = file;
        // Differs from any count the file reaches in practice, so the first Sync or Change loads
        // the file.
        seen = ~quint64(0);
    }

    void Close()
    {
        if (map)
            ::munmap(map, kFileSize);
        if (fd >= 0)
            ::close(fd);
        map = nullptr;
        fd = -1;
        path.clear();
    }

    // Under the file's lock: the copy made equal to the file.
    void ReadLocked()
    {
        const quint64 changes = Changes();
        if (changes == seen)
            return;
        const quint32 length = Head()->length;
        state = length <= kFileSize - kPayload
            ? Parse(QByteArray(reinterpret_cast<const char*>(map + kPayload), int(length)))
            : State();
        seen = changes;
    }

    // The copy, read again when another process has changed the file.
    void Sync()
    {
        Open();
        // The count is compared without the file lock, so reading an unchanged world skips flock;
        // ReadLocked compares again once locked.
        if (!map || Changes() == seen)
            return;
        ::flock(fd, LOCK_SH);
        ReadLocked();
        ::flock(fd, LOCK_UN);
    }

    // Under the file's lock: the copy written to the file.
    bool WriteLocked()
    {
        const QByteArray bytes = Serialise(state);
        if (bytes.size() > kFileSize - kPayload)
            return false;
        std::memcpy(map + kPayload, bytes.constData(), size_t(bytes.size()));
        Head()->length = quint32(bytes.size());
        // Stored last, after the bytes and length: other processes take a moved count as the sign
        // to read again.
        seen = Changes() + 1;
        __atomic_store_n(&Head()->changes, seen, __ATOMIC_RELEASE);
        return true;
    }
};

ZSimWorld::ZSimWorld() : d(std::make_unique<Impl>()) {}

ZSimWorld::~ZSimWorld()
{
    d->Close();
}

ZSimWorld& ZSimWorld::Instance()
{
    static ZSimWorld world;
    return world;
}

void ZSimWorld::Read(const std::function<void(const State&)>& read)
{
    QMutexLocker lock(&d->mutex);
    d->Sync();
    read(d->state);
}

// The callback runs with the mutex held, and the file lock too when there is a file, so it must
// not call back into ZSimWorld. It must leave the state as it was when it returns false, since
// only a failed write restores the copy.
bool ZSimWorld::Change(const std::function<bool(State&)>& change)
{
    QMutexLocker lock(&d->mutex);
    d->Open();
    if (!d->map) {
        const bool changed = change(d->state);
        d->own += changed ? 1 : 0;
        return changed;
    }
    ::flock(d->fd, LOCK_EX);
    d->ReadLocked();
    State before = d->state;
    bool changed = change(d->state);
    if (changed && !d->WriteLocked()) {
        d->state = std::move(before);
        changed = false;
    }
    ::flock(d->fd, LOCK_UN);
    return changed;
}

// With own at 2 and the file's count at 5 the result is 2 * 2^40 + 5.
quint64 ZSimWorld::Changes()
{
    QMutexLocker lock(&d->mutex);
    d->Open();
    // The file's count and our own in separate halves: either moving moves the sum.
    return (d->own << 40) + (d->map ? d->Changes() : 0);
}

void ZSimWorld::Reset()
{
    // Change locks the mutex itself, so it has to run before the lock below.
    Change([](State& s) {
        s = State();
        return true;
    });
    QMutexLocker lock(&d->mutex);
    d->Close();
    d->opened = false;
    ++d->own;
}

QString ZSimWorld::FilePath()
{
    QMutexLocker lock(&d->mutex);
    d->Open();
    return d->path;
}
