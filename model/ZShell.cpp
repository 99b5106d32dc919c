/*
 * Edits tablet, pen and area records in one cycle: the Edit helpers fetch the stored record, let a
 * lambda change it and hand it back to DevInterface. Because of the fetch, a caller's own edits in
 * the record it passes do not count, while fields stored by others are kept. Some settings are
 * then also sent on as a driver option or value. AdjustTabMapAreaToScreenRatio does the geometry
 * that the rotation and screen-ratio edits store.
 */
#include "model/ZShell.h"

#include "common/sys/ZDisplay.h"
#include "model/DevInterface.h"
#include "settings/store/IEKeySetting.h"

#include <QList>
#include <QScreen>
#include <cmath>

namespace {

// Reads the record of the current device, changes it and stores it back.
template <typename Change>
void EditTablet(sUITabletConfig& config, bool announce, Change change)
{
    DevInterface::GetTabletConfig(config);
    change(config);
    DevInterface::UsingConfig(config, announce);
}

// The same for the record of what an editor was opened for.
template <typename Change>
void EditTarget(const DevInterface::sEditTarget& target, Change change)
{
    sUITabletConfig config;
    // Without a record for the target nothing is changed or stored, and the caller is not told.
    if (!DevInterface::GetTabletConfig(target, config))
        return;
    change(config);
    DevInterface::UsingConfig(target, config);
}

template <typename Change>
void EditPen(sUIPenConfig& config, Change change)
{
    DevInterface::GetPenConfig(config);
    change(config);
    DevInterface::ModifyPenCfg(config);
}

template <typename Change>
void EditArea(sUIAreaConfig& area, Change change)
{
    DevInterface::GetAreaConfig(area);
    change(area);
    DevInterface::UsingConfig(area);
}

} // namespace

// ---- tablet options ----

void ZShell::TabletOption(sUITabletConfig::emTabFuncOpt option, bool on, sUITabletConfig& config)
{
    EditTablet(config, true, [&](sUITabletConfig& c) { c.Enable(option, on); });
}

// A first dial-like control that is a wheel (or none) takes the wheel off.
void ZShell::DialCheck()
{
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    // These presets stand when there is no control 0, so the type stays Type_Dial and the wheel is
    // switched off, just as for a real one. Another type leaves the wheel option alone; nothing
    // here switches it on.
    sUIMKeyInfo dial;
    dial.Number = 0;
    dial.CurGroupIndex = 0;
    dial.MKeyType = sUIMKeyInfo::Type_Dial;
    dial.Reverse = false;
    dial.Sensibility = 1;
    config.GetMKeyInfo(0, dial);
    if (dial.MKeyType == sUIMKeyInfo::Type_Dial)
        DevInterface::EnableOption(DevInterface::Opt_Wheel, false);
}

void ZShell::EnableHKey(bool on, sUITabletConfig& config)
{
    TabletOption(sUITabletConfig::TabOpt_HKey, on, config);
    // Runs after the option is stored, because DialCheck reads the record afresh from
    // DevInterface.
    DialCheck();
}

void ZShell::UsingSoftShortcutKey(bool on, sUITabletConfig& config)
{
    TabletOption(sUITabletConfig::TabOpt_SKey, on, config);
}

void ZShell::UsingComplexKey(bool on, sUITabletConfig& config)
{
    TabletOption(sUITabletConfig::TabOpt_MKey, on, config);
    DialCheck();
}

void ZShell::UsingMultimedia(bool on, sUITabletConfig& config)
{
    TabletOption(sUITabletConfig::TabOpt_Multimedia, on, config);
    // The record is stored first, then the choice is passed on as an option of its own, as in
    // UsingTouchMonitor.
    DevInterface::EnableOption(DevInterface::Opt_Multimedia, on);
}

void ZShell::UsingHKeyTouch(bool on, sUITabletConfig& config)
{
    TabletOption(sUITabletConfig::TabOpt_TouchHKey, on, config);
}

void ZShell::UsingTouchMonitor(bool on, sUITabletConfig& config)
{
    TabletOption(sUITabletConfig::TabOpt_TouchScreen, on, config);
    DevInterface::EnableOption(DevInterface::Opt_Touch, on);
}

