// The end of the threads that use the network: the update worker, the
// picture downloads and the plugin store's downloads. Each owner adds the
// routine that ends its thread and waits for it (its transfers aborted, its
// network managers gone on that thread); the application's end runs them all
// while the application object and the window's thread still work. What is
// still added runs again at the application object's destruction, also in
// programs that never call End.
//
// The TLS library frees each thread's state when that thread ends. Its own
// clean-up at process exit, which frees the state of every thread, is kept
// off: a QThread's wait returns before the thread's last steps, which free
// that state, and Qt's HTTP threads are joined by Qt alone, so that clean-up
// would free some thread's state a second time.
#pragma once

#include <functional>

namespace ZNetEnd {

// Adds `stop`, run by every End from then on (the last added first); it must
// be harmless when its thread has already ended.
void Add(std::function<void()> stop);

// Runs every routine added: every thread that used the network has ended.
// On the window's thread, while the application object exists.
void End();

} // namespace ZNetEnd
