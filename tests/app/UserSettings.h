// The settings a user has for the tablet of the tests with the real driver,
// as a text of "EKeySetting.dt", and what of them must be in force.
#pragma once

#include "common/res/ZUnZip.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <json/json.h>
#include <string>

namespace UserSettingsTest {

inline const QString& Tablet()
{
    static const QString tablet = QStringLiteral("CUS31_V633");   // express keys and a dial
    return tablet;
}

// A file's text as JSON; null when it is none.
inline Json::Value Parse(QByteArray text)
{
    while (text.endsWith('\0'))
        text.chop(1);
    Json::Value value;
    Json::Reader().parse(text.toStdString(), value);
    return value;
}

// The factory settings as shipped (the archive "data.rs" of `res`), with the
// user's own for the tablet: five application entries, a key of the user's
// name, express key 3 showing the indicator of dial 0, and key group 0
// named `group`.
inline std::string UserSettings(const QString& res, const char* group = "")
{
    ZUnZip zip;
    EXPECT_TRUE(zip.OpenZip(res + "/data.rs"));
    Json::Value root = Parse(zip.GetZipItemData(QStringLiteral("EKeySetting.dt")));
    Json::Value& node = root[Tablet().toStdString()];
    node["KeyCfgGroupNum"] = 0;
    node["TabFuncOpts"] = 37;
    for (int i = 1; i <= 5; ++i)
        node["Apps"].append(Json::Value(Json::objectValue))["AppPath"] =
            "/Applications/Paint" + std::to_string(i) + ".app";
    Json::Value& keys = node["KeyGroup"]["0"];
    keys["HKeys"]["key1"] = Parse(R"({"EKFunc": 1, "Keys": [2], "CustomName": "Mine"})");
    keys["HKeys"]["key3"] = Parse(R"({"EKFunc": 2147483648, "mekIndex": 0})");
    keys["MKeys"]["MKey0"]["CurGroupIndex"] = 0;
    if (*group)
        keys["Name"] = group;
    return Json::FastWriter().write(root);
}

// What the user had, in the settings in use or in the file.
inline void ExpectTheUsersSettings(const Json::Value& root)
{
    const Json::Value& node = root[Tablet().toStdString()];
    EXPECT_EQ(node["Apps"].size(), 5u);
    EXPECT_EQ(node["KeyGroup"]["0"]["HKeys"]["key1"]["CustomName"].asString(), "Mine");
}

} // namespace UserSettingsTest
