// The window server: which applications have windows and which one is in
// front. Thread-safe.
#pragma once

#include <QtGlobal>
#include <vector>

namespace Platform {
namespace Windows {

// Process ids of the applications that own a window (on screen or not), in
// ascending order, each once.
std::vector<qint32> WindowOwners();

// Process id of the application whose normal on-screen window is frontmost;
// 0 when no such window exists.
qint32 FrontApplication();

// Moves whenever the windows, processes or the application in front may
// have changed; equal counts mean nothing changed.
quint64 ChangeCount();

} // namespace Windows
} // namespace Platform
