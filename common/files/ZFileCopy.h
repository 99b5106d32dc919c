// Runs folder synchronisation commands written as JSON and reports on them.
#pragma once

#include <QString>
#include <json/json.h>
#include <string>

// Command text: a JSON array of objects with "ToDir" and "FromDir" and/or
// "SrcFiles", optionally "IgnoreFileType" and "IgnoreFolder".
class ZFileCopy {
public:
    static QString ParseAndDoCfgCmd(const std::string& commandText);
    static QString ParseAndDoCfgItem(const Json::Value& command);
};
