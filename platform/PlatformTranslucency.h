// Whether the window system blends translucent windows with what lies
// behind them. On X11 that takes a compositing manager: without one, the
// clear parts of a translucent window show black and window opacity does
// nothing, so such windows draw themselves opaque instead.
#pragma once

namespace Platform {
namespace Translucency {

bool Supported();

// Tests: answer `supported` from now on, until Reset asks the window system again.
void Simulate(bool supported);
void Reset();

} // namespace Translucency
} // namespace Platform
