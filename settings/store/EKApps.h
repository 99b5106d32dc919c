// The application entries ("Apps") of a device node of the settings store,
// read the same way by both programs.
#pragma once

#include <QString>
#include <QStringList>
#include <json/json.h>

namespace EKApps {

// The entry's "AppPath", trimmed; empty for an entry that is no object or
// a path that is no text.
QString PathOf(const Json::Value& entry);
// The trimmed paths of the node's entries in their order, empty ones left
// out; none without a node or an "Apps" array.
QStringList AllPaths(const Json::Value* devNode);

} // namespace EKApps
