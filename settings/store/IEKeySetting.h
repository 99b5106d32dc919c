// Store of every per-device user setting: the whole "EKeySetting.dt" of the
// data folder held as one JSON tree, read from memory and rewritten whole
// after each change.
//
// Threads: every operation holds the tree lock (TreeGuard), so a reload on
// another thread never replaces the tree under a running operation. Pointers
// into the tree (GetAppCfgEx, DevNode, FindAppEntry) stay valid only while
// the caller holds a TreeGuard.
#pragma once

#include "settings/records/EKeyType.h"
#include "settings/records/sUIAreaConfig.h"
#include "settings/records/sUIPenConfig.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "settings/store/TreeLock.h"

#include <QString>
#include <QStringList>
#include <json/json.h>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ZLockObj;
namespace ZUserFile {
class Staged;
}
struct sUIMKeyInfo;
struct sUITabletConfig;

class IEKeySetting {
public:
    IEKeySetting() = delete;

    // The name of the store's lock, which the driver takes too while it
    // changes the file.
    static constexpr const char* kStoreLockName = "LOCK_EKCONFG";

    // Opens the store's lock (not taken).
    static void Init();
    // The same under another lock name (tests). Opens it again when the name
    // or the folder of shared objects changed since; call it before saves run
    // on other threads.
    static void Init(const QString& lockName);

    // Loads the settings file of the data folder at start-up. A file that
    // holds no settings is replaced by the factory default of "data.rs"; so
    // is a damaged one once its text is kept aside (ZBadFile), and the user
    // is told. When it cannot be kept, or the file cannot be read, the
    // factory settings are used and the file is left as it is (false).
    // Temporary files that a save killed midway left there are removed.
    // True when the file was loaded.
    static bool LoadConfig();
    // Reads the settings file again on another program's word (the driver's
    // mails): a file that cannot be read whole leaves the tree as it is and
    // nothing is written over it; its text is kept aside and the user told.
    // The text the tree last met (loaded or saved) is not read again: the
    // tree stays as it is (true).
    static bool ReloadConfig();
    // Replaces the tree by the file's content; on failure the tree stays.
    // Only a whole text (ZUserFile) counts as the file's content.
    static bool LoadConfig(QString path);
    // Writes the whole tree to the settings file under the store's lock;
    // false, a log line and a word to the user, when it could not be written
    // or the lock could not be had within a few seconds (the tree keeps the
    // change). What the driver wrote to the file since the tree last met it
    // (a display switch, a dial's function group) is taken into the tree
    // first, where the tree has not changed that member itself; a damaged
    // file is written over only once its text is kept aside, an unreadable
    // one never. The tree is held only while its text is made, and a thread
    // that waits for it then is let in (the text is made again of what it
    // left; for up to 2 s, then the save holds on); a text the file holds
    // already is not written again.
    static bool Save();
    // The same, with `alongside` run once the text is staged: it stages the
    // other files of a change of both on the same ZUserFile::Staged, and
    // they all land together (also after a crash midway) or, when it gives
    // false or one cannot be staged, none does.
    // With `replace`, an object of top members (a device's node of an
    // import), those are written in place of the tree's of the same names,
    // the tree left as it is: its writer takes them once they landed.
    static bool Save(const std::function<bool(ZUserFile::Staged&)>& alongside, Json::Value* replace = nullptr);
    // The save of a change just made, which the store's operations that save
    // call: on the kept thread (KeepFileOff) asked of StoreSaver, `done`
    // running there once it ended; on any other made at once (Save).
    static void SaveChange(std::function<void(bool saved)> done = {});
    // The tree holds a change the file does not hold yet, whose save is
    // asked for by other means (a reload keeps it meanwhile).
    static void NoteUnsaved();
    // The thread that never reads, parses or writes the settings file (the
    // window's); none at first. File work on it is counted and logged
    // (FileWorkOnKeptThread), which the widget tests check: the store's, every
    // read and write of a user file (ZUserFile: "vk.js", "Setting.json",
    // "pen.json", exports and backups too) and every wait for the store's
    // lock. Given from that thread itself, it is also the one writer of the
    // settings in memory (MemoryOwner).
    static void KeepFileOff(std::thread::id thread);
    static int FileWorkOnKeptThread();
    // Whether this thread is the kept one.
    static bool IsKeptThread();
    // A piece of file work for as long as it lives (a read of "vk.js", of a
    // backup): on the kept thread counted and logged once, with what it does
    // inside.
    class FileWork {
    public:
        FileWork(const QString& file, const char* what);
        ~FileWork();
        FileWork(const FileWork&) = delete;
        FileWork& operator=(const FileWork&) = delete;
    };

