// Waiting on conditions in tests: the one polling wait of the test programs,
// the signs it waits for (posted events delivered, a thread blocked inside a
// call), a latch for threads that must meet and a guard that joins them.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace TestHelper {

// How long a wait for what must come may take before the test fails: far
// above need, also for a sanitizer build on a machine busy with other work.
// A wait that expects nothing to come names its own, shorter time.
constexpr int kWaitMs = 120000;

// Checks `done` until it holds or `timeoutMs` has passed; in between it
// delivers the calling thread's Qt events (queued signals, posted commands,
// simulated devices' callbacks, network replies) when that thread runs Qt
// events at all. True when it held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs);

// Waits until every event posted to the application's thread before the call
// has been delivered: a marker posted behind them has come through (events
// are delivered in the order posted). Timers that are not due yet are not
// covered. True when the marker came in time.
bool WaitPosted(int timeoutMs = kWaitMs);

// The calling thread's id in the kernel, for IsBlocked.
long ThreadId();
// The kinds of wait a thread sleeps in, told apart by the kernel call it is in.
enum class Wait {
    Lock,        // a mutex held by another thread
    Condition,   // a condition variable (a thread's end too)
    Sleep,       // a pause of a given length
};
// True while thread `tid` of this process sleeps in the kernel in a wait of
// that kind: a test that knows which wait a call makes waits for the thread
// there, not at any other sleep on the way to it.
bool IsBlocked(long tid, Wait kind);

// Runs `fn` when the scope ends, also when an assertion leaves it early:
// a thread that is still joinable there ends the whole test program.
class Finally {
public:
    explicit Finally(std::function<void()> fn) : m_fn(std::move(fn)) {}
    ~Finally()
    {
        if (m_fn)
            m_fn();
    }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    std::function<void()> m_fn;
};

// Opens once CountDown has been called `count` times; Wait blocks until
// then or until `timeoutMs` has passed and tells whether it opened.
class Latch {
public:
    explicit Latch(int count = 1) : m_count(count) {}
    void CountDown()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count > 0 && --m_count == 0)
            m_cond.notify_all();
    }
    bool Wait(int timeoutMs = kWaitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_count == 0; });
    }
    bool IsOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count == 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_count;
};

} // namespace TestHelper
