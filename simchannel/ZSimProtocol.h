// Wire form of the simulator's control channel: frames of a 4-byte big-endian
// length followed by a UTF-8 JSON object; and where the channel's local socket
// lives (a folder private to the user).
#pragma once

#include <QByteArray>
#include <QString>
#include <json/json.h>

namespace ZSimProtocol {

constexpr int kMaxRequest = 64 * 1024;          // what the server accepts
constexpr int kMaxReply = 16 * 1024 * 1024;     // what the client accepts
constexpr const char* kEnvSocket = "PELLAN_SIM_SOCKET";
constexpr const char* kDefaultName = "tabletsim";

QByteArray Frame(const Json::Value& v);

enum emTake { NeedMore, Taken, TooLarge };
// Takes one frame's body off the front of `buf`.
emTake TakeFrame(QByteArray& buf, QByteArray& body, int maxBody);

// Parses a JSON object; false with a reason for anything else (never throws).
bool ParseObject(const QByteArray& text, Json::Value& out, QString* error);
QByteArray Compact(const Json::Value& v);

// Socket path of a channel name (empty: $PELLAN_SIM_SOCKET, else "tabletsim").
// Names are 1 to 64 of [A-Za-z0-9._-]. The socket lies in the "sim" folder of
// Platform::PrivateFolder (a path of any length: ZSimListener reaches it);
// empty result with a reason when the name is invalid or there is no such
// folder.
QString SocketPath(const QString& name, QString* error);

} // namespace ZSimProtocol
