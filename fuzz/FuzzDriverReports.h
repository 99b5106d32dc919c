// One fuzz input fed to the driver's report parser and translator, and the
// checks on what it posted. Used by the libFuzzer target and by the short,
// bounded run among the driver's tests.
//
// Input: byte 0 picks the device model; then chunks of one length byte
// (taken modulo 15) and that many report bytes, each handed over as the read
// loop hands over a report. The clock moves 40 ms per report, so dial steps
// are sometimes accepted and sometimes too close.
#pragma once

#include "fuzz/FuzzApp.h"
#include "common/bus/ZCmd.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZDevLayout.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"
#include "driver/translate/ITabletEvent.h"
#include "driver/translate/ZTranslateTabletEvent.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWindows.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZPlatClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ReportFuzz {

// Key, pen and dial functions of every kind that stays inside the process
// and does not pause (no program launches, no settings writes, no brush
// change).
inline std::string Settings(const char* dev)
{
    auto group = [](int cls) {
        return R"({"CurMuxFuncClass": )" + std::to_string(cls) + R"(, "AppName": "Photoshop", "Default":
            {"MuxFuncClass": 1, "CurFuncIndex": 3}, "Custom": {"MuxFuncClass": 2, "KeyL": {"ModifyKey": 8,
            "Keys": [6]}, "KeyR": {"ModifyKey": 0, "Keys": [7]}}, "Mouse": {"MuxFuncClass": 3,
            "ModifyKeyForMouse": 2}, "Multimedia": {"MuxFuncClass": 4, "CurFuncIndex": 1}, "vectsAppFuncClass":
            [{"MuxFuncClass": 5, "AppName": "Photoshop", "CurFuncIndex": 0, "QuickFuncs": ["画笔流量"]}]})";
    };
    auto dial = [&](int n, int cls) {
        return "\"MKey" + std::to_string(n) + R"(": {"Number": 0, "CurGroupIndex": 0, "MKeyType": 4, "Reverse": )"
            + (n ? "true" : "false") + R"(, "Sensibility": 2, "mapMuxFunc": {"FuncGroup_0": )" + group(cls) + "}}";
    };
    return std::string("{\"") + dev + R"(": {"ScreenNum": 0, "TabFuncOpts": 55, "KeyCfgGroupNum": 0,
        "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "CombKeyMask": 3, "Keys": [8]},
            "key1": {"EKFunc": 2, "MouseKeyFun": 2}, "key2": {"EKFunc": 4, "ToolFun": 3},
            "key3": {"EKFunc": 256, "ScrollV": 3}, "key4": {"EKFunc": 2, "MouseKeyFun": 5},
            "key5": {"EKFunc": 16, "Multimedia": 2}},
          "MKeys": {)" + dial(0, 1) + "," + dial(1, 5) + R"(,
            "MKey2": {"CurGroupIndex": 0, "group0": {"key0": {"EKFunc": 1, "Keys": [9]}}}}}},
        "TouchHKeys": {"key0": {"EKFunc": 1, "Keys": [11]}},
        "CombKeys": {"5": {"EKFunc": 1, "Keys": [12]}, "3": {"EKFunc": 2, "MouseKeyFun": 0}},
        "DPens": {"PenID_0": {"DefaultSetting": {"Keys": {"key1": {"EKFunc": 4, "ToolFun": 4},
                                                          "key2": {"EKFunc": 2, "MouseKeyFun": 0},
                                                          "key3": {"EKFunc": 1, "Keys": [13]}}}}}}})";
}

struct sModel {
    const char* customer;
    const char* rd;
};
constexpr sModel kModels[] = {
    {"CUS31", "V633"}, {"PELLAN", "V604"}, {"PELLAN", "V65D"}, {"09CUS", "V65C"}, {"HB602", "V641"},
};
constexpr int kDisplayW = 1920, kDisplayH = 1080;

// The process-wide world, made once.
class World {
public:
    World()
    {
        m_app = MakeFuzzApplication();
        ZCmd::InitCmdObj();
        Apply();
    }

