#include "tests/support/SimCall.h"

#include "simchannel/ZSimClient.h"
#include "simchannel/ZSimCommandLine.h"
#include "simchannel/ZSimProtocol.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

namespace TestHelper {

Json::Value SimCall(std::unique_ptr<ZSimClient>& client, const QString& socket, const QStringList& args,
                    const std::function<bool()>& alive)
{
    QString wire, error;
    Json::Value request;
    if (!ZSimCommandLine::Parse(args, wire, request, error) || wire == QLatin1String("watch"))
        return Json::Value();
    // A channel that cannot be had is no reason to wait for the driver.
    if (ZSimProtocol::SocketPath(socket, &error).isEmpty()) {
        ADD_FAILURE() << "simulation channel " << socket.toStdString() << ": " << error.toStdString();
        return Json::Value();
    }
    if (!client)
        client = std::make_unique<ZSimClient>();
    const auto connected = [&] {
        return client->IsConnected()
            || (WaitUntil([&] { return client->Connect(socket, 1000) || !alive(); }) && client->IsConnected());
    };
    Json::Value reply;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connected())
            return Json::Value();
        reply = client->Call(wire, request, 20000);
        // A refused command on a live connection is the answer; a lost
        // connection is tried once more on a new one.
        if (client->IsConnected())
            break;
    }
    return ZSimClient::IsOk(reply) ? ZSimCommandLine::Shown(reply) : Json::Value();
}

} // namespace TestHelper
