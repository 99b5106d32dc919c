// The driver's copy of the settings store "EKeySetting.dt".
#pragma once

#include <QString>
#include <json/json.h>
#include <memory>

namespace Drv {

class ZEKConfig {
public:
    ZEKConfig() = delete;

    static constexpr const char* kLockName = "DriverMac_ZEKConfig_Lock:20250129";

    // Creates the store's named lock.
    static void Init();
    // Reads the file into a new document and takes it only when it parses as
    // an object; otherwise logs and keeps the settings it had.
    static bool LoadConfig(const QString& path);
    // The same for the path of the brand configuration.
    static bool LoadConfig();

    // The document in force (never null; an empty object before a load).
    static std::shared_ptr<const Json::Value> Document();
    // Path of the last successful load.
    static QString FilePath();
};

} // namespace Drv
