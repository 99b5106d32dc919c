// The backend's control channel, served by the driver so that tools and tests
// can reach from outside the devices, displays and posted events the backend
// keeps. The simulation serves one; a backend without one serves nothing and
// Serve returns true.
#pragma once

#include <QString>

namespace Platform {
namespace ControlChannel {

// Main thread, after the application object exists. False with a reason when
// the channel cannot be served.
bool Serve(QString* error = nullptr);
void Close();

} // namespace ControlChannel
} // namespace Platform
