// The commands of the simulator's control channel, each a JSON request
// {"cmd": name, ...} answered by {"ok": true, ...} or {"ok": false, "error": text}.
// Malformed arguments give an error, never a crash.
#pragma once

#include <QString>
#include <json/json.h>

class ZSimCommands {
public:
    // Runs on the main thread. "watch" and "unwatch" belong to the server.
    static Json::Value Run(const Json::Value& request);
    static Json::Value Error(const QString& text);
    static QStringList Names();

    // Stroke and key scripts as report lists.
    static constexpr int kMaxStrokeSteps = 2000;
};
