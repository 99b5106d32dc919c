/*
 * Keeps the process's one ZSimServer: Serve stores it only once it listens, so a failed start
 * leaves nothing behind and can be repeated, and Close destroys it.
 */
#include "platform/PlatformControlChannel.h"

#include "simchannel/ZSimServer.h"

#include <memory>

namespace Platform {
namespace ControlChannel {
namespace {
std::unique_ptr<ZSimServer> g_server;
} // namespace

// Listens on $PELLAN_SIM_SOCKET, else "tabletsim".
bool Serve(QString* error)
{
    if (g_server)
        return true;
    auto server = std::make_unique<ZSimServer>();
    if (!server->Listen(QString(), error))
        return false;
    g_server = std::move(server);
    return true;
}

void Close()
{
    g_server.reset();
}

} // namespace ControlChannel
} // namespace Platform
