// Waiting on conditions in tests: the one polling wait of the test programs
// and a latch for threads that must meet.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace TestHelper {

// Checks `done` until it holds or `timeoutMs` has passed; on the thread of
// the Qt application it runs queued events in between. True when it held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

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
    bool Wait(int timeoutMs = 10000)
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
