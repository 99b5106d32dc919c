#include "common/ipc/ZLockObj.h"

#include "common/ipc/ZShmGuard.h"
#include "platform/ProcessIdentity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

namespace {

const int kSegmentSize = 100;

// Layout of the lock segment (native byte order); bytes 32..99 are reserved.
// The owner's start time tells a live owner from a later process that got
// the id of an owner that has ended.
struct LockRecord {
    qint64 ownerPid;
    quint64 ownerThread;
    qint64 count;
    quint64 ownerStart;
};
static_assert(sizeof(LockRecord) == 32, "lock record layout");

LockRecord* Record(const ZShmSegment& mem) { return reinterpret_cast<LockRecord*>(mem.Data()); }

quint64 CurrentThreadId() { return reinterpret_cast<quint64>(QThread::currentThreadId()); }

struct Self {
    qint64 pid;
    quint64 start;
};

const Self& OwnProcess()
{
    static const Self self = [] {
        const qint64 pid = QCoreApplication::applicationPid();
        return Self {pid, Platform::ProcessStartTime(pid)};
    }();
    return self;
}

bool IsOwnProcess(const LockRecord& rec)
{
    return rec.ownerPid == OwnProcess().pid && rec.ownerStart == OwnProcess().start;
}

// Whether the recorded owner process is still the one that took the lock.
bool OwnerAlive(const LockRecord& rec)
{
    const quint64 start = Platform::ProcessStartTime(rec.ownerPid);
    return start != 0 && start == rec.ownerStart;
}

} // namespace

ZLockObj::ZLockObj() = default;

ZLockObj::~ZLockObj()
{
    Close();
}

void ZLockObj::Close()
{
    UnLock();
    ZShmGuard::Detach(m_mem);
}

QString ZLockObj::KeyOf(const QString& name)
{
    return QStringLiteral(" PellanLock_20250228:") + name;
}

QString ZLockObj::NativeKeyOf(const QString& name)
{
    return ZShmSegment::NativeKeyOf(KeyOf(name));
}

bool ZLockObj::CreateLock(const QString& name, bool lockNow)
{
    const QString lockName = name.isEmpty() ? QUuid::createUuid().toString() : name;
    const QString nativeKey = NativeKeyOf(lockName);
    ZShmGuard::Detach(m_mem);
    {
        ZShmGuard guard(nativeKey);
        if (!guard.Lock())
            return false;
        m_mem.SetNativeKey(nativeKey);
        // A segment nobody else holds was left by processes that have ended:
        // the detach removes it and the lock starts from a fresh record.
        if (m_mem.Attach() && m_mem.AttachCount() <= 1)
            m_mem.Detach();
        if (!m_mem.IsAttached() && !m_mem.Create(kSegmentSize)) {
            m_mem.SetNativeKey(QString());
            return false;
        }
        if (m_mem.Size() < kSegmentSize) {
            m_mem.SetNativeKey(QString());
            return false;
        }
    }
    return lockNow ? Lock(1) : true;
}

bool ZLockObj::Lock(int limitMs)
{
    if (!m_mem.IsAttached())
        return false;
    const quint64 ownThread = CurrentThreadId();
    QElapsedTimer timer;
    timer.start();

    for (;;) {
        bool acquired = false;
        {
            ZShmGuard guard(m_mem.NativeKey());
            if (!guard.Lock() && !guard.Error().isEmpty())
                return false;   // a guard that is refused stays refused: no waiting helps
            if (guard.IsHeld()) {
                LockRecord* rec = Record(m_mem);
                if (IsOwnProcess(*rec)) {
                    if (rec->ownerThread == ownThread) {
                        ++rec->count;
                        acquired = true;
                    } else if (rec->ownerThread == 0) {
                        rec->ownerThread = ownThread;
                        rec->count = 1;
                        acquired = true;
                    }
                } else if (rec->ownerPid == 0 || !OwnerAlive(*rec)) {
                    // Free, or its owner has ended: take it (over).
                    rec->ownerPid = OwnProcess().pid;
                    rec->ownerStart = OwnProcess().start;
                    rec->ownerThread = ownThread;
                    rec->count = 1;
                    acquired = true;
                }
            }
        }
        if (acquired)
            return true;
        QThread::msleep(1);
        if (limitMs >= 0 && timer.elapsed() >= limitMs)
            return false;
    }
}

void ZLockObj::UnLock()
{
    if (!m_mem.IsAttached())
        return;
    ZShmGuard guard(m_mem.NativeKey());
    if (!guard.Lock())
        return;
    LockRecord* rec = Record(m_mem);
    if (IsOwnProcess(*rec) && rec->ownerThread == CurrentThreadId()) {
        if (rec->count <= 1)
            *rec = LockRecord {0, 0, 0, 0};
        else
            --rec->count;
    }
}

bool ZLockObj::IsLocked()
{
    if (!m_mem.IsAttached())
        return false;
    ZShmGuard guard(m_mem.NativeKey());
    return guard.Lock() && Record(m_mem)->ownerPid != 0;
}

bool ZLockObj::IsExistLock(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QString nativeKey = NativeKeyOf(name);
    ZShmGuard guard(nativeKey);
    if (!guard.Lock())
        return false;
    ZShmSegment probe(nativeKey);
    if (!probe.Attach())
        return false;
    const bool held = probe.AttachCount() >= 2;
    probe.Detach();   // removes a segment only ended processes held
    return held;
}

ZAutomLock::ZAutomLock(ZLockObj* lock, int limitMs) : m_lock(lock)
{
    m_held = m_lock && m_lock->Lock(limitMs);
}

ZAutomLock::~ZAutomLock()
{
    if (m_held)
        m_lock->UnLock();
}
