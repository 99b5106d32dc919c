#include "settings/store/TreeLock.h"

#include <thread>

void TreeLock::lock()
{
    if (!m_mutex.try_lock()) {
        ++m_waiting;
        m_mutex.lock();
        --m_waiting;
    }
    Taken();
}

bool TreeLock::try_lock()
{
    if (!m_mutex.try_lock())
        return false;
    Taken();
    return true;
}

void TreeLock::Taken()
{
    if (m_depth++ == 0)
        ++m_taken;
}

void TreeLock::unlock()
{
    --m_depth;
    m_mutex.unlock();
}

bool TreeLock::LetIn()
{
    // Held at more levels: the holder's callers rely on the tree as it is.
    if (m_depth != 1)
        return true;
    const uint64_t mine = m_taken.load();
    unlock();
    // The mutex is not fair: this thread would often take it again before a
    // waiting one wakes. It goes on once a waiter had it (or none waits).
    while (m_waiting.load() > 0 && m_taken.load() == mine)
        std::this_thread::yield();
    lock();
    return m_taken.load() == mine + 1;
}