    // Displays, application in front, catalogues, settings and clock (again
    // after a test changed them).
    void Apply()
    {
        Platform::Displays::SetSimulated({{0, 0, 0, kDisplayW, kDisplayH, "A"}});
        Platform::Windows::SetFrontApplication("/Applications/Photoshop.app/Contents/MacOS/Photoshop");
        Drv::IDevCfg::LoadFromMemory(R"({
          "CUS31_V633": {"mkeyNum": 2, "MKeyConfig": {"MKey0": {"MKeyType": 4}, "MKey1": {"MKeyType": 1}}},
          "PELLAN_V604": {"mkeyNum": 2, "MKeyConfig": {"MKey0": {"MKeyType": 1}, "MKey1": {"MKeyType": 1}}},
          "PELLAN_V65D": {"mkeyNum": 1, "MKeyConfig": {"MKey0": {"MKeyType": 1}}},
          "09CUS_V65C": {"mkeyNum": 2, "MKeyConfig": {"MKey0": {"MKeyType": 1}, "MKey1": {"MKeyType": 1}}},
          "HB602_V641": {"mkeyNum": 1, "MKeyConfig": {"MKey0": {"MKeyType": 2}}}})");
        Drv::ZDevLayout::LoadFromMemory(R"({
          "PELLAN_V604": {"HKeys": {"key0": {"KeyCode0": 1}, "key1": {"KeyCode0": 2}},
                          "MKeys": {"key0": {"KeyCode0": 9, "KeyCode1": 10}}},
          "PEN_E": {"PenID": 0, "HKeys": {"key0": {"FuncType": 0}, "key1": {"FuncType": 3}}}})");
        Drv::TlKeyboard::Init();
        // The settings of every model in one file.
        std::string all = "{";
        for (const sModel& m : kModels) {
            const std::string dev = std::string(m.customer) + "_" + m.rd;
            const std::string one = Settings(dev.c_str());
            all += (all.size() > 1 ? "," : "") + one.substr(1, one.size() - 2);
        }
        all += "}";
        const QString path = m_dir.path() + "/EKeySetting.dt";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(all.c_str());
        f.close();
        Drv::AppConfig::SetEKeyCfgFilePath(path);
        if (!Drv::ZEKConfig::LoadConfig(path)) {
            std::fprintf(stderr, "fuzz: the settings do not load\n");
            std::abort();
        }
        ZPlatClock::SetFixed(1000000);
    }

private:
    QCoreApplication* m_app = nullptr;
    QTemporaryDir m_dir;
};

inline World& TheWorld()
{
    static World world;
    return world;
}

// What a run must never post: pointer events outside the display, key codes
// beyond the key table.
inline bool Sane(const sPostedEvent& r, std::string& why)
{
    if (r.route == sPostedEvent::Notification)
        return true;
    const QPointF at = r.event.Location();
    if (at.x() < 0 || at.y() < 0 || at.x() > kDisplayW || at.y() > kDisplayH) {
        why = "event " + std::to_string(r.event.Type()) + " outside the display";
        return false;
    }
    const double key = r.event.Field(emEvField::KeyCode, 0);
    if (key < 0 || key > 255) {
        why = "key code " + std::to_string(key);
        return false;
    }
    return true;
}

// Runs one input; false (with a reason) when a check fails.
inline bool RunOne(const uint8_t* data, size_t size, std::string& why)
{
    TheWorld();
    if (size == 0)
        return true;
    const sModel& m = kModels[data[0] % (sizeof(kModels) / sizeof(kModels[0]))];
    sDevItem item;
    item.info.strCustomerCode = m.customer;
    item.info.strRDCode = m.rd;
    item.info.nMaxX = 50800;
    item.info.nMaxY = 31750;
    item.info.nMaxP = 1023;
    const quint64 first = ZEventRecorder::LastSeq();
    {
        Drv::ZTabletObj tablet(item, "F1");
        tablet.OnConfigChanged();
        size_t at = 1;
        while (at < size) {
            const size_t length = std::min<size_t>(data[at] % 15, size - at - 1);
            quint8 report[14] = {};
            std::copy(data + at + 1, data + at + 1 + length, report);
            tablet.OnReport(report, int(length));
            ZPlatClock::Advance(40);
            at += 1 + length;
        }
    }   // closing releases what is held
    QCoreApplication::processEvents();   // mails to the configuration application
    for (const sPostedEvent& r : ZEventRecorder::Since(first)) {
        if (!Sane(r, why))
            return false;
    }
    return true;
}

} // namespace ReportFuzz
