// Requests to end the program that the system sends it (SIGTERM, SIGINT,
// SIGHUP): turned into a call on the main thread, so that the program can
// shut down as after its own quit instead of ending on the spot. A request
// that comes while an earlier one is still under way (the program is
// shutting down) ends the program at once.
#pragma once

#include <functional>

namespace Platform {
namespace Termination {

// From now on every request calls `handler` on the main thread; a later call
// replaces the handler. Main thread, after the application object exists.
void OnRequest(std::function<void()> handler);

// The main loop has ended: from now on a request ends the program at once,
// as nothing would hand it to the handler any more.
void ShuttingDown();

} // namespace Termination
} // namespace Platform