void ZShell::EnableHoverSwitch(bool on, sUITabletConfig& config)
{
    TabletOption(sUITabletConfig::TabOpt_HoverSwitch, on, config);
}

void ZShell::EnablePressKeyView(bool on, sUITabletConfig& config)
{
    TabletOption(sUITabletConfig::TabOpt_KeyView, on, config);
}

// ---- pen options ----

void ZShell::PenOption(sUIPenConfig::emPenFuncOpt option, bool on, sUIPenConfig& config)
{
    EditPen(config, [&](sUIPenConfig& c) { c.Enable(option, on); });
}

void ZShell::EnableDipAngle(bool on, sUIPenConfig& c) { PenOption(sUIPenConfig::PenOpt_Tilt, on, c); }
void ZShell::EnablePressure(bool on, sUIPenConfig& c) { PenOption(sUIPenConfig::PenOpt_Pressure, on, c); }
void ZShell::UsingWindowsInk(bool on, sUIPenConfig& c) { PenOption(sUIPenConfig::PenOpt_WinInk, on, c); }
void ZShell::UsingMouseModel(bool on, sUIPenConfig& c) { PenOption(sUIPenConfig::PenOpt_MouseMode, on, c); }
void ZShell::UsingGameModel(bool on, sUIPenConfig& c) { PenOption(sUIPenConfig::PenOpt_GameMode, on, c); }
void ZShell::EnablePenKey0(bool on, sUIPenConfig& c) { PenOption(sUIPenConfig::PenOpt_TipKey, on, c); }

void ZShell::SetMouseSpeed(float speed, sUIPenConfig& config)
{
    EditPen(config, [&](sUIPenConfig& c) { c.MouseSpeed = speed; });
}

void ZShell::SetMaxPressSensitivity(int value, sUIPenConfig& config)
{
    EditPen(config, [&](sUIPenConfig& c) { c.MaxPressSensitivity = value; });
}

void ZShell::SetPressureControlPoint(int w, int h, int x0, int y0, int x1, int y1, int x2, int y2)
{
    if (w == 0 || h == 0)
        return;
    const float m = float(DevInterface::GetCurTabletInfo().maxP);
    // Each axis is scaled on its own from drawing to pressure units. With maxP 8192 and w 200, x0
    // = 50 becomes 50 * 40.96 = 2048. Fractions are cut off, and points outside the drawing are
    // not clamped.
    const float sx = m / float(w);
    const float sy = m / float(h);
    sUIPenConfig config;
    EditPen(config, [&](sUIPenConfig& c) {
        c.Ctr0X = int32_t(float(x0) * sx);
        c.Ctr0Y = int32_t(float(y0) * sy);
        c.Ctr1X = int32_t(float(x1) * sx);
        c.Ctr1Y = int32_t(float(y1) * sy);
        c.Ctr2X = int32_t(float(x2) * sx);
        c.Ctr2Y = int32_t(float(y2) * sy);
    });
}

// ---- key and dial functions ----

bool ZShell::GetHSKeyInfo(QString name, sUIShortkeyInfo& info)
{
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    return config.GetShortkeyInfo(name, info);
}

void ZShell::SetHSKeyInfo(QString name, sUIShortkeyInfo& info)
{
    sUITabletConfig config;
    EditTablet(config, true, [&](sUITabletConfig& c) { c.SetShortkeyInfo(name, info); });
}

void ZShell::SetHSKeyInfo(const DevInterface::sEditTarget& target, QString name, sUIShortkeyInfo& info)
{
    EditTarget(target, [&](sUITabletConfig& c) { c.SetShortkeyInfo(name, info); });
}

bool ZShell::GetMKeyInfo(const DevInterface::sEditTarget& target, int index, sUIMKeyInfo& info)
{
    sUITabletConfig config;
    // The && stops at a target without a record, so `info` is then left untouched.
    return DevInterface::GetTabletConfig(target, config) && config.GetMKeyInfo(sUIMKeyInfo::MKeyName(index), info);
}

void ZShell::SetMKeyInfo(const DevInterface::sEditTarget& target, int index, sUIMKeyInfo& info)
{
    EditTarget(target, [&](sUITabletConfig& c) { c.SetMKeyInfo(sUIMKeyInfo::MKeyName(index), info); });
}

