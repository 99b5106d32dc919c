// A thread of its own for work its callers hand over and go on: it runs the
// owner's work while work waits, and tells when all of it is done. The
// owner's queue is guarded by the worker's lock (Post, Hold); the thread
// starts with the first post and ends with Finish.
//
// Declare the worker after what its callbacks use: it ends its thread
// before they are gone.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class ZWorker {
public:
    // `pending` runs with the lock held and tells whether work waits (it
    // must not take the lock). `work` runs on the thread without the lock
    // while work waits; it takes what it serves, and settles it, under Hold.
    ZWorker(std::function<bool()> pending, std::function<void()> work);
    // Ends the thread after the work that waits, without waiting for idle.
    ~ZWorker();

    ZWorker(const ZWorker&) = delete;
    ZWorker& operator=(const ZWorker&) = delete;

    // Runs `add` with the lock held and wakes the thread; false, without
    // running it, once Finish has stopped the worker.
    bool Post(const std::function<void()>& add);
    // The lock that guards the owner's queue.
    std::unique_lock<std::mutex> Hold();
    // True once no work waits or runs, waiting up to `limitMs` (negative:
    // as long as it takes).
    bool WaitIdle(int limitMs);
    // Whether `work` runs.
    bool Busy();
    // True once Finish has stopped the worker, waiting up to `limitMs`: a
    // work that waits for something else gives up there.
    bool WaitStopped(int limitMs);
    // Waits up to `limitMs` for idle, then stops: later posts are refused,
    // the work that still waits runs, and the thread ends.
    void Finish(int limitMs);

private:
    void Run();
    void Stop();

    const std::function<bool()> m_pending;
    const std::function<void()> m_work;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_running = false;
    bool m_stopped = false;
    std::thread m_thread;      // started by the first post
    std::mutex m_joinMutex;    // one join when Finish is called twice at once
};
