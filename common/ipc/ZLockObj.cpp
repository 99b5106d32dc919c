#include "common/ipc/ZLockObj.h"

#include "common/ipc/ZShmProbe.h"
#include "common/sys/ZSys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>
#include <cstring>

namespace {

const int kSegmentSize = 100;

// Layout of the lock segment (native byte order); bytes 24..99 are reserved.
struct LockRecord {
    qint64 ownerPid;
    quint64 ownerThread;
    qint64 count;
};
static_assert(sizeof(LockRecord) == 24, "lock record layout");

LockRecord* Record(QSharedMemory& mem) { return static_cast<LockRecord*>(mem.data()); }

quint64 CurrentThreadId() { return reinterpret_cast<quint64>(QThread::currentThreadId()); }

} // namespace

ZLockObj::ZLockObj() = default;

ZLockObj::~ZLockObj()
{
    UnLock();
    if (m_mem.isAttached())
        m_mem.detach();
}

QString ZLockObj::KeyOf(const QString& name)
{
    return QStringLiteral(" PellanLock_20250228:") + name;
}

bool ZLockObj::CreateLock(const QString& name, bool lockNow)
{
    const QString lockName = name.isEmpty() ? QUuid::createUuid().toString() : name;
    const QString key = KeyOf(lockName);
    ZShmProbe::RemoveIfOrphan(key);

    if (m_mem.isAttached())
        m_mem.detach();
    m_mem.setKey(key);
    if (!m_mem.attach(QSharedMemory::ReadWrite)) {
        if (!m_mem.create(kSegmentSize, QSharedMemory::ReadWrite)) {
            // Lost a race with another creator: join its segment.
            if (m_mem.error() != QSharedMemory::AlreadyExists || !m_mem.attach(QSharedMemory::ReadWrite))
                return false;
        } else {
            std::memset(m_mem.data(), 0, kSegmentSize);
        }
    }
    return lockNow ? Lock(1) : true;
}

bool ZLockObj::Lock(int limitMs)
{
    if (!m_mem.isAttached())
        return false;
    const qint64 ownPid = QCoreApplication::applicationPid();
    const quint64 ownThread = CurrentThreadId();
    QElapsedTimer timer;
    timer.start();

    for (;;) {
        bool acquired = false;
        if (m_mem.lock()) {
            LockRecord* rec = Record(m_mem);
            if (rec->ownerPid == ownPid) {
                if (rec->ownerThread == ownThread) {
                    ++rec->count;
                    acquired = true;
                } else if (rec->ownerThread == 0) {
                    rec->ownerThread = ownThread;
                    rec->count = 1;
                    acquired = true;
                }
            } else if (rec->ownerPid == 0) {
                acquired = true;
            } else {
                const QString path =
                    ZSys::GetProcessPathByPID(static_cast<unsigned int>(rec->ownerPid)).trimmed();
                acquired = path.isEmpty();   // the owner has ended: take over
            }
            if (acquired && rec->ownerPid != ownPid) {
                rec->ownerPid = ownPid;
                rec->ownerThread = ownThread;
                rec->count = 1;
            }
            m_mem.unlock();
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
    if (!m_mem.isAttached() || !m_mem.lock())
        return;
    LockRecord* rec = Record(m_mem);
    if (rec->ownerPid == QCoreApplication::applicationPid() && rec->ownerThread == CurrentThreadId()) {
        if (rec->count <= 1) {
            rec->ownerPid = 0;
            rec->ownerThread = 0;
            rec->count = 0;
        } else {
            --rec->count;
        }
    }
    m_mem.unlock();
}

bool ZLockObj::IsLocked()
{
    if (!m_mem.isAttached() || !m_mem.lock())
        return false;
    const bool locked = Record(m_mem)->ownerPid != 0;
    m_mem.unlock();
    return locked;
}

bool ZLockObj::IsExistLock(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QString key = KeyOf(name);
    ZShmProbe::RemoveIfOrphan(key);
    return ZShmProbe::IsAttachable(key);
}

ZAutomLock::ZAutomLock(ZLockObj* lock) : m_lock(lock)
{
    if (m_lock)
        m_lock->Lock(-1);
}

ZAutomLock::~ZAutomLock()
{
    if (m_lock)
        m_lock->UnLock();
}
