/*
 * Hands work that changes the settings in memory to the one thread that owns them. Run posts the
 * work to the owner's event loop and waits, but does it on the calling thread when the owner is
 * parked or there is none. Parked marks the time in which the owner lets others act, and MayChange
 * and NoteChange check the rule. One mutex guards the shared state, and its condition variable is
 * signalled when a waiting thread may have to decide anew.
 */
#include "settings/store/MemoryOwner.h"

#include "common/res/ZLogFile.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace MemoryOwner {

namespace {

// Shared by the waiting caller and the queued call. Whoever moves it from Waiting to Running,
// under the lock, does the work, so it runs once.
struct sCall {
    enum State { Waiting, Running, Done };
    State state = Waiting;
    const std::function<void()>* work = nullptr;   // only while Waiting or Running
};

struct sState {
    std::mutex lock;
    std::condition_variable changed;
    std::thread::id owner;
    QObject* context = nullptr;   // lives on the owner's thread (kept: work may be posted to it)
    int parked = 0;              // the owner waits for another thread
    int acting = 0;              // threads running work for a parked owner
};

sState& S()
{
    static sState state;
    return state;
}

// Copies of the state that MayChange can read without taking the lock.
std::atomic<int> g_parked{0};
std::atomic<int> g_elsewhere{0};
std::atomic<bool> g_hasOwner{false};

bool OnOwner(const sState& s) { return s.owner == std::this_thread::get_id(); }

// Under the lock: `work` as the parked owner's stand-in.
void Act(sState& s, std::unique_lock<std::mutex>& lock, const std::function<void()>& work)
{
    // Counted before the lock is let go, so a parked owner cannot resume in the middle of the
    // work. The work runs unlocked and may itself call Run.
    ++s.acting;
    lock.unlock();
    work();
    lock.lock();
    --s.acting;
    s.changed.notify_all();
}

} // namespace

void Run(const std::function<void()>& work)
{
    sState& s = S();
    std::unique_lock<std::mutex> lock(s.lock);
    if (s.owner == std::thread::id() || OnOwner(s) || s.parked > 0 || !s.context || !QCoreApplication::instance()) {
        Act(s, lock, work);
        return;
    }
    auto call = std::make_shared<sCall>();
    call->work = &work;
    QMetaObject::invokeMethod(
        s.context,
        [call] {
            sState& st = S();
            std::unique_lock<std::mutex> held(st.lock);
            if (call->state != sCall::Waiting)
                return;   // done by the stand-in of the parked owner
            call->state = sCall::Running;
            const std::function<void()>* job = call->work;
            held.unlock();
            (*job)();
            held.lock();
            call->state = sCall::Done;
            call->work = nullptr;
            st.changed.notify_all();
        },
        Qt::QueuedConnection);
    bool told = false;
    while (call->state != sCall::Done) {
        // The owner may park after the call was posted. It then runs no events while it waits,
        // perhaps for this very thread, so the work is done here instead of both waiting for ever.
        if (call->state == sCall::Waiting && (s.parked > 0 || s.owner == std::thread::id())) {
            call->state = sCall::Running;
            Act(s, lock, work);
            call->state = sCall::Done;
            call->work = nullptr;
            break;
        }
        // The 20 seconds only bring one log line; the wait goes on, since `work` belongs to the
        // caller and must outlast the call.
        if (!s.changed.wait_for(lock, std::chrono::seconds(20), [&] {
                return call->state == sCall::Done
                    || (call->state == sCall::Waiting && (s.parked > 0 || s.owner == std::thread::id()));
            })
            && !told) {
            told = true;
            g_Log.WriteLog(QStringLiteral("Still waiting for the window's thread to take a result"));
        }
    }
}

Parked::Parked()
    : m_owner(false)
{
    sState& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    m_owner = s.owner != std::thread::id() && OnOwner(s);
    if (!m_owner)
        return;
    ++s.parked;
    ++g_parked;
    s.changed.notify_all();
}

Parked::~Parked()
{
    if (!m_owner)
        return;
    sState& s = S();
    std::unique_lock<std::mutex> lock(s.lock);
    // Back only once no stand-in acts for it.
    s.changed.wait(lock, [&] { return s.parked > 1 || s.acting == 0; });
    --s.parked;
    --g_parked;
}

bool MayChange()
{
    if (!g_hasOwner.load() || g_parked.load() > 0)
        return true;
    sState& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.owner == std::thread::id() || OnOwner(s) || s.parked > 0;
}

void NoteChange(const char* what)
{
    // Only counts and logs; the change itself is not stopped.
    if (MayChange())
        return;
    ++g_elsewhere;
    g_Log.WriteLog(QStringLiteral("Settings in memory changed off the window's thread: %1").arg(QLatin1String(what)));
}

int ChangesElsewhere() { return g_elsewhere.load(); }

void SetOwnerThisThread()
{
    sState& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.owner = std::this_thread::get_id();
    g_hasOwner = true;
    // A QObject belongs to the thread that creates it, so a new owner thread needs a context of
    // its own for posted work to reach it.
    if (!s.context || s.context->thread() != QThread::currentThread())
        s.context = new QObject;
}

void SetNoOwner()
{
    sState& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.owner = std::thread::id();
    g_hasOwner = false;
    // Wakes callers in Run whose work has not begun, so they do it themselves.
    s.changed.notify_all();
}

} // namespace MemoryOwner