    // A reload in two halves: ReadForReload reads and parses the file off the
    // window's thread, without a lock held (and tells of a file that cannot
    // be read whole); TakeReload, on the thread that makes the changes (the
    // window's), takes it into the tree as ReloadConfig does. While the tree
    // holds a change the file does not (not saved yet, or a save under way),
    // only what the driver wrote is taken, where the tree did not change it.
    // A text that a save or a load met since it was read is not taken: the
    // tree holds a later one. False for a file not read whole.
    struct sReload;
    static std::shared_ptr<sReload> ReadForReload();
    static bool TakeReload(sReload& reload);

    // Tests: `hook` runs on the saving thread, the tree held, each time a
    // save begins the file's text (again after letting a waiting thread
    // have the tree); none when empty. Set it while no save runs.
    static void OnTextBegun(std::function<void()> hook);

    // Save() for a thread that holds no lock of the store (StoreSaver's):
    // the store's lock is had before the tree's, so that the tree is not
    // held while another program writes the file.
    static bool SaveWhenFree();

    // Full path of the settings file: empty until the first load or save.
    // Written under the tree lock, and only when it changes; from another
    // thread read it through SaveFullPath().
    static QString m_strSaveFullPath;

    // The key maps below go by one key group: `group`, or with
    // kSelectedGroup the device's selected one.
    static constexpr int kSelectedGroup = -1;

    // Copy of "HKeys", "SKeys", "MKeys" of the key group of the device's or
    // application's node (its flat maps while the group is not made,
    // EKGroups) and the node's "PenKeys"; null for an absent device.
    static Json::Value GetAppCfg(QString dev, QString app, int group = kSelectedGroup);
    // The node that changes of the device and application go to: the
    // application's entry or the device node; null for an absent device.
    static Json::Value* GetAppCfgEx(QString dev, QString app);
    // Selected key group index in decimal; "0" for an absent device.
    static std::string GetKeyCfgGroupNum_Str(QString dev);
    // `group` in decimal, or for kSelectedGroup the selected one's.
    static std::string GetKeyCfgGroupNum_Str(QString dev, int group);
    // Creates the key group of the node from its flat key maps when it is
    // missing, then saves and posts "UIConfigChanged". Changes call it;
    // reads need not: a group not made reads as those maps (EKGroups).
    static void CreateCfgArea_KeyGroup(QString dev, QString app, int group = kSelectedGroup);
    // The same without the save, for a change that writes into the group
    // and saves once with it: a save between the two would take what the
    // driver wrote meanwhile into the group first, and the change, made of
    // what the tree read before, would then count as the user's own.
    static void MakeKeyGroup(QString dev, QString app, int group = kSelectedGroup);
    // Whether the key group is in the file (not only read as the flat maps).
    static bool IsKeyGroupMade(QString dev, QString app, int group = kSelectedGroup);

    // ---- application entries and key groups ----

    // Trimmed "AppPath" of every entry in order; blank ones left out.
    static QStringList GetAllAppPath(QString dev);
    // An application's configuration name is its entry's path: every
    // operation given it (or any path of the application: its bundle, an
    // executable inside it) works on that entry (FindAppEntry).
    // Path of the entry FindAppEntry finds for `name`; null when none or empty.
    static QString GetAppPathByCfgName(QString dev, QString name);
    // The configuration name of the application `app` names; null when it
    // has no entry.
    static QString GetAppCfgName(QString dev, QString app);
    // Appends an entry for the path `app`, built from the device's factory node
    // or else from its current keys, and saves; the entry's configuration name.
    // Null when the device node cannot hold entries.
    static QString CreateAppConfig(QString dev, QString app);
    // Removes the application's entry with its pen settings and saves; its
    // configuration name, or a null text when no entry was removed (then
    // nothing changes).
    static QString RemoveAppConfig(QString dev, QString app);
    // Removes the pen settings of the application's entry from every pen
    // entry (those under the file name earlier versions used too, unless
    // another entry has that name); does not save.
    static void DigitalPen_RemoveAppConfig(QString dev, QString app);
    // Selects key group `index` for the device and all its applications; saves.
    static void SelectKeyCfgGroup(QString dev, int index);
    // Index of the selected key group; 0 for an absent device.
    static int GetKeyCfgGroupNum(QString dev);
    // Names group `index` of the node GetAppCfgEx gives, creating the group
    // from the node's flat key maps first when it is missing; saves.
    static void SetKeyGroupName(QString dev, QString app, int index, QString name);
    // The group's name; empty when unnamed or missing (nothing is created),
    // null for an absent device.
    static QString GetKeyGroupName(QString dev, QString app, int index);

