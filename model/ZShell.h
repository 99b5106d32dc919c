// The small edits the device pages make to the current device: read the
// record through the facade, change one field, store it back (the facade
// saves and announces). Records passed by reference come back holding
// what was stored. GUI thread.
#pragma once

#include "common/base/ZQXTypes.h"
#include "model/DevInterface.h"
#include "settings/records/sUIAreaConfig.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUIPenConfig.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "settings/records/sUITabletConfig.h"

#include <QString>
#include <json/json.h>

class QScreen;

class ZShell {
public:
    // ---- tablet options ----
    static void EnableHKey(bool on, sUITabletConfig& config);
    static void UsingSoftShortcutKey(bool on, sUITabletConfig& config);
    static void UsingComplexKey(bool on, sUITabletConfig& config);
    static void UsingMultimedia(bool on, sUITabletConfig& config);   // mails 25 / 24
    static void UsingHKeyTouch(bool on, sUITabletConfig& config);
    static void UsingTouchMonitor(bool on, sUITabletConfig& config); // mails 28 / 29
    static void EnableHoverSwitch(bool on, sUITabletConfig& config);
    static void EnablePressKeyView(bool on, sUITabletConfig& config);

    // ---- pen options ----
    static void EnableDipAngle(bool on, sUIPenConfig& config);
    static void EnablePressure(bool on, sUIPenConfig& config);
    static void UsingWindowsInk(bool on, sUIPenConfig& config);
    static void UsingMouseModel(bool on, sUIPenConfig& config);
    static void UsingGameModel(bool on, sUIPenConfig& config);
    static void EnablePenKey0(bool on, sUIPenConfig& config);
    static void SetMouseSpeed(float speed, sUIPenConfig& config);
    static void SetMaxPressSensitivity(int value, sUIPenConfig& config);
    // The curve's three control points drawn in a w x h area, in pressure
    // units; a drawing without width or height is ignored.
    static void SetPressureControlPoint(int w, int h, int x0, int y0, int x1, int y1, int x2, int y2);

    // ---- key and dial functions ----
    static bool GetHSKeyInfo(QString name, sUIShortkeyInfo& info);
    static void SetHSKeyInfo(QString name, sUIShortkeyInfo& info);
    // The same into what an editor was opened for.
    static void SetHSKeyInfo(const DevInterface::sEditTarget& target, QString name, sUIShortkeyInfo& info);
    static bool GetMKeyInfo(int index, sUIMKeyInfo& info);
    static bool GetMKeyInfo(QString appPath, int index, sUIMKeyInfo& info);
    static void SetMKeyInfo(int index, sUIMKeyInfo& info);
    static bool GetMKeyInfo(const DevInterface::sEditTarget& target, int index, sUIMKeyInfo& info);
    static void SetMKeyInfo(const DevInterface::sEditTarget& target, int index, sUIMKeyInfo& info);
    static bool GetPKeyInfo(QString name, sUIShortkeyInfo& info);
    static void SetPKeyInfo(QString name, sUIShortkeyInfo& info);

    // ---- device values: stored quietly, mailed to the driver ----
    static void SetDormantTime(int value);
    static void SetBrightness(int value);

    // ---- mapped area ----
    static void RotateTablet(int angle, sUIAreaConfig& area);
    static void SetAllTabletArea(sUIAreaConfig& area);
    static void SetCustomArea(sUIAreaConfig& area);
    static void SetScreenRatio(sUIAreaConfig& area);
    static void SelecteScreen(int index, sUIAreaConfig& area);
    // The largest centred band of the tablet in the proportions of the
    // mapped screen part; stores nothing. Unchanged when the device or the
    // screen part has no size.
    static void AdjustTabMapAreaToScreenRatio(sUIAreaConfig& area);

    // ---- screens ----
    static ZQX::RECT GetScreenCalibrateRect();
    static QScreen* GetCurScreen();

    static void SendMsgToDriver(int cmd, const Json::Value& param, QString id);

private:
    static void TabletOption(sUITabletConfig::emTabFuncOpt option, bool on, sUITabletConfig& config);
    static void PenOption(sUIPenConfig::emPenFuncOpt option, bool on, sUIPenConfig& config);
    static void DialCheck();
};