bool ZShell::GetMKeyInfo(int index, sUIMKeyInfo& info)
{
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    return config.GetMKeyInfo(sUIMKeyInfo::MKeyName(index), info);
}

bool ZShell::GetMKeyInfo(QString appPath, int index, sUIMKeyInfo& info)
{
    sUITabletConfig config;
    // The application's record is fetched by a name looked up from the device type and the path,
    // not by the path itself.
    const QString name = IEKeySetting::GetAppCfgName(DevInterface::GetCurTabletInfo().sDevType, appPath);
    DevInterface::GetTabletConfig(config, name);
    return config.GetMKeyInfo(sUIMKeyInfo::MKeyName(index), info);
}

void ZShell::SetMKeyInfo(int index, sUIMKeyInfo& info)
{
    sUITabletConfig config;
    EditTablet(config, true, [&](sUITabletConfig& c) { c.SetMKeyInfo(sUIMKeyInfo::MKeyName(index), info); });
}

bool ZShell::GetPKeyInfo(QString name, sUIShortkeyInfo& info)
{
    sUIPenConfig config;
    DevInterface::GetPenConfig(config);
    return config.GetShortkeyInfo(name, info);
}

void ZShell::SetPKeyInfo(QString name, sUIShortkeyInfo& info)
{
    sUIPenConfig config;
    EditPen(config, [&](sUIPenConfig& c) { c.SetShortkeyInfo(name, info); });
}

// ---- device values ----

void ZShell::SetDormantTime(int value)
{
    sUITabletConfig config;
    // The record is stored unannounced; the driver gets the value from the direct call after it.
    // SetBrightness does the same.
    EditTablet(config, false, [&](sUITabletConfig& c) { c.SetDormantTime(value); });
    DevInterface::SetDormantTime(value);
}

void ZShell::SetBrightness(int value)
{
    sUITabletConfig config;
    EditTablet(config, false, [&](sUITabletConfig& c) { c.SetBrightness(value); });
    DevInterface::SetBrightness(value);
}

// ---- mapped area ----

void ZShell::RotateTablet(int angle, sUIAreaConfig& area)
{
    EditArea(area, [&](sUIAreaConfig& a) {
        // Set before the adjustment, which reads RotateAngle to decide whether the tablet's sides
        // swap. In the other area models the edges stay as they were.
        a.RotateAngle = angle;
        if (a.AreaModel == sUIAreaConfig::Area_ScreenRatio)
            AdjustTabMapAreaToScreenRatio(a);
    });
}

void ZShell::SetAllTabletArea(sUIAreaConfig& area)
{
    EditArea(area, [](sUIAreaConfig& a) {
        // The edges are fractions of the tablet, so 0 to 1 on both axes is all of it.
        a.Left = 0;
        a.Right = 1;
        a.Top = 0;
        a.Bottom = 1;
        a.AreaModel = sUIAreaConfig::Area_Whole;
    });
}

void ZShell::SetCustomArea(sUIAreaConfig& area)
{
    // Keeps the stored edges, so the area in use becomes the starting point of the custom one.
    EditArea(area, [](sUIAreaConfig& a) { a.AreaModel = sUIAreaConfig::Area_Custom; });
}

void ZShell::SetScreenRatio(sUIAreaConfig& area)
{
    EditArea(area, [](sUIAreaConfig& a) {
        // The band follows the screen part and angle of the stored record, not those the caller
        // passed in.
        AdjustTabMapAreaToScreenRatio(a);
        a.AreaModel = sUIAreaConfig::Area_ScreenRatio;
    });
}

void ZShell::SelecteScreen(int index, sUIAreaConfig& area)
{
    EditArea(area, [&](sUIAreaConfig& a) {
        a.ScreenNum = index;
        a.ScreenMapAreaLeft = 0;
        a.ScreenMapAreaRight = 1;
        a.ScreenMapAreaTop = 0;
        a.ScreenMapAreaBottom = 1;
    });
}

