// Requests to end the program that the system sends it (SIGTERM, SIGINT,
// SIGHUP): turned into a call on the main thread, so that the program can
// shut down as after its own quit instead of ending on the spot. A request
// that comes while an earlier one is still under way (the program is
// shutting down) ends the program at once, unless the program holds what it
// must give back first (keys and buttons it holds down, a driver it started):
// then it ends as soon as that is given back, at the latest kGraceMs after
// the request on the program's monotonic clock (Platform::Clock), which
// tests hold.
#pragma once

#include <functional>

namespace Platform {
namespace Termination {

constexpr int kGraceMs = 10000;

// From now on every request calls `handler` on the main thread; a later call
// replaces the handler. Main thread, after the application object exists.
void OnRequest(std::function<void()> handler);

// The main loop has ended: from now on a request ends the program at once
// (or once what it holds is given back), as nothing would hand it to the
// handler any more.
void ShuttingDown();

// The program is about to take what it must give back before it ends: from
// now on until Released() a request that ends the program waits for it.
void Holding();
// What the program held is given back: a request that waits ends the
// program now, and one that comes later at once.
void Released();

// Ends the process now with exit code `code`, without destroying what it
// holds in memory: buffered output is flushed and the shared segments that
// it alone holds go (as their last detach would remove them). For a program
// whose files are written and whose named objects are given back.
[[noreturn]] void EndProcess(int code);

} // namespace Termination
} // namespace Platform
