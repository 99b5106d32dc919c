// The control channel of the simulated devices, served by a program so that
// `tabletsim` and tests can reach its tablets, displays and posted events.
#pragma once

#include <QString>

namespace Platform {
namespace SimChannel {

// Listens on $PELLAN_SIM_SOCKET, else "tabletsim"; main thread, after the
// application object exists. False with a reason when it cannot listen.
bool Serve(QString* error = nullptr);
void Close();

} // namespace SimChannel
} // namespace Platform
