// The store's thread (StoreSaver) held by a work of the test, asked when the
// hold is made, until it is released or goes: the saves and the file work
// asked meanwhile wait behind it, as behind a slow save.
#pragma once

#include "settings/store/StoreSaver.h"

#include <future>

namespace TestHelper {

class StoreThreadHold {
public:
    StoreThreadHold() : m_asked(StoreSaver::Run([held = m_go.get_future().share()] { held.wait(); })) {}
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
    const bool m_asked;
    bool m_released = false;
};

} // namespace TestHelper
