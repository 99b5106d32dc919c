// The driver's brand configuration: "cfg/AppCfg.json" of "Res.rs" read at
// start-up, and what the configuration application tells the driver with
// mails 1 and 4 (its path, its language, the settings file, the inject flag).
// Shares its name with the library's class, so it lives in the driver's
// namespace.
#pragma once

#include <QString>
#include <json/json.h>
#include <set>

namespace Drv {

class AppConfig {
public:
    AppConfig() = delete;

    static constexpr const char* kSettingsFileName = "EKeySetting.dt";

    // Takes the brand configuration; a null value leaves every default.
    static void Init(const Json::Value& cfg);
    // Reads "cfg/AppCfg.json" of the resource folder's "Res.rs"; false when it
    // does not parse.
    static bool Init();

    // Trimmed values of the brand file, or the built-in names; once a value
    // is known it stays for the run.
    static QString GetBrandName();
    static QString GetMail_CfgApp();
    static QString GetMail_Driver();
    static QString GetMail_Server();

    // Customer codes compare trimmed and upper-cased; empty is never valid.
    static bool IsValidCustomerCode(QString code);

    // Language name of the latest mail 1 or 4.
    static QString GetLangName();
    // The configuration application's bundle ("/.../X.app"); empty until a
    // mail 1 or 4 named it, then fixed for the run.
    static QString GetUIAppPath();

    static bool IsEnableInject();
    static void EnableInject(bool on);

    // The configuration application's data folder, as it finds it: below the
    // resource folder that holds the driver's bundle (else the documents
    // folder), "<brand>/data".
    static QString GetDataPath();

    // Values of mails 1 and 4. The settings-file path is taken only when it
    // is the data folder's own "EKeySetting.dt", a regular file and not a
    // link, and is kept in its resolved form; otherwise it is logged and the
    // previous path stays.
    static void Reset(const Json::Value& param);
    static bool IsAcceptableSettingsPath(const QString& path);

    static QString GetEKeyCfgFilePath();
    static void SetEKeyCfgFilePath(const QString& path);

    // Back to the state before Init (tests).
    static void Clear();

private:
    static QString CachedText(QString& cache, const char* key, const char* fallback, bool locked);

    static Json::Value m_vCfg;
    static std::set<QString> m_setCustomerCode;
    static bool m_bEnableInject;
    static QString m_strEKeyCfgFilePath;
};

} // namespace Drv
