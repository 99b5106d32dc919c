// The store's thread (StoreSaver) held by a work of the test, asked when the
// hold is made, until it is released or goes: the saves and the file work
// asked meanwhile wait behind it, as behind a slow save.
#pragma once

#include "settings/store/StoreSaver.h"
#include "tests/support/WaitUntil.h"

#include <atomic>
#include <future>
#include <memory>

namespace TestHelper {

class StoreThreadHold {
public:
    // Returns once the store's thread is in the hold: the work asked before
    // it has run (this thread's events delivered meanwhile), and a save asked
    // from now on waits, not served by a round that had not begun yet.
    StoreThreadHold()
        : m_asked(StoreSaver::Run([held = m_go.get_future().share(), in = m_in] {
            *in = true;
            held.wait();
        }))
    {
        if (m_asked)
            WaitUntil([in = m_in] { return in->load(); });
    }
    ~StoreThreadHold() { Release(); }
    StoreThreadHold(const StoreThreadHold&) = delete;
    StoreThreadHold& operator=(const StoreThreadHold&) = delete;

    // Whether the store's thread took the work (false once the program ends).
    bool Asked() const { return m_asked; }
    void Release()
    {
        if (m_released)
            return;
        m_released = true;
        m_go.set_value();
    }

private:
    std::promise<void> m_go;
    std::shared_ptr<std::atomic<bool>> m_in = std::make_shared<std::atomic<bool>>(false);
    const bool m_asked;
    bool m_released = false;
};

} // namespace TestHelper
