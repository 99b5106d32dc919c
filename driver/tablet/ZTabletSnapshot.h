// The settings one tablet's reports need, read once and kept as immutable
// snapshots that are swapped in whole:
// - the tablet's part (screen mapping, calibration, pen options), built on
//   every reload;
// - the document's part (key options, work area, rotation, the strip band,
//   the catalogue's media keys), built again when the tablet's part follows
//   another document or a catalogue is replaced;
// - the part of the application in front (its pressure curve and key
//   functions), built when another application comes to the front.
// Each part is built from one settings document and records its generation;
// a report holds the document of its tablet's part and builds the other
// parts from it, so it never mixes two documents. A report reads them
// without locks on the settings document and without looking anything up
// by name.
#pragma once

#include "common/base/ZQXTypes.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/dev/sTabletBaiseInfo.h"
#include "driver/records/DialRecords.h"
#include "driver/records/sEKInfo.h"
#include "settings/catalog/sDevLayout.h"
#include "settings/records/sPreciseModeCfg.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Drv {

// Lower-case file name of an application path, without extension.
QString AppBaseName(const QString& path);

// A pressure curve. Each level is evaluated the first time it is converted
// and then read from a table (only the application in front has one; no
// table is built for the others). Copies share the table; any thread may
// convert.
class PressCurve {
public:
    PressCurve() = default;   // pressure as reported
    PressCurve(std::vector<ZQX::POINT> points, unsigned maxP);
    // Beyond the device's range a pressure stays as it is; below it, 0.
    unsigned Convert(int pressure) const;
    const std::vector<ZQX::POINT>& Points() const { return m_points; }

private:
    struct Table;
    std::vector<ZQX::POINT> m_points;
    int m_top = -1;   // the device's highest pressure; -1: no curve
    std::shared_ptr<Table> m_table;   // none beyond a 16-bit range
};

// What one reload reads; replaced whole.
struct sTabletSettings {
    bool bValid = false;               // a reload has succeeded
    uint64_t generation = 0;           // of the document it was built from
    uint64_t order = 0;                // of the reload that built it
    ZQX::RECT rcMapArea;
    ZQX::RECT rcScreen;
    ZQX::RECT rcAllScreen;
    std::vector<int64_t> vCalibrateParam;
    bool bEnablePressure = true;
    bool bEnableDipAngle = true;
    bool bDisablePenKey0 = false;
    bool bMouseModle = false;
    bool bGameModle = false;
    float fMouseSpeed = 1.0f;
    bool bEnablePressKeyView = false;
};

// What the settings document and the catalogues say of the tablet.
struct sDocSettings {
    uint64_t generation = 0;           // of the settings document
    uint64_t catalogues = 0;           // of the layouts and the catalogue together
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
    int ownPen = 0;                    // the pen of reports without a pen number
    // The media function of each catalogue key code.
    std::map<int, sEKInfo> mediaKeys;
};

// What the settings say for the application in front and a pen.
struct sAppSettings {
    uint64_t generation = 0;           // of the settings document
    QString path;                      // as the system names it ('/'-separated)
    int pen = 0;
    PressCurve pressCurve;
    bool bSketchbook = false;
    bool bPhotoshop = false;
    bool bOwnSettings = false;         // the application has its own entry
    std::map<int, sEKInfo> hkeys;
    std::map<int, sEKInfo> skeys;
    std::map<int, sEKInfo> touchKeys;  // the device's own, whatever the application
    std::map<int, sEKInfo> penKeys;    // the pen's buttons
    std::map<uint64_t, sEKInfo> combKeys;   // by the mask of the keys pressed
    std::map<int, sDialSettings> dials;     // of the selected key group

    const sEKInfo* HKey(int key) const { return Find(hkeys, key); }
    const sEKInfo* SKey(int key) const { return Find(skeys, key); }
    const sEKInfo* TouchKey(int key) const { return Find(touchKeys, key); }
    const sEKInfo* PenKey(int key) const { return Find(penKeys, key); }
    const sEKInfo* CombKey(uint64_t mask) const { return Find(combKeys, mask); }
    const sDialSettings* Dial(int dial) const { return Find(dials, dial); }

private:
    template <typename K, typename V>
    static const V* Find(const std::map<K, V>& items, K key)
    {
        auto it = items.find(key);
        return it == items.end() ? nullptr : &it->second;
    }
};

