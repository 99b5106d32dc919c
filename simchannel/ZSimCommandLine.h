// tabletsim's command line as a request of the simulator's control channel,
// shared by the tool and by tests that drive the simulation in process.
#pragma once

#include <QString>
#include <QStringList>
#include <json/json.h>

namespace ZSimCommandLine {

// The usage text of tabletsim.
extern const char* const kUsage;

// Turns COMMAND [ARGS] into the request's "cmd" (`wire`) and its other keys
// (`request`); false with `error` on an unknown command or wrong arguments.
bool Parse(QStringList args, QString& wire, Json::Value& request, QString& error);

// A value as tabletsim prints it: whole numbers that came as reals
// ("59.0") as integers, within objects and arrays too.
Json::Value Printed(const Json::Value& v);
// A successful reply as tabletsim prints it: without "ok" and "id".
Json::Value Shown(const Json::Value& reply);

} // namespace ZSimCommandLine
