// Reads a JSON file back in a test; null when it is missing or not JSON.
#pragma once

#include <QFile>
#include <QString>
#include <json/json.h>

inline Json::Value ReadJsonFile(const QString& path)
{
    QFile f(path);
    Json::Value v;
    if (f.open(QIODevice::ReadOnly))
        Json::Reader().parse(f.readAll().toStdString(), v);
    return v;
}
