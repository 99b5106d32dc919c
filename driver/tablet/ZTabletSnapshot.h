// The settings one tablet's reports need, read once and kept as immutable
// snapshots that are swapped in whole:
// - the tablet's part (screen mapping, calibration, pen options, pressure
//   tables by application), built on every reload;
// - the document's part (key options, work area, rotation, the strip band,
//   the catalogue's media keys), built again when the settings document or a
//   catalogue is replaced;
// - the part of the application in front (its pressure table and key
//   functions), built when another application comes to the front.
// A report reads them without locks on the settings document and without
// looking anything up by name.
#pragma once

#include "common/base/ZQXTypes.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/dev/sTabletBaiseInfo.h"
#include "driver/records/sEKInfo.h"
#include "settings/catalog/sDevLayout.h"
#include "settings/records/sPreciseModeCfg.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Drv {

using PressTable = std::shared_ptr<const std::vector<uint32_t>>;

// Lower-case file name of an application path, without extension.
QString AppBaseName(const QString& path);
// A pressure through a curve's table; as it is without a table or beyond it.
unsigned ConvertPressure(const PressTable& table, int pressure);

// What one reload reads; replaced whole.
struct sTabletSettings {
    bool bValid = false;               // a reload has succeeded
    ZQX::RECT rcMapArea;
    ZQX::RECT rcScreen;
    ZQX::RECT rcAllScreen;
    // Per pen, per application path (and "AllApp"); applications with the
    // same curve share one table.
    std::map<int, std::map<QString, PressTable>> mapPressTable;
    std::vector<int64_t> vCalibrateParam;
    bool bEnablePressure = true;
    bool bEnableDipAngle = true;
    bool bDisablePenKey0 = false;
    bool bMouseModle = false;
    bool bGameModle = false;
    float fMouseSpeed = 1.0f;
    bool bEnablePressKeyView = false;

    // The table for an application path (its bundle's, else "AllApp"); null
    // when the pen has none.
    PressTable TableFor(int pen, const QString& appPath) const;
};

// What the settings document and the catalogues say of the tablet.
struct sDocSettings {
    uint64_t generation = 0;           // of the document, layouts and catalogue together
    bool bEnableHKeys = true;
    bool bEnableSKeys = true;
    bool bEnableMKeys = true;
    bool bEnableMultimedia = false;
    bool bEnableHKeyTouch = false;
    float workLeft = 0.0f;             // the work area, fractions of the tablet
    float workTop = 0.0f;
    float workRight = 1.0f;
    float workBottom = 1.0f;
    int rotateAngle = 0;
    // The soft-key strip at the top of the work area, in layout units.
    bool bStripBand = false;
    int64_t stripBottom = 0;
    int layoutHeight = 1;
    bool bLayout = false;              // the layout catalogue has the device
    sDevLayout layout;
    bool bInCatalogue = false;
    sDevCfg catalogue;
    // The media function of each catalogue key code.
    std::map<int, sEKInfo> mediaKeys;
};

// What the settings say for the application in front.
struct sAppSettings {
    QString path;                      // as the system names it ('/'-separated)
    int pen = 0;
    PressTable pressTable;             // null: pressure as reported
    bool bSketchbook = false;
    bool bPhotoshop = false;
    bool bOwnSettings = false;         // the application has its own entry
    std::map<int, sEKInfo> hkeys;
    std::map<int, sEKInfo> skeys;
    std::map<int, sEKInfo> touchKeys;  // the device's own, whatever the application

    const sEKInfo* HKey(int key) const { return Find(hkeys, key); }
    const sEKInfo* SKey(int key) const { return Find(skeys, key); }
    const sEKInfo* TouchKey(int key) const { return Find(touchKeys, key); }

private:
    static const sEKInfo* Find(const std::map<int, sEKInfo>& keys, int key)
    {
        auto it = keys.find(key);
        return it == keys.end() ? nullptr : &it->second;
    }
};

// The generation of the document and the catalogues a document part follows.
uint64_t DocGeneration();

class ZTabletSnapshot {
public:
    ZTabletSnapshot(const QString& name, const sTabletBaiseInfo& info);

    // Builds the tablet's part for the pen's tables and swaps it in; false,
    // nothing changed, while the displays are not known.
    bool Reload(int pen);
    std::shared_ptr<const sTabletSettings> Settings() const;
    std::shared_ptr<const sDocSettings> BuildDoc() const;
    std::shared_ptr<const sAppSettings> BuildApp(const sTabletSettings& cfg, const QString& app, int pen) const;

    // Screen rectangles of a device's mapping.
    static ZQX::RECT GetVScr_WinInk(const QString& name, ZQX::RECT& screen, ZQX::RECT& allScreens);
    static ZQX::RECT GetVScr_WinInk_PreciseMode(const QString& name, const sPreciseModeCfg& cfg);
    // A tablet point through the calibration of model "M…" devices.
    static void CalibratePoint(const sTabletSettings& cfg, const sTabletBaiseInfo& info, ZQX::POINT& pt);

private:
    const QString m_name;
    const sTabletBaiseInfo m_info;
    std::shared_ptr<const sTabletSettings> m_settings;   // atomic_load / atomic_store only
};

// One reader's current parts: refreshed at the start of a report, the
// application's part again only when the application in front, the pen, the
// application chosen in the configuration application or the tablet's part
// changed. Used by one thread.
class ZSnapshotView {
public:
    // `front` names the application in front; asked only after a change.
    ZSnapshotView(const ZTabletSnapshot& snapshot, std::function<QString()> front);

    void Refresh();
    const sTabletSettings& Cfg() const { return *m_cfg; }
    const sDocSettings& Doc() const { return *m_doc; }
    const sAppSettings& App(int pen, uint64_t selection);

private:
    const ZTabletSnapshot& m_snapshot;
    std::function<QString()> m_front;
    std::shared_ptr<const sTabletSettings> m_cfg;
    std::shared_ptr<const sDocSettings> m_doc;
    std::shared_ptr<const sAppSettings> m_app;
    std::shared_ptr<const sTabletSettings> m_appCfg;   // the tablet part m_app was built from
    quint64 m_frontCount = 0;
    uint64_t m_selection = 0;
    uint64_t m_appDoc = 0;
};

} // namespace Drv
