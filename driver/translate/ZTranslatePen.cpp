// Pen samples into pointer and proximity events.
#include "driver/translate/ZTranslateTabletEvent.h"

#include "common/base/ZJsonRead.h"
#include "common/ipc/PressureChannel_QT.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/sys/ZSysMac.h"
#include "driver/cfg/ZDevLayout.h"
#include "driver/translate/ZTranslateContext.h"
#include "driver/translate/ITabletEvent.h"
#include "driver/translate/ZAppStatu.h"
#include "platform/events/ZEventPost.h"
#include "platform/events/ZPlatEvent.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <atomic>
#include <cmath>

// Turns each pen sample into at most one pointer event, with the proximity, wheel, click or key
// events that belong to it. OnMove drives the path: calibration, scroll mode, idle filter and key
// strip may each end a sample early; otherwise pressure is shaped and OutPut_TabletEvent maps the
// point and posts it. The tablet's own track state in the context carries the previous sample and
// the posted contact between calls, so samples must arrive in order. Time, pointer type and the
// held Space key are shared by all tablets through atomics and g_penLock.
Q_LOGGING_CATEGORY(lcDrvTranslate, "pellan.driver.translate", QtWarningMsg)

namespace Drv {

namespace {

constexpr quint8 kSpace = 49;
constexpr quint64 kModifierMask = EvFlagShift | EvFlagControl | EvFlagOption | EvFlagCommand;
constexpr qint64 kIdleMs = 1000;
constexpr qint64 kProximityGapMs = 100;
constexpr int kBrushChangePauseMs = 150;

// Process-wide pen state, shared by every tablet's read thread.
QMutex g_penLock;
std::atomic<qint64> g_lastPenEventMs{-1};   // -1: no pen event yet
std::atomic<int> g_lastBrush{ZAppStatu::kPen};
std::atomic<bool> g_spaceHeld{false};   // set and cleared under g_penLock

// The pointer event of a pen sample, from its pressure and the last one's.
int PenEventType(int pressure, int lastPressure)
{
    // Pressures 0, 300, 400, 0 in turn give EvMoved, EvLeftDown, EvLeftDragged and EvLeftUp,
    // provided the caller stores each pressure as the last one afterwards.
    if (pressure > 0)
        return lastPressure != 0 ? EvLeftDragged : EvLeftDown;
    return lastPressure != 0 ? EvLeftUp : EvMoved;
}

// The applications of "DisableWinInk.cfg", read at the first question.
QMutex g_winInkLock;
bool g_winInkRead = false;
QSet<QString> g_winInkApps;

void ReleaseSpaceIfHeld()
{
    if (!g_spaceHeld)
        return;   // the pen's usual report takes no lock here
    {
        QMutexLocker lock(&g_penLock);
        // Asked again under the lock: of two read threads that both saw the flag set, just one
        // clears it and sends the key up. The key goes out after the lock is released.
        if (!g_spaceHeld)
            return;
        g_spaceHeld = false;
    }
    ZSysMac::TrustCheck();
    ITabletEvent::keyboardUp(0, kSpace);
}

// Posts the button's release when the last pointer event left it down.
void LiftPen(ZTranslateContext& c)
{
    // Contact follows what was posted, not the pressure, so a release goes out just once, at the
    // last posted place and with zero pressure.
    sPenTrackState& st = c.pen;
    if (st.contact) {
        st.contact = false;
        if (PressureChannel_QT* channel = c.PressureChannel())
            channel->WitePressure(0, 16383);
        ITabletEvent::SendTabletPointerEx(st.postedX, st.postedY, 0, st.last.tiltX, st.last.tiltY, c.info,
                                          EvLeftUp);
    }
    // The next sample with pressure then counts as a new press, not as a drag.
    st.lastPressure = 0;
}

} // namespace

void ZTranslateTabletEvent::Reset()
{
    ResetDials();
    {
        QMutexLocker lock(&g_penLock);
        g_lastPenEventMs = -1;
        g_lastBrush = ZAppStatu::kPen;
        g_spaceHeld = false;
        g_MouseKeyStatu = 0;
    }
    QMutexLocker lock(&g_winInkLock);
    g_winInkRead = false;
    g_winInkApps.clear();
}

void ZTranslateTabletEvent::OnMove(ZTranslateContext& c, sPtFromTablet& s)
{
    if (c.mails.IsCalibrating()) {
        c.mails.OnCalibrate(s.x, s.y, s.pressure);
        return;
    }
    // The curve below overwrites s.pressure. Scroll mode, idle filter and key strip all work on
    // the raw value, and the game mode click needs it at the end.
    const int raw = s.pressure;
    ZQX::POINT pt(s.x, s.y);
    ZTabletSnapshot::CalibratePoint(c.Cfg(), c.info, pt);
    s.x = pt.x;
    s.y = pt.y;
    sPenTrackState& st = c.pen;

    // Runs before IsValidPoint, which replaces the previous sample that OnMove_Scroll compares
    // with. A consumed sample skips that filter and is stored here instead.
    if (c.modes.scroll) {
        if (OnMove_Scroll(c, s)) {
            st.last = s;
            return;
        }
    } else {
        // Scroll mode may have been switched off in the middle of a stroke, with Space still down.
        ReleaseSpaceIfHeld();
    }

    if (!IsValidPoint(c, s))
        return;

    if (c.Doc().bEnableSKeys && OnSKey(c, s))
        return;

    const sAppSettings& app = c.App();
    const sTabletSettings& cfg = c.Cfg();
    if (!cfg.bEnableDipAngle) {
        s.tiltX = 90;
        s.tiltY = 90;
    }
    // In game mode pressure is always zero here, so the pointer only moves; the click further down
    // stands in for the press.
    if (cfg.bEnablePressure && !cfg.bDisablePenKey0 && !cfg.bGameModle)
        s.pressure = int(app.pressCurve.Convert(raw));
    else
        s.pressure = 0;

    const int maxP = c.info.nMaxP;
    if (app.bSketchbook) {
        if (maxP > 0) {
            // Lifts light strokes while keeping both ends: zero gives log(1) = 0 and full pressure
            // gives log(17), about 2.8332, so about maxP. With maxP 1000, a pressure of 500
            // becomes log(9) / 2.8332 * 1000, about 775.
            const float f = std::log((float(s.pressure) / float(maxP) + 0.0625f) * 16.0f);
            s.pressure = int(f * float(maxP) / 2.8332133f);
        }
    } else if (app.bPhotoshop && (ZEventPost::ModifierFlags() & kModifierMask) == EvFlagShift) {
        // Shift held on the keyboard, as the system knows it now.
        if (s.pressure >= 6)
            s.pressure = maxP;
    }

    ZSysMac::TrustCheck();
    OutPut_TabletEvent(c, s, app);

    // Raw pressure decides, as the shaped one is zero in this mode. Coming after the output, the
    // click follows the pointer's move to the new place.
    if (st.lastRawPressure == 0 && raw > 0 && cfg.bGameModle)
        ITabletEvent::MouseEvent_LClick(0);
    st.lastRawPressure = raw;
    st.lastPressure = s.pressure;
}

bool ZTranslateTabletEvent::IsValidPoint(ZTranslateContext& c, const sPtFromTablet& s)
{
    // Idle filter: a pen hovering without moving goes quiet after a second.
    sPenTrackState& st = c.pen;
    bool valid = true;
    // With the first unchanged sample at 5000 ms, one at 6000 still passes and one at 6001 is
    // dropped. Movement or pressure sets the start back to 0, which means no rest is being timed.
    if (s.pressure == 0 && st.last.pressure == 0 && s.x == st.last.x && s.y == st.last.y) {
        const qint64 now = ZGlobal::Time_GetMonotonic();
        if (st.hoverStartMs == 0)
            st.hoverStartMs = now;
        else if (now - st.hoverStartMs > kIdleMs)
            valid = false;
    } else {
        st.hoverStartMs = 0;
    }
    st.last = s;
    return valid;
}

void ZTranslateTabletEvent::OutPut_TabletEvent(ZTranslateContext& c, sPtFromTablet& s, const sAppSettings& app)
{
    const int brush = c.brush.Of(app.path, app.bOwnSettings);
    const bool pen = brush != ZAppStatu::kEraser;
    const qint64 now = ZGlobal::Time_GetMonotonic();
    const qint64 last = g_lastPenEventMs.exchange(now);
    // Dropped idle samples do not refresh the time, so a pen that moves again after a long rest
    // gets a leave and an enter before its pointer event. A gap of 99 ms does not count, 100 does.
    const bool leave = last >= 0 && now - last >= kProximityGapMs;
    // The plain load spares the usual sample a write. The exchange lets just one of two threads
    // reporting the same new type see the change and pause.
    const bool changed = g_lastBrush.load() != brush && g_lastBrush.exchange(brush) != brush;
    // A pen silent for a while has left, whether or not it was told before.
    if (leave) {
        c.modes.penLeft = true;
        ITabletEvent::SendTabletProximity(false, pen);
    }
    sPenTrackState& st = c.pen;
    // Taking and clearing the flag in one step sends one enter per leave. The origin is reset
    // before GetMapPoint reads it, so in relative mode a pen coming back elsewhere does not make
    // the pointer jump.
    if (c.modes.penLeft.load() && c.modes.penLeft.exchange(false)) {
        st.originX = s.x;
        st.originY = s.y;
        ITabletEvent::SendTabletProximity(true, pen);
    }

    // GetMapPoint also turns the tilt in s and advances the relative position, so it must run once
    // per sample and before the tilt is sent.
    const QPointF at = PtFromTabletToPrimaryScreen(c, GetMapPoint(c, s));
    const double x = at.x();
    const double y = at.y();
    const int type = PenEventType(s.pressure, st.lastPressure);
    // While a mouse function holds the middle or right button the pen reports no pressure. The
    // type was worked out before, so press and release still pair up.
    if (g_MouseKeyStatu & (2 | 4))
        s.pressure = 0;
    if (PressureChannel_QT* channel = c.PressureChannel())
        channel->WitePressure(unsigned(qMax(0, s.pressure)), 16383);
    qCDebug(lcDrvTranslate) << "pen" << type << x << y << s.pressure;
    const int posted =
        ITabletEvent::SendTabletPointerEx(x, y, unsigned(qMax(0, s.pressure)), s.tiltX, s.tiltY, c.info, type);
    st.postedX = x;
    st.postedY = y;
    st.postedPen = pen;
    // The button as the last event left it: a double click ends released.
    st.contact = posted == EvLeftDown || posted == EvLeftDragged;

    // Gives the system time to take the new pointer type.
    if (changed)
        QThread::msleep(kBrushChangePauseMs);
}

QPointF ZTranslateTabletEvent::PtFromTabletToPrimaryScreen(ZTranslateContext& c, const QPointF& fractions)
{
    // Single precision, as the pointer events have always been placed.
    const ZQX::RECT r = c.MapRect();
    // A mapped area from 1920 to 3840 with fraction 0.25 gives 1920 * 0.25 + 1920 = 2400.
    const float x = float(r.right - r.left) * float(fractions.x()) + float(r.left);
    const float y = float(r.bottom - r.top) * float(fractions.y()) + float(r.top);
    return QPointF(double(x), double(y));
}

void ZTranslateTabletEvent::SetCursorPos(ZTranslateContext& c, const QPointF& fractions)
{
    const QPointF at = PtFromTabletToPrimaryScreen(c, fractions);
    c.pen.cursorX = at.x();
    c.pen.cursorY = at.y();
}

bool ZTranslateTabletEvent::IsNeedSetCursorPos(const QString& app)
{
    // Entries must be in lower case and without blanks, as the names compared with them are.
    static const QStringList kBrowsers = {QStringLiteral("chrome.exe"), QStringLiteral("iexplore.exe"),
                                          QStringLiteral("msedge.exe"), QStringLiteral("drawboardpdf")};
    // The file name, or the name without its extension.
    const QString path = QString(app.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = QFileInfo(path).fileName().toLower().remove(QLatin1Char(' '));
    const QString base = AppBaseName(path).remove(QLatin1Char(' '));
    return kBrowsers.contains(name) || kBrowsers.contains(base);
}

void ZTranslateTabletEvent::SendTabletProximity(bool enter, bool pen)
{
    ITabletEvent::SendTabletProximity(enter, pen);
}

void ZTranslateTabletEvent::OutPut_MouseEvent(ZTranslateContext& c, const sPtFromTablet& s, const QPointF& fractions)
{
    const QPointF at = PtFromTabletToPrimaryScreen(c, fractions);
    sPenTrackState& st = c.pen;
    if (st.mousePosted && st.mouseAtX == at.x() && st.mouseAtY == at.y())
        return;
    st.mousePosted = true;
    st.mouseAtX = at.x();
    st.mouseAtY = at.y();
    const int maxP = c.info.nMaxP;
    // A fraction of full pressure: 4096 of 8192 gives 0.5. An unknown maximum gives 0 rather than
    // a division by zero.
    const double pressure = maxP > 0 ? double(s.pressure) / double(maxP) : 0.0;
    ITabletEvent::PostMouseEvent(at, pressure, 0, PenEventType(s.pressure, st.lastPressure), 0);
}

bool ZTranslateTabletEvent::IsDisableWinInk(const QString& app)
{
    QMutexLocker lock(&g_winInkLock);
    if (!g_winInkRead) {
        // Set before the file is read, so a missing or switched-off list is not tried again until
        // Reset; the set stays empty and the answer is false for every application.
        g_winInkRead = true;
        Json::Value cfg;
        if (ZGlobal::JsonObjectFromFile(ZGlobal::GetResPath() + "/DisableWinInk.cfg", cfg, 1)
            && ZJson::Bool(cfg, "Using")) {
            const Json::Value& apps = ZJson::Member(cfg, "Apps");
            if (apps.isArray()) {
                for (const Json::Value& name : apps) {
                    const QString text = name.isString() ? ZJson::ToQString(name).trimmed().toLower() : QString();
                    if (!text.isEmpty())
                        g_winInkApps.insert(text);
                }
            }
        }
    }
    QString path = app.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g_winInkApps.contains(QFileInfo(path).fileName().toLower()) || g_winInkApps.contains(AppBaseName(path));
}

QPointF ZTranslateTabletEvent::GetMapPoint(ZTranslateContext& c, sPtFromTablet& s)
{
    const sTabletBaiseInfo& info = c.info;
    const int maxX = info.nMaxX;
    const int maxY = info.nMaxY;
    const sDocSettings& doc = c.Doc();
    int minX = int(doc.workLeft * float(maxX));
    int minY = int(doc.workTop * float(maxY));
    const int hiX = int(doc.workRight * float(maxX));
    const int hiY = int(doc.workBottom * float(maxY));

    // The active area starts below the key strip unless workTop already lies lower: stripBottom
    // 100 of layoutHeight 1000 with maxY 20000 gives 2000.
    if (doc.bStripBand)
        minY = qMax<int64_t>(minY, doc.stripBottom * maxY / doc.layoutHeight);

    const sTabletSettings& cfg = c.Cfg();
    sPenTrackState& st = c.pen;
    int32_t px = s.x;
    int32_t py = s.y;
    if (cfg.bMouseModle || cfg.bGameModle) {
        // Relative movement: the pointer moves on from its last place by the pen's step times the
        // speed, so a step of 10 at speed 1.5 adds 15.
        const int dx = s.x - st.originX;
        const int dy = s.y - st.originY;
        st.originX = s.x;
        st.originY = s.y;
        px = int32_t(cfg.fMouseSpeed * float(dx)) + st.mouseX;
        py = int32_t(cfg.fMouseSpeed * float(dy)) + st.mouseY;
    }
    // The inner qMax keeps the upper bound from falling below the lower one, which qBound
    // requires, when the work area is empty or reversed.
    px = qBound(minX, px, qMax(minX, hiX));
    py = qBound(minY, py, qMax(minY, hiY));
    // The bounded place is kept, so pushing past an edge builds up no distance that would have to
    // be undone on the way back.
    st.mouseX = px;
    st.mouseY = py;

    const float fx = hiX > minX ? float(px - minX) / float(hiX - minX) : 0.0f;
    const float fy = hiY > minY ? float(py - minY) / float(hiY - minY) : 0.0f;
    // Copies, because the turns below overwrite one tilt before the other is read.
    const int8_t tx = s.tiltX;
    const int8_t ty = s.tiltY;
    // At 90 degrees fractions (0.2, 0.3) become (0.7, 0.2) and tilt (10, 20) becomes (20, -10).
    // Angles not listed leave both unchanged.
    switch (doc.rotateAngle) {
    case 90:
        s.tiltX = ty;
        s.tiltY = int8_t(-tx);
        return QPointF(1.0f - fy, fx);
    case 180:
        s.tiltX = int8_t(-tx);
        s.tiltY = int8_t(-ty);
        return QPointF(1.0f - fx, 1.0f - fy);
    case 270:
        s.tiltX = int8_t(-ty);
        s.tiltY = tx;
        return QPointF(fy, 1.0f - fx);
    default:
        return QPointF(fx, fy);
    }
}

// True means the sample was used up for scrolling; false lets OnMove carry on with it as a pen
// sample.
bool ZTranslateTabletEvent::OnMove_Scroll(ZTranslateContext& c, sPtFromTablet& s)
{
    const sPenTrackState& st = c.pen;
    const int last = st.last.pressure;
    if (s.pressure > 0) {
        const bool space = IsNeedSendSpaceKey();
        // The first touch goes on as a pointer press in either case. In a painting program Space
        // goes down before it, and the drag that follows pans the canvas.
        if (last <= 0) {
            if (space) {
                ZSysMac::TrustCheck();
                ITabletEvent::keyboardDown(0, kSpace);
                QMutexLocker lock(&g_penLock);
                g_spaceHeld = true;
            }
            return false;
        }
        if (space)
            return false;
        const sTabletBaiseInfo& info = c.info;
        const ZQX::RECT from(0, 0, info.nMaxX, info.nMaxY);
        const ZQX::RECT to(0, 0, 1000, 1000);
        // Both points are brought onto a 1000 by 1000 grid with y growing upwards; a move that
        // stays on the same grid point turns no wheel.
        const ZQX::POINT a = ZGlobal::PtInRectA_MapToRectB(ZQX::POINT(s.x, info.nMaxY - s.y), from, to);
        const ZQX::POINT b =
            ZGlobal::PtInRectA_MapToRectB(ZQX::POINT(st.last.x, info.nMaxY - st.last.y), from, to);
        if (a.x != b.x || a.y != b.y) {
            const int dx = a.x - b.x;
            const int dy = a.y - b.y;
            const quint8 d = quint8(10 * c.modes.scrollSpeed);
            // The longer axis wins and a tie counts as vertical: dx 3, dy -5 turns the vertical
            // wheel forward. The distance sets only the direction; each step has the size d.
            if (std::abs(dy) < std::abs(dx)) {
                if (dx > 0)
                    ITabletEvent::MouseEvent_WheelForward(d, false, 0);
                else
                    ITabletEvent::MouseEvent_WheelBackward(d, false, 0);
            } else if (dy < 1) {
                ITabletEvent::MouseEvent_WheelForward(d, true, 0);
            } else {
                ITabletEvent::MouseEvent_WheelBackward(d, true, 0);
            }
        }
        return true;
    }
    // Space is released at the end of the stroke, and the lift itself still goes on as a pointer
    // event.
    if (last > 0)
        ReleaseSpaceIfHeld();
    return false;
}

bool ZTranslateTabletEvent::IsNeedSendSpaceKey()
{
    static const QStringList painters = [] {
        QStringList list;
        for (const char* n : {"Photoshop", "Krita", "Corel Painter", "Affinity", "Paintbrush", "SketchBook",
                              "Affinity Photo", "Affinity Designer", "SAI", "MediBang", "Paintstorm",
                              "FireAlpaca", "Rebelle"})
            list << QString::fromLatin1(n).toLower().remove(' ');
        return list;
    }();
    const QString key = AppBaseName(ZSys::GetAppPathOfForegroundWindow()).remove(' ');
    for (const QString& p : painters) {
        // A part of the name is enough, so "photoshop" also matches a longer name around it. Short
        // entries such as "sai" match just as freely.
        if (key.contains(p))
            return true;
    }
    return false;
}

bool ZTranslateTabletEvent::OnSKey(ZTranslateContext& c, sPtFromTablet& s)
{
    const sDocSettings& doc = c.Doc();
    if (!doc.bLayout)
        return false;
    const int key = ZDevLayout::SKeyHitTest(doc.layout, s.x, s.y, c.info.nMaxX, c.info.nMaxY);
    if (key < 0)
        return false;
    sPenTrackState& st = c.pen;
    // Must be read before LiftPen clears lastPressure; otherwise a pen drawn into the strip while
    // pressing would trigger the key.
    const bool press = st.lastPressure == 0 && s.pressure > 0;
    // A pen drawn into the band lifts there: the strip takes no drawing.
    LiftPen(c);
    if (press)
        OnSKeyDown(c, key);
    // Keeps a held pen from repeating the key: pressures 0, 300, 400 on the strip trigger it once,
    // at 300.
    st.lastPressure = s.pressure;
    return true;
}

void ZTranslateTabletEvent::OnSKeyDown(ZTranslateContext& c, int key)
{
    const sEKInfo* found = c.App().SKey(key);
    // A key without a stored function is passed on as a default sEKInfo.
    DoKeyEvent(c, found ? *found : sEKInfo(), KeyOpt_Click, Slot_HKey);
}

void ZTranslateTabletEvent::OnPenLeavesTablet(ZTranslateContext& c)
{
    // A pen that leaves while pressing (its lift report lost) lifts first.
    LiftPen(c);
    // The next sample that reaches OutPut_TabletEvent takes this flag and announces the pen again.
    c.modes.penLeft = true;
    ITabletEvent::SendTabletProximity(false, true);
}

void ZTranslateTabletEvent::ReleasePen(ZTranslateContext& c)
{
    sPenTrackState& st = c.pen;
    // Space pressed for panning when this pen went down.
    if (st.last.pressure > 0)
        ReleaseSpaceIfHeld();
    LiftPen(c);
    // With the pressures cleared, contact ended and penLeft set, a second call posts nothing more.
    st.lastRawPressure = 0;
    st.last.pressure = 0;
    // A leave already reported is not sent again; otherwise it names the pointer type last posted.
    if (!c.modes.penLeft.exchange(true))
        ITabletEvent::SendTabletProximity(false, st.postedPen);
}

} // namespace Drv
