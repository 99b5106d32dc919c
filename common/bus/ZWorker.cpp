#include "common/bus/ZWorker.h"

#include <chrono>
#include <utility>

ZWorker::ZWorker(std::function<bool()> pending, std::function<void()> work)
    : m_pending(std::move(pending)), m_work(std::move(work))
{
}

ZWorker::~ZWorker() { Stop(); }

bool ZWorker::Post(const std::function<void()>& add)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped)
        return false;
    add();
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_cv.notify_all();
    return true;
}

std::unique_lock<std::mutex> ZWorker::Hold() { return std::unique_lock<std::mutex>(m_mutex); }

bool ZWorker::WaitIdle(int limitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto idle = [this] { return !m_running && !m_pending(); };
    if (limitMs < 0) {
        m_cv.wait(lock, idle);
        return true;
    }
    return m_cv.wait_for(lock, std::chrono::milliseconds(limitMs), idle);
}

bool ZWorker::Busy()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

bool ZWorker::WaitStopped(int limitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_stopped; });
}

void ZWorker::Finish(int limitMs)
{
    WaitIdle(limitMs);
    Stop();
}

void ZWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_cv.notify_all();
    }
    std::lock_guard<std::mutex> join(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

void ZWorker::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_stopped || m_pending(); });
        if (!m_pending())
            return;
        m_running = true;
        lock.unlock();
        m_work();
        lock.lock();
        m_running = false;
        m_cv.notify_all();
    }
}
