// ThreadSanitizer does not see Qt's locks: Qt is not built with it, and its
// mutexes, semaphores and event queues wait on futexes rather than on the
// C library's calls it watches. Without them, every value guarded by a QMutex
// or handed over in a posted event or queued call reads as a race. The
// programs of the ThreadSanitizer build define Qt's entry points themselves
// (they come before Qt's own library), call Qt's, and tell the sanitizer what
// each one synchronises: a lock taken acquires what its last unlock released,
// a semaphore's acquire what its releases released. Qt posts events from
// inside its own library too (queued signals and calls), out of reach here:
// every post, queued call and signal releases one key that every delivery
// acquires. That is coarser than Qt's queues (a race across a post can be
// missed), but invents no order Qt does not give. A queued call's end
// acquires what its slot did (a blocking caller, and whichever thread frees
// the call), a thread's wait what its run did, and a task of Qt's thread
// pool what was done before it was handed over. What Qt's own code reads and
// writes is left out by the suppressions (scripts/tsan.supp).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <QTimer>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename F>
F QtOwn(const char* symbol)
{
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "ThreadSanitizer build: Qt's %s not found\n", symbol);
        std::abort();
    }
    return reinterpret_cast<F>(found);
}

// Released by every post, acquired by every delivery.
char g_posted;

void Posted() { __tsan_release(&g_posted); }

// The receiver's side: called by Qt for every event it delivers, before the
// receiver sees it.
bool Delivered(void**)
{
    __tsan_acquire(&g_posted);
    return false;
}

const bool g_deliveryWatched = QInternal::registerCallback(QInternal::EventNotifyCallback, Delivered);

// A queued call's slot: its end is released to whoever frees the call (Qt
// drops its counts of it uninstrumented) and to a blocking caller (`ran`).
class CallThatReleases : public QtPrivate::QSlotObjectBase {
public:
    CallThatReleases(QtPrivate::QSlotObjectBase* slot, char* ran) : QSlotObjectBase(&Impl), m_slot(slot), m_ran(ran) {}

private:
    static void Impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret)
    {
        auto* call = static_cast<CallThatReleases*>(self);
        switch (which) {
        case Destroy:
            __tsan_acquire(call);
            call->m_slot->destroyIfLastRef();
            delete call;
            break;
        case Call: {
            char* const ran = call->m_ran;
            call->m_slot->call(receiver, args);
            if (ran)
                __tsan_release(ran);
            __tsan_release(call);  // the call's last use on this thread
            break;
        }
        case Compare:
            if (ret)
                *ret = false;
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_slot;
    char* m_ran;
};

const char kRunWatched[] = "pellanTsanRunWatched";

}  // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = QtOwn<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    own(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = QtOwn<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool taken = own(this, timeout);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

void QMutex::unlock() noexcept
{
    static const auto own = QtOwn<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    own(this);
}

// The slow roads of QBasicMutex's inline lock and unlock (its fast roads are
// atomics on the same address, which the sanitizer sees).
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = QtOwn<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    own(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = QtOwn<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool taken = own(this, timeout);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto own = QtOwn<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    own(this);
}

// A wait lets the mutex go and takes it again.
bool QWaitCondition::wait(QMutex* lockedMutex, QDeadlineTimer deadline)
{
    static const auto own =
        QtOwn<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(lockedMutex);
    const bool woken = own(this, lockedMutex, deadline);
    __tsan_acquire(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex* lockedMutex, unsigned long time)
{
    static const auto own = QtOwn<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(lockedMutex);
    const bool woken = own(this, lockedMutex, time);
    __tsan_acquire(lockedMutex);
    return woken;
}

void QSemaphore::acquire(int n)
{
    static const auto own = QtOwn<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    own(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto own = QtOwn<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool taken = own(this, n);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto own = QtOwn<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool taken = own(this, n, timeout);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

void QSemaphore::release(int n)
{
    static const auto own = QtOwn<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    own(this, n);
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto own = QtOwn<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    (void)g_deliveryWatched;
    Posted();
    own(receiver, event, priority);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    static const auto own = QtOwn<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    // A blocking caller goes on once the slot has run on the receiver's thread.
    char ran = 0;
    const bool blocking = type == Qt::BlockingQueuedConnection;
    auto* call = new CallThatReleases(slot, blocking ? &ran : nullptr);
    Posted();
    const bool invoked = own(object, call, type, ret);
    if (blocking)
        __tsan_acquire(&ran);
    return invoked;
}

bool QMetaObject::invokeMethod(QObject* obj, const char* member, Qt::ConnectionType type,
                               QGenericReturnArgument ret, QGenericArgument val0, QGenericArgument val1,
                               QGenericArgument val2, QGenericArgument val3, QGenericArgument val4,
                               QGenericArgument val5, QGenericArgument val6, QGenericArgument val7,
                               QGenericArgument val8, QGenericArgument val9)
{
    using A = QGenericArgument;
    static const auto own =
        QtOwn<bool (*)(QObject*, const char*, Qt::ConnectionType, QGenericReturnArgument, A, A, A, A, A, A, A, A, A, A)>(
            "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument"
            "16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    Posted();
    return own(obj, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
}

// Signals: moc's code calls these for every emit.
void QMetaObject::activate(QObject* sender, const QMetaObject* m, int local_signal_index, void** argv)
{
    static const auto own =
        QtOwn<void (*)(QObject*, const QMetaObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    Posted();
    own(sender, m, local_signal_index, argv);
}

void QMetaObject::activate(QObject* sender, int signal_offset, int local_signal_index, void** argv)
{
    static const auto own = QtOwn<void (*)(QObject*, int, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    Posted();
    own(sender, signal_offset, local_signal_index, argv);
}

void QTimer::singleShotImpl(int msec, Qt::TimerType timerType, const QObject* receiver,
                            QtPrivate::QSlotObjectBase* slotObj)
{
    static const auto own = QtOwn<void (*)(int, Qt::TimerType, const QObject*, QtPrivate::QSlotObjectBase*)>(
        "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
    Posted();
    own(msec, timerType, receiver, slotObj);
}

// A thread's end releases what its run did (Qt emits finished() on it, after
// run), and a wait or a look that sees it ended acquires it.
void QThread::start(Priority priority)
{
    static const auto own = QtOwn<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    if (!property(kRunWatched).toBool()) {
        setProperty(kRunWatched, true);
        connect(this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    }
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto own = QtOwn<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = own(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto own = QtOwn<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = own(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::isFinished() const
{
    static const auto own = QtOwn<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    const bool ended = own(this);
    if (ended)
        __tsan_acquire(const_cast<QThread*>(this));
    return ended;
}

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    static const auto own =
        QtOwn<void (*)(QThreadPool*, std::function<void()>, int)>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    std::function<void()> task = [run = std::move(functionToRun)] {
        __tsan_acquire(&g_posted);
        run();
    };
    Posted();
    own(this, std::move(task), priority);
}