// The generation of the catalogues a document part follows.
uint64_t CatalogueGeneration();

class ZTabletSnapshot {
public:
    ZTabletSnapshot(const QString& name, const sTabletBaiseInfo& info);

    // Builds the tablet's part from the document in force and stores it;
    // false, nothing changed, while the displays are not known. Any thread.
    bool Reload();
    // The two steps of a reload. Build: null while the displays are not
    // known. Store: the part goes in unless the one in force comes from a
    // later document, or from the same one by a reload begun later; false
    // when it did not go in.
    std::shared_ptr<const sTabletSettings> Build();
    bool Store(std::shared_ptr<const sTabletSettings> part);
    std::shared_ptr<const sTabletSettings> Settings() const;
    // Moves with every part stored, once it is in force.
    uint64_t Stores() const { return m_stores.load(std::memory_order_acquire); }
    // The other parts, from the document this thread reads (ZEKConfig::Hold).
    std::shared_ptr<const sDocSettings> BuildDoc() const;
    std::shared_ptr<const sAppSettings> BuildApp(const QString& app, int pen) const;
    // The pressure curve of an application in front for a pen.
    PressCurve CurveFor(const QString& app, int pen) const;

    // Screen rectangles of a device's mapping.
    static ZQX::RECT GetVScr_WinInk(const QString& name, ZQX::RECT& screen, ZQX::RECT& allScreens);
    static ZQX::RECT GetVScr_WinInk_PreciseMode(const QString& name, const sPreciseModeCfg& cfg);
    // A tablet point through the calibration of model "M…" devices.
    static void CalibratePoint(const sTabletSettings& cfg, const sTabletBaiseInfo& info, ZQX::POINT& pt);

private:
    const QString m_name;
    const sTabletBaiseInfo m_info;
    std::atomic<uint64_t> m_reloads{0};
    std::atomic<uint64_t> m_stores{0};
    QMutex m_swapLock;                                   // one Store at a time
    std::shared_ptr<const sTabletSettings> m_settings;   // atomic_load / atomic_store only
};

// One reader's current parts, taken at the start of a report (Refresh),
// which holds the parts' settings document until the report ends (Release):
// every part the report builds comes from that document, and between
// reports no document is held. A document that came without a reload of
// the tablet is taken at a report's start too. The application's part is
// built again only when the application in front (as at the report's
// start), the pen, the application chosen in the configuration application
// or the tablet's part changed; within a report it stays as first taken
// unless the report changes the pen, and every part handed out stays valid
// until the next Refresh. Used by one thread.
class ZSnapshotView {
public:
    // `front` names the application in front; asked only after a change.
    ZSnapshotView(ZTabletSnapshot& snapshot, std::function<QString()> front);

    void Refresh();
    void Release() { m_reading.reset(); }
    const sTabletSettings& Cfg() const { return *m_cfg; }
    const sDocSettings& Doc() const { return *m_doc; }
    const sAppSettings& App(int pen, uint64_t selection);

private:
    ZTabletSnapshot& m_snapshot;
    std::function<QString()> m_front;
    ZEKConfig::DocRef m_reading;       // the document of this report
    std::weak_ptr<void> m_partsDoc;    // the document m_doc was built from
    std::shared_ptr<const sTabletSettings> m_cfg;
    uint64_t m_cfgStores = 0;          // the tablet's count of stores when m_cfg was taken
    std::shared_ptr<const sDocSettings> m_doc;
    std::shared_ptr<const sAppSettings> m_app;
    std::shared_ptr<const sTabletSettings> m_appCfg;   // the tablet part m_app was built from
    std::vector<std::shared_ptr<const sAppSettings>> m_retired;   // replaced within this report
    bool m_appTaken = false;           // m_app was handed out in this report
    quint64 m_reportFront = 0;         // the foreground count at the report's start
    quint64 m_appFront = 0;
    uint64_t m_selection = 0;
    uint64_t m_reloadTried = 0;        // the generation a report reloaded for
};

} // namespace Drv
