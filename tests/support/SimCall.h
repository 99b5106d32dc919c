#pragma once

// One tabletsim command (its command-line words) over the simulation's
// control channel of a running driver.

#include <QString>
#include <QStringList>
#include <functional>
#include <json/json.h>
#include <memory>

class ZSimClient;

namespace TestHelper {

// The command's answer as tabletsim prints it; null when the words are no
// command (or "watch"), the channel cannot be reached or the driver refuses.
// A channel whose socket cannot be had (an invalid name, no private folder)
// fails the test at once, saying why.
// `client` is made and connected to `socket` when needed and kept for the
// next call; while `alive` says the driver runs, a connection is waited for
// (the driver opens its channel a little after its mailbox, and one
// started again listens on a new connection).
Json::Value SimCall(std::unique_ptr<ZSimClient>& client, const QString& socket, const QStringList& args,
                    const std::function<bool()>& alive = [] { return true; });

} // namespace TestHelper
