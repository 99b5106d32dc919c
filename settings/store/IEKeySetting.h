// Store of every per-device user setting: the whole "EKeySetting.dt" of the
// data folder held as one JSON tree, read from memory and rewritten whole
// after each change.
//
// Threads: every operation holds the tree lock (TreeGuard), so a reload on
// another thread never replaces the tree under a running operation. Pointers
// into the tree (GetAppCfgEx, DevNode, FindAppEntry) stay valid only while
// the caller holds a TreeGuard.
#pragma once

#include "settings/records/sUIAreaConfig.h"
#include "settings/records/sUIPenConfig.h"
#include "settings/records/sUIShortkeyInfo.h"

#include <QString>
#include <json/json.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ZLockObj;

class IEKeySetting {
public:
    IEKeySetting() = delete;

    // Creates the file lock "LOCK_EKCONFG" (not taken); acts once per process.
    static void Init();
    // The same under another lock name (tests); only the first Init acts.
    static void Init(const QString& lockName);

    // Loads the settings file of the data folder; a missing, empty or
    // unparsable file is replaced by the factory default of "data.rs" first
    // (an unparsable one is kept as "EKeySetting.dt.bad"). True when loaded.
    static bool LoadConfig();
    // Replaces the tree by the file's content; on failure the tree stays.
    static bool LoadConfig(QString path);
    // Writes the whole tree to the settings file; failures are not reported.
    static void Save();

    // Copy of "HKeys", "SKeys", "MKeys" of the selected key group of the
    // device's or application's node and the node's "PenKeys"; null for an
    // absent device.
    static Json::Value GetAppCfg(QString dev, QString app);
    // The node that changes of the device and application go to: the
    // application's entry or the device node; null for an absent device.
    static Json::Value* GetAppCfgEx(QString dev, QString app);
    // Selected key group index in decimal; "0" for an absent device.
    static std::string GetKeyCfgGroupNum_Str(QString dev);
    // Creates the selected key group of the node from its flat key maps when
    // it is missing, then saves and posts "UIConfigChanged".
    static void CreateCfgArea_KeyGroup(QString dev, QString app);

    // ---- for the operations built on the store ----

    // Holds the tree; recursive.
    using TreeGuard = std::lock_guard<std::recursive_mutex>;
    static std::recursive_mutex& TreeMutex();
    // The whole tree (hold a TreeGuard).
    static Json::Value& Root();
    // The device's node; null when the root has no such member or the node
    // cannot hold members.
    static Json::Value* DevNode(const QString& dev);
    // The application entry of "Apps" that `app` selects; null for an empty
    // text or when none matches. An entry whose "AppPath" file name equals
    // `app` (ignoring case) wins over the first one whose trimmed "AppPath"
    // merely contains it.
    static Json::Value* FindAppEntry(Json::Value* devNode, const QString& app);

    // Settings file text: compact JSON, no line feed, reals with a point.
    static std::string ToFileText(const Json::Value& value);
    // Writes the text and one zero byte to `path` atomically under the file
    // lock, creating missing folders.
    static bool WriteSettingsFile(const Json::Value& value, const QString& path);
    static bool WriteBytesAtomic(const QByteArray& bytes, const QString& path);
    static ZLockObj& FileLock();

    // Data folder: AppConfig::GetDataPath unless set here (tests and tools);
    // an empty text restores it.
    static void SetDataFolder(const QString& folder);
    static QString DataFolder();
    static QString SettingsFilePath();  // <data folder>/EKeySetting.dt
    static QString SaveFullPath();      // path of the last load or save
    // The factory default "EKeySetting.dt" of "data.rs"; empty when unreadable.
    static QByteArray FactoryDefault();

    // ---- pen, work area and calibration (IEKeySettingPen.cpp) ----

    // Pen options of the device node and the curve of the application's node.
    static bool GetPenConfig_WorkMode(QString dev, QString app, sUIPenConfig& cfg);
    static bool SetPenConfig_WorkMode(QString dev, QString app, sUIPenConfig& cfg);
    // The pen's entry "DPens"/"PenID_<pen>"/<pen application name>: curve and buttons.
    static bool GetDigitalPenKeysInfoEx(QString dev, int pen, QString app, sUIPenConfig& cfg);
    static bool SetDigitalPenKeysInfoEx(QString dev, int pen, QString app, sUIPenConfig& cfg);
    // The device node's "PenKeys".
    static bool GetPenDefualtCfgInfo(QString dev, std::map<QString, sUIShortkeyInfo>& keys);
    // Both setters, then saves.
    static void ModifyPenCfg(QString dev, int pen, QString app, sUIPenConfig& cfg);
    // Whole pen configuration; a missing pen entry is created with default
    // buttons from the pen's layout, saved and announced.
    static bool GetDigitalPenCfg(QString dev, int pen, QString app, sUIPenConfig& cfg);
    // "DefaultSetting" for an empty text, else the file name without extension.
    static QString PenAppName(const QString& app);

    static bool GetAreaConfig(QString dev, sUIAreaConfig& area);
    // Writes the mapping into the device node and saves.
    static void ModifyConfig(QString dev, sUIAreaConfig& area);
    static bool ResetCalibrate(QString dev);
    static bool SaveCalibrate(QString dev, std::vector<long>& values);
};
