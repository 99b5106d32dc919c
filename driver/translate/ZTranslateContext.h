// What the translators work with for one tablet: its identity, the current
// settings snapshots, the state they keep between reports (pen track, held
// key functions, modes) and the mails to the configuration application.
// The read thread has one context per tablet, refreshed at each report;
// other threads take a context of their own.
#pragma once

#include "common/base/ZQXTypes.h"
#include "driver/dev/sTabletBaiseInfo.h"
#include "driver/records/sEKInfo.h"
#include "driver/tablet/ZTabletMails.h"
#include "driver/tablet/ZTabletSnapshot.h"
#include "driver/translate/ZAppStatu.h"
#include "driver/translate/sPtFromTablet.h"

#include <QMutex>
#include <QString>
#include <atomic>

class PressureChannel_QT;

namespace Drv {

// Switched by key functions and mails, read by the reports.
struct sTabletModes {
    std::atomic<bool> penLeft{true};      // the next pen event first posts a proximity enter
    std::atomic<bool> scroll{false};
    std::atomic<int> scrollSpeed{3};
    std::atomic<int> penId{0};
    std::atomic<uint64_t> selection{0};   // moves with the application chosen in the configuration application
    std::atomic<PressureChannel_QT*> pressure{nullptr};
    std::atomic<bool> precise{false};
    QMutex preciseLock;
    ZQX::RECT preciseRect;                // guarded by preciseLock

    void SetScroll(bool on, int speed);
    // The mapped screen rectangle: the precise-mode one while that is on.
    ZQX::RECT MapRect(const sTabletSettings& cfg);
};

// The functions held down, per slot (read thread, and the close once that
// thread has ended).
struct sHeldKeys {
    sEKInfo info[3];
    bool held[3] = {false, false, false};

    sEKInfo& Info(emKeySlot slot) { return info[Index(slot)]; }
    bool& Held(emKeySlot slot) { return held[Index(slot)]; }

private:
    static int Index(emKeySlot slot) { return slot == Slot_PenKey ? 1 : (slot == Slot_CombKey ? 2 : 0); }
};

// What the translators ask of the tablet beyond its parts.
class ITabletHost {
public:
    virtual ~ITabletHost() = default;
    // Builds the settings again (the mapped display changed).
    virtual void ReloadSettings() = 0;
    // The application the key functions are for: the one in front, or the
    // one chosen in the configuration application while that is in front.
    virtual QString FrontApplication() const = 0;
};

class ZTranslateContext {
public:
    ZTranslateContext(const QString& name, const QString& uuid, const sTabletBaiseInfo& info,
                      ZTabletSnapshot& snapshot, sTabletModes& modes, sPenTrackState& pen,
                      sHeldKeys& held, ZTabletMails& mails, ITabletHost& host);
    ZTranslateContext(const ZTranslateContext&) = delete;
    ZTranslateContext& operator=(const ZTranslateContext&) = delete;

    const QString name;                    // the device's settings name
    const QString uuid;
    const sTabletBaiseInfo& info;
    sTabletModes& modes;
    sPenTrackState& pen;
    sHeldKeys& held;
    ZTabletMails& mails;
    ITabletHost& host;
    ZAppStatu::Cache brush;                // of the application in front, for this context's thread

    // Takes the snapshots in force now (start of a report); Release lets go
    // of their document at the report's end.
    void Refresh() { m_view.Refresh(); }
    void Release() { m_view.Release(); }
    const sTabletSettings& Cfg() const { return m_view.Cfg(); }
    const sDocSettings& Doc() const { return m_view.Doc(); }
    // The front application's part for the current pen, or another pen;
    // resolved again only after a change.
    const sAppSettings& App() { return m_view.App(modes.penId, modes.selection); }
    const sAppSettings& AppFor(int pen) { return m_view.App(pen, modes.selection); }
    QString FrontApp() { return App().path; }
    PressureChannel_QT* PressureChannel() const { return modes.pressure; }
    // The mapped screen rectangle: the precise-mode one while that is on.
    ZQX::RECT MapRect();

private:
    ZSnapshotView m_view;
};

} // namespace Drv