    // ---- device options, keys and dials ----

    // Option bits, brightness, sleep time and the key and dial maps of the
    // group; false for an absent device (`config` untouched).
    static bool GetTabletConfig(QString dev, QString app, sUITabletConfig& config, int group = kSelectedGroup);
    // Stores all of `config` (its maps into the group) and saves; nothing for
    // an absent device.
    static void ModifyConfig(QString dev, QString app, sUITabletConfig& config, int group = kSelectedGroup);
    // Makes `node` the device's node and saves.
    static void AddNewTabletConfig(QString dev, Json::Value& node);
    // The records key0..key49 of the chosen map; false for an absent device or
    // an unknown type.
    static bool GetEKeysSetting(QString dev, QString app, EKeyType type,
                                std::map<QString, sUIShortkeyInfo>& keys, int group = kSelectedGroup);
    // Replaces the chosen map (pen keys: the node's, others: the group's; a
    // group not made is made only when the map differs from what it reads
    // as); does not save.
    static void ModifyEKeysSetting(QString dev, QString app, EKeyType type,
                                   std::map<QString, sUIShortkeyInfo>& keys, int group = kSelectedGroup);
    // The dial records of the group; records in the configuration-tool form
    // are converted, written back and saved. False for an absent device.
    static bool GetMKeysSetting(QString dev, QString app, std::map<QString, sUIMKeyInfo>& dials,
                                int group = kSelectedGroup);
    // Replaces the dial map of the group (made only when the map differs
    // from what it reads as); does not save.
    static bool ModifyMKeysSetting(QString dev, QString app, std::map<QString, sUIMKeyInfo>& dials,
                                   int group = kSelectedGroup);
    // Sets "CurGroupIndex" of dial "MKey<dial>" in the selected group, made
    // from the flat maps first when it is not in the file (the other groups
    // not made keep reading those); does not save.
    static void SetMKeyMuxFuncIndex(QString dev, QString app, int dial, int group);
    // Adds the records key0..key49 of a key map to `keys`; always true.
    static bool ParseEKeysJS(Json::Value& map, std::map<QString, sUIShortkeyInfo>& keys);
    // The key map of `keys`; null when empty.
    static Json::Value GetEKeysJS(std::map<QString, sUIShortkeyInfo>& keys);

    // ---- export and import ----

    // Writes the whole tree to `path` (settings file format, atomically).
    static bool SaveAs(QString path);
    // Writes the backup of one device with its virtual keyboards (their
    // list as the keyboards' writer handed it); false when the device is
    // absent (no file) or the write failed.
    static bool SaveDevEKeyCfg(QString dev, QString path, const Json::Value& keyboards);
    // A backup of device `dev` read and checked, memory untouched (the
    // store's thread reads it, the tree's writer takes it).
    struct sBackup {
        QString dev;
        Json::Value node;        // one member: the device's node under its own name
        Json::Value keyboards;   // "VKList", when the backup has it
        bool hasKeyboards = false;
    };
    // False for another device's or a malformed backup (one read strictly,
    // whose keyboards would not all be written back whole), or a tree that
    // holds no devices.
    static bool ReadBackup(QString dev, QString path, sBackup& backup);
    // Makes the backup's node the device's node; the backup then holds the
    // node it replaced, freed where the backup goes (a large node takes a
    // while). Does not save.
    static bool TakeBackup(sBackup& backup);
    // Makes `node` the device's node; does not save.
    static bool ResetDevEKeyCfg(QString dev, Json::Value& node);

    // ---- for the operations built on the store ----

