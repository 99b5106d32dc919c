// The CUS31_V633 of the benchmarks that step its dial: its settings node,
// with express key 3 showing the dial indicator and dial 0 of two function
// groups, and the reports the simulation channel sends for it.
#pragma once

#include "bench/BenchEntries.h"

#include <QString>
#include <json/json.h>
#include <cstdint>
#include <initializer_list>
#include <string>

const char* const kModel = "CUS31_V633";

inline QString Hex(std::initializer_list<int> bytes)
{
    QString s;
    for (int b : bytes)
        s += QString::asprintf("%02x", b & 0xFF);
    return s;
}
// The express keys held down, one bit each.
inline QString Keys(uint32_t bits)
{
    return Hex({8, 0xE0, 0, 0, int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF), int(bits >> 24),
                0, 0, 0, 0});
}
// One detent of dial 0.
inline QString DialStep() { return Hex({8, 0xF1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}); }

// The device's node with `entries` application entries.
inline Json::Value BenchDialDeviceNode(int entries)
{
    Json::Value node;
    node["KeyCfgGroupNum"] = 0;
    node["TabFuncOpts"] = 37;
    node["ScreenNum"] = 0;
    Json::Value& group = node["KeyGroup"]["0"];
    group["HKeys"]["key3"]["EKFunc"] = Json::UInt(2147483648u);
    group["HKeys"]["key3"]["mekIndex"] = 0;
    Json::Value& dial = group["MKeys"]["MKey0"];
    dial["Number"] = 0;
    dial["CurGroupIndex"] = 0;
    dial["MKeyType"] = 4;
    dial["Reverse"] = false;
    dial["Sensibility"] = 1;
    for (const char* g : {"FuncGroup_0", "FuncGroup_1"}) {
        Json::Value& f = dial["mapMuxFunc"][g];
        f["CurMuxFuncClass"] = 1;
        f["AppName"] = "";
        f["Default"]["MuxFuncClass"] = 1;
        f["Default"]["CurFuncIndex"] = 3;
        f["Custom"] = Json::Value(Json::objectValue);
        f["Mouse"] = Json::Value(Json::objectValue);
        f["Multimedia"] = Json::Value(Json::objectValue);
        f["vectsAppFuncClass"] = Json::Value(Json::arrayValue);
    }
    Json::Value& apps = node["Apps"];
    apps = Json::Value(Json::arrayValue);
    for (int a = 0; a < entries; ++a)
        apps.append(BenchAppEntry("/Applications/Tool " + std::to_string(a) + ".app", a));
    return node;
}
