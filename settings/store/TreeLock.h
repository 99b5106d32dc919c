// The settings tree's lock: recursive like a std::recursive_mutex, and a
// long holder (a save making the file's text of a large tree) can let the
// threads that wait for it in midway, so that the window's thread never
// waits for more than a part of that work.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class TreeLock {
public:
    void lock();
    bool try_lock();
    void unlock();

    // True when another thread waits for the lock (not a try_lock).
    bool Wanted() const { return m_waiting.load(std::memory_order_relaxed) > 0; }
    // For a holder of one level: lets the threads that wait have the lock
    // first, then takes it again. False when another thread held it
    // meanwhile: what the holder read of the tree may have changed.
    bool LetIn();

private:
    void Taken();

    std::recursive_mutex m_mutex;
    std::atomic<int> m_waiting{0};
    std::atomic<uint64_t> m_taken{0};   // times the lock was taken at its first level
    int m_depth = 0;                    // under m_mutex
};
