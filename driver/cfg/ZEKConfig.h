// The driver's reader of the settings store "EKeySetting.dt": the function of
// every key, pen button, dial and key combination per device and application,
// the option bits, the screen mapping, the work area, the pressure curves and
// the calibration. Two writers change the file: the dial function-group step
// and the display switch, each only its own member of the file as it is,
// through the driver's file writer thread.
//
// Threads: read threads look settings up while the mailbox thread reloads.
// Every load builds a new document aside, indexed, and swaps it in whole, so
// a lookup always sees one complete document (ZEKDocument.h). A file that
// differs in a few places from the text of the document in force makes the
// new one from it, sharing what did not change (ZEKPatch.h).
#pragma once

#include "common/base/ZQXTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <json/json.h>
#include <map>
#include <memory>
#include <vector>

struct sEKInfo;

namespace Drv {

struct sDialSettings;
struct sUIMKeyInfo;

// Fractions 0 to 1 of an area.
struct sRectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
};

class ZEKConfig {
public:
    ZEKConfig() = delete;

    enum emKeyType { HKeys = 0, SKeys = 1, PenKeys = 2, MKeys = 3, TouchHKeys = 4 };

    // The driver's own lock of the file; the configuration application does
    // not use it. A writer takes the store's lock too
    // (IEKeySetting::kStoreLockName).
    static constexpr const char* kOwnLockName = "DriverMac_ZEKConfig_Lock:20250129";

    // Opens the driver's own lock and the store's lock (again, on a later
    // call: call it before other threads use the settings); a lock not opened
    // yet is opened on first use.
    static void Init();
    // Reads the file into a new document and takes it only when it is whole
    // (ZUserFile; of a text changed in a few places only what changed is
    // judged, the rest being the text read before); otherwise logs and
    // keeps the settings it had. A damaged
    // file is kept aside (ZBadFile). The changes the file writer has not
    // written yet are taken into it.
    static bool LoadConfig(const QString& path);
    // The same for the brand configuration's path.
    static bool LoadConfig();
    // How many loads read the file so far.
    static uint64_t Loads();

    // `app` names the application in front (its executable or its bundle):
    // every setting comes from its entry (EKApps::Find), or from the
    // device's own settings when it has none.
    static bool IsExistCfg(const QString& dev, const QString& app);
    static QString GetKeyCfgGroupNum_Str(const QString& dev);
    static bool GetKeyInfo(emKeyType type, const QString& dev, const QString& app, int key, sEKInfo& info);
    static bool GetDigitalPenKeyInfo(const QString& dev, int pen, int key, const QString& app, sEKInfo& info);
    static bool GetMKeyInfo(const QString& dev, const QString& app, int mkey, int group, int key, sEKInfo& info);
    static bool GetMKeyInfo(const QString& dev, const QString& app, int mkey, sUIMKeyInfo& info);
    static int GetMKeyGroupNum(const QString& dev, const QString& app, int mkey);
    static bool GetCombKeyInfo(const QString& dev, const QString& app, uint64_t mask, sEKInfo& info);
    // What the lookups above find, whole: every "key<n>" function of one kind
    // of key, of a pen's buttons, every combination, and every dial of the
    // selected key group, by number.
    static void GetKeyInfos(emKeyType type, const QString& dev, const QString& app, std::map<int, sEKInfo>& infos);
    static void GetPenKeyInfos(const QString& dev, int pen, const QString& app, std::map<int, sEKInfo>& infos);
    static void GetCombKeyInfos(const QString& dev, const QString& app, std::map<uint64_t, sEKInfo>& infos);
    static void GetMKeyInfos(const QString& dev, const QString& app, std::map<int, sDialSettings>& dials);

    static bool IsEnableKey(const QString& dev, emKeyType type);
    static bool IsEnableMultimedia(const QString& dev);
    static bool IsEnableHKeyTouch(const QString& dev);
    static bool IsEnablePressKeyView(const QString& dev);
    static bool IsEnableDipAngle(const QString& dev);
    static bool IsEnablePressure(const QString& dev);
    static bool IsEnableWindowsInk(const QString& dev);
    static bool IsMouseModle(const QString& dev);
    static bool IsGameModle(const QString& dev);
    static bool IsDisablePenKey0(const QString& dev);

