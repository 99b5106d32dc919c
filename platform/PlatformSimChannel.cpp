/*
 * Owns at most one listening server per process; Serve makes it and Close destroys it.
 */
#include "platform/PlatformSimChannel.h"

#include "platform/sim/ZSimServer.h"

#include <memory>

namespace Platform {
namespace SimChannel {
namespace {
std::unique_ptr<ZSimServer> g_server;
} // namespace

bool Serve(QString* error)
{
    if (g_server)
        return true;
    auto server = std::make_unique<ZSimServer>();
    if (!server->Listen(QString(), error))
        return false;
    // Kept only once it listens, so a later Serve can retry.
    g_server = std::move(server);
    return true;
}

void Close()
{
    g_server.reset();
}

} // namespace SimChannel
} // namespace Platform