void ZShell::AdjustTabMapAreaToScreenRatio(sUIAreaConfig& area)
{
    ZQX::RECT screen;
    DSPDEV dev;
    // -1 stands for all screens together; an index without a display, or another negative one,
    // falls back to the primary screen.
    if (area.ScreenNum == -1) {
        screen = ZDisplay::GetAllScreenExternalRect();
    } else if (area.ScreenNum >= 0 && ZDisplay::GetDspDev(area.ScreenNum, dev)) {
        screen = ZQX::RECT(dev.x, dev.y, dev.x + dev.width, dev.y + dev.height);
    } else {
        screen = ZDisplay::GetPrimaryScreen().size;
    }
    const float pw = float(screen.right - screen.left);
    float ph = float(screen.bottom - screen.top);
    // Keeps the division for s away from zero: a screen without height counts as 1000 high, and
    // below a part with no or negative height counts as the full height.
    if (ph == 0)
        ph = 1000;
    const float fw = area.ScreenMapAreaRight - area.ScreenMapAreaLeft;
    float fh = area.ScreenMapAreaBottom - area.ScreenMapAreaTop;
    if (fh < 0.00001f)
        fh = 1;
    // Width to height of the mapped part: the full width and half the height of a 1920 x 1080
    // screen give 1920 / 540 = 3.56.
    const float s = (fw * pw) / (ph * fh);

    const sTabletInfo info = DevInterface::GetCurTabletInfo();
    const bool quarter = area.RotateAngle == 90 || area.RotateAngle == 270;
    // Without a device size or a screen part there is no proportion to keep.
    if (info.maxX <= 0 || info.maxY <= 0 || !(s > 0) || !std::isfinite(s))
        return;
    // A quarter turn swaps the tablet's sides as the user sees them, so its proportion is inverted
    // before it is compared with s.
    const float t = quarter ? float(unsigned(info.maxY)) / float(unsigned(info.maxX))
                            : float(unsigned(info.maxX)) / float(unsigned(info.maxY));
    const bool cutAcross = s > t;   // the band spans the tablet's width
    // k is the share of the cut side that stays, at most 1, and lo and hi centre it. A full 1920 x
    // 1080 screen (s = 1.78) on a 50800 x 31750 tablet (t = 1.6) gives k = 0.9, so the band runs
    // from 0.05 to 0.95.
    const float k = cutAcross ? t / s : s / t;
    const float lo = (1 - k) / 2, hi = (1 + k) / 2;
    // The edges belong to the unturned tablet, so a quarter turn moves the cut to the other pair.
    // In the example above Top and Bottom are cut; at 90 degrees t is 0.625 and k about 0.35, and
    // Left and Right become 0.32 and 0.68.
    if (cutAcross != quarter) {
        area.Left = 0;
        area.Right = 1;
        area.Top = lo;
        area.Bottom = hi;
    } else {
        area.Left = lo;
        area.Right = hi;
        area.Top = 0;
        area.Bottom = 1;
    }
}

// ---- screens ----

ZQX::RECT ZShell::GetScreenCalibrateRect()
{
    sUIAreaConfig area;
    DevInterface::GetAreaConfig(area);
    // Index 0 serves for the first display, for -1 (all screens) and for an index past the last
    // display, such as after one was unplugged.
    const int index = area.ScreenNum > 0 && area.ScreenNum < ZDisplay::GetCount() ? area.ScreenNum : 0;
    DSPDEV dev;
    ZDisplay::GetDspDev(index, dev);
    return ZQX::RECT(dev.x, dev.y, dev.x + dev.width, dev.y + dev.height);
}

QScreen* ZShell::GetCurScreen()
{
    sUIAreaConfig area;
    DevInterface::GetAreaConfig(area);
    const QList<QScreen*> screens = ZDisplay::QScreens();
    // front() on an empty list is undefined, so callers get null when no screen is listed and must
    // check for it.
    if (screens.isEmpty())
        return nullptr;
    return area.ScreenNum > 0 && area.ScreenNum < screens.size() ? screens[area.ScreenNum] : screens.front();
}

void ZShell::SendMsgToDriver(int cmd, const Json::Value& param, QString id)
{
    DevInterface::SendMsgToDriverWithDevUUID(id, cmd, param);
}