    // Holds the tree; recursive.
    using TreeGuard = std::lock_guard<TreeLock>;
    static TreeLock& TreeMutex();
    // The whole tree (hold a TreeGuard).
    static Json::Value& Root();
    // The device's node; null when the root has no such member or the node
    // cannot hold members.
    static Json::Value* DevNode(const QString& dev);
    // The application entry of "Apps" that `app` selects (EKApps::Find, as
    // the driver finds it); null for an empty text or when none matches.
    static Json::Value* FindAppEntry(Json::Value* devNode, const QString& app);

    // Settings file text: compact JSON, no line feed, reals with a point.
    static std::string ToFileText(const Json::Value& value);
    // The same text appended to `out`.
    static void AppendFileText(const Json::Value& value, std::string& out);
    // The same, asking `goOn` now and then whether to go on; false (`out`
    // then holds a part) when it said no.
    static bool AppendFileText(const Json::Value& value, std::string& out, const std::function<bool()>& goOn);
    // Writes the text and one zero byte to `path` atomically under the
    // store's lock, creating missing folders; false when the lock cannot be
    // had within a few seconds.
    static bool WriteSettingsFile(const Json::Value& value, const QString& path);
    // The same for a text made already (ToFileText).
    static bool WriteSettingsText(const std::string& text, const QString& path);
    static bool WriteBytesAtomic(const QByteArray& bytes, const QString& path);
    // Removes the temporary files beside `path` that an atomic save killed
    // midway left behind, those nobody writes any more
    // (ZUserFile::RemoveLeftTemps: only names of their own form, ZOwnNames;
    // a user's files beside it stay).
    static void RemoveStaleSaveTemps(const QString& path);
    // The store's lock, opened on first use when Init was not called.
    static ZLockObj& StoreLock();
    // At the program's end: the store's lock object is let go of (a later
    // StoreLock() opens it again).
    static void CloseStoreLock();

    // Data folder: AppConfig::GetDataPath unless set here (tests and tools);
    // an empty text restores it.
    static void SetDataFolder(const QString& folder);
    static QString DataFolder();
    static QString SettingsFilePath();  // <data folder>/EKeySetting.dt
    // Writes of the settings file that landed, by Save or a whole-file write.
    static int SettingsFileWrites();
    // Texts of the settings file the store parsed (loads, reloads, the look
    // before a save); a text it met last is not parsed again.
    static int SettingsFileParses();
    static QString SaveFullPath();      // m_strSaveFullPath, read under the lock
    // The factory default "EKeySetting.dt" of "data.rs"; empty when unreadable.
    static QByteArray FactoryDefault();

    // ---- pen, work area and calibration (IEKeySettingPen.cpp) ----

    // Pen options of the device node and the curve of the application's node.
    static bool GetPenConfig_WorkMode(QString dev, QString app, sUIPenConfig& cfg);
    static bool SetPenConfig_WorkMode(QString dev, QString app, sUIPenConfig& cfg);
    // The pen's entry "DPens"/"PenID_<pen>"/<pen member of the application>:
    // curve and buttons.
    static bool GetDigitalPenKeysInfoEx(QString dev, int pen, QString app, sUIPenConfig& cfg);
    static bool SetDigitalPenKeysInfoEx(QString dev, int pen, QString app, sUIPenConfig& cfg);
    // The device node's "PenKeys".
    static bool GetPenDefualtCfgInfo(QString dev, std::map<QString, sUIShortkeyInfo>& keys);
    // Both setters, then saves.
    static void ModifyPenCfg(QString dev, int pen, QString app, sUIPenConfig& cfg);
    // Whole pen configuration; a missing pen entry reads as the default
    // buttons of the pen's layout (nothing is written).
    static bool GetDigitalPenCfg(QString dev, int pen, QString app, sUIPenConfig& cfg);
    // The entry path the pen settings of `app` go by (EKApps::PenMember):
    // empty for the device's own (an empty text, or one without an entry).
    static QString PenAppName(QString dev, const QString& app);
    // Makes the device's missing entry of a pen other than 0 with those
    // defaults; true when made. Does not save.
    static bool MakeDigitalPenCfg(QString dev, int pen);

    static bool GetAreaConfig(QString dev, sUIAreaConfig& area);
    // Writes the mapping into the device node and saves.
    static void ModifyConfig(QString dev, sUIAreaConfig& area);
    static bool ResetCalibrate(QString dev);
    static bool SaveCalibrate(QString dev, const std::vector<int64_t>& values);
};
