// Notifications between programs by name with a JSON dictionary ("FlagChanged"
// observed, "mflags" posted). Posting records the notification and delivers it
// to the observers of that name on the main thread.
#pragma once

#include <QString>
#include <functional>
#include <json/json.h>

class ZDistNotify {
public:
    using Observer = std::function<void(const QString& name, const Json::Value& info)>;

    static void Post(const QString& name, const Json::Value& info);
    // Returns a token; after RemoveObserver(token) returns the observer is not called.
    static int AddObserver(const QString& name, Observer fn);
    static void RemoveObserver(int token);
};
