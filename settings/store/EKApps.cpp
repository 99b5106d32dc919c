#include "settings/store/EKApps.h"

#include "common/base/ZJsonRead.h"

namespace EKApps {

QString PathOf(const Json::Value& entry)
{
    const Json::Value& stored = ZJson::Member(entry, "AppPath");
    return stored.isString() ? ZJson::ToQString(stored).trimmed() : QString();
}

QStringList AllPaths(const Json::Value* devNode)
{
    QStringList paths;
    if (!devNode)
        return paths;
    const Json::Value& apps = ZJson::Member(*devNode, "Apps");
    if (!apps.isArray())
        return paths;
    for (const Json::Value& entry : apps) {
        const QString path = PathOf(entry);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace EKApps
