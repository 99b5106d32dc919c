// Requests to end the program that the system sends it (SIGTERM, SIGINT,
// SIGHUP): turned into a call on the main thread, so that the program can
// shut down as after its own quit instead of ending on the spot.
#pragma once

#include <functional>

namespace Platform {
namespace Termination {

// From now on every request calls `handler` on the main thread; a later call
// replaces the handler. Main thread, after the application object exists.
void OnRequest(std::function<void()> handler);

} // namespace Termination
} // namespace Platform