    static int GetScreenNum(const QString& dev);        // -1 for an unknown device
    static int GetRotateAngle(const QString& dev);      // 0 for an unknown device
    static float GetMouseSpeed(const QString& dev);     // 10 for an unknown device
    static bool GetCalibrateParam(const QString& dev, std::vector<int64_t>& values);
    static bool GetWorkArea(const QString& dev, sRectF& r);
    static bool GetScreenArea(const QString& dev, sRectF& r);
    static bool GetPressureControlPts(const QString& dev, int pen, const QString& app,
                                      std::vector<ZQX::POINT>& pts);
    // maxP + 1 entries.
    static void GetPressTable(const QString& dev, int pen, const QString& app, unsigned maxP,
                              std::vector<uint32_t>& table);
    // The points GetPressTable evaluates for one application, each within
    // [0, maxP].
    static std::vector<ZQX::POINT> GetPressCurve(const QString& dev, int pen, const QString& app, unsigned maxP);
    // The table of curve points: maxP + 1 entries.
    static void PressTableOfCurve(std::vector<ZQX::POINT> pts, unsigned maxP, std::vector<uint32_t>& table);
    // One pressure through curve points: within [0, top], whatever the points.
    static unsigned PressureOnCurve(const std::vector<ZQX::POINT>& pts, int pressure, int top);

    static QStringList GetAllAppPath(const QString& dev);
    // Entry `index` of GetAllAppPath; empty when there is none.
    static QString GetAppPathByIndex(const QString& dev, int index);
    // A copy of the device's node; false for an unknown device.
    static bool GetCfg(const QString& dev, Json::Value& node);
    // The hover switch of "TabFuncOpts" (OptionBits).
    static bool IsEnableHoverSwitch(const QString& dev);
    // "CurConfigIndex"; -1 when absent or for an unknown device.
    static int GetCurConfigIndexOfUIApp(const QString& dev);

    // The two writers change their member in the document in force at once
    // (another document of the same tree) and hand the change of the file to
    // the driver's file writer (another thread, so that a tablet's read
    // thread neither touches the file nor waits for another program). A
    // change names the node and key group it was made in, and goes to that
    // one in the file. The writer writes the changes in their order into
    // the text of the file as it is then, at their places, so what the
    // application saved stays; it holds the configuration application's
    // lock of the store only to see that the file is still that text and to
    // write it (else it reads it again). A damaged file is kept aside and not
    // written; a change not written is logged. `landed`
    // runs on the writer's thread once the change is in the file, and never
    // when it is not (the application reads the file on that word); a load
    // takes changes not yet written into what it read.
    //
    // Steps a dial's function group (0 to 3, wrapping) in the selected key
    // group alone: a group not in the file yet is made there first, as the
    // configuration application makes it (EKGroups), and the other groups
    // not made keep reading the flat maps.
    // Steps that land in one write and whose `announces` names the same
    // announcement run only the last one's `landed`: one announcement per write.
    static bool SwitchMultipleFunctions(const QString& dev, const QString& app, int mkey, int& newGroup,
                                        bool next, std::function<void()> landed = {},
                                        const QString& announces = QString());
    // Maps the device to the next display (or all displays).
    static bool SwitchDisplay(const QString& dev, std::function<void()> landed = {});
    static bool SwitchDisplay(const QString& dev, int displayCount, std::function<void()> landed = {});
    // True once every change handed to the file writer is written (or given
    // up), waiting up to `limitMs`.
    static bool WaitForWrites(int limitMs);
    // At the end: waits up to `limitMs` for the writer, gives up what is
    // left with a log line and ends its thread; the file's locks are closed.
    static void FinishWrites(int limitMs);

    // Moves whenever another document is taken (a load, a writer, a clear).
    static uint64_t Generation();

    // A document held whole, so that settings built from it come from one
    // document: while a Reading of it lives, the lookups of the thread that
    // made it read that document (not for the writers).
    using DocRef = std::shared_ptr<void>;
    // The document this thread reads: the one of its Reading, else the one in force.
    static DocRef Hold();
    // The generation at which the document was taken (0: none yet).
    static uint64_t GenerationOf(const DocRef& doc);
    class Reading {
    public:
        explicit Reading(DocRef doc);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        DocRef m_previous;
    };
    // Back to the empty document, once the file writer is done, with the
    // locks of the file given up until their next use (tests).
    static void Clear();
};

} // namespace Drv
