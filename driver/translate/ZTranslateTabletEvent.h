// Translation of tablet input into system events: pen samples into pointer
// and proximity events (ZTranslatePen.cpp), key functions into keyboard,
// mouse, tool, window, media, program and notification actions
// (ZTranslateKeys.cpp), dial steps and strip positions into the functions
// of their groups (ZTranslateDial.cpp). Everything runs on the read thread
// of the tablet concerned, except DoEKeyCfg (mail thread, with a context
// of its own); the process-wide state is guarded. The translators receive
// the tablet's context: its settings snapshots, the state kept between
// reports and its mails.
#pragma once

#include "driver/cfg/ZEKConfig.h"
#include "driver/records/sEKInfo.h"
#include "driver/translate/sPtFromTablet.h"

#include <QLoggingCategory>
#include <QPointF>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcDrvTranslate)

struct sMuxFuncClass_Custom;
struct sMuxFuncClass_Default;
struct sMuxFuncClass_Multimedia;

namespace Drv {

class ZTranslateContext;
struct sAppSettings;
struct sUIMKeyInfo;
struct sMuxFuncClass_Mouse;
struct sPtFromWheel;

// Mouse buttons held by mouse functions: 1 left, 2 middle, 4 right.
extern std::atomic<uint8_t> g_MouseKeyStatu;

// Keyboard functions of several keys merged into one (modifiers joined, key
// codes in order without repeats); other kinds do not take part.
sEKInfo MergeEKInfo(const std::map<int, sEKInfo>& functions, const std::vector<int>& keys);

class ZTranslateTabletEvent {
public:
    ZTranslateTabletEvent() = delete;

    // Pen.
    static void OnMove(ZTranslateContext& c, sPtFromTablet& s);
    // The idle filter: false once the pen has hovered without moving for
    // more than a second; the sample becomes the last one either way.
    static bool IsValidPoint(ZTranslateContext& c, const sPtFromTablet& s);
    static QPointF GetMapPoint(ZTranslateContext& c, sPtFromTablet& s);
    static void OutPut_TabletEvent(ZTranslateContext& c, sPtFromTablet& s, const sAppSettings& app);
    // Where the fractions of the mapped screen area lie on the screen; posts nothing.
    static QPointF PtFromTabletToPrimaryScreen(ZTranslateContext& c, const QPointF& fractions);
    // Remembers where the fractions lie on the screen as the pointer's place;
    // posts nothing.
    static void SetCursorPos(ZTranslateContext& c, const QPointF& fractions);
    // Whether the application is one of the browsers and readers that want
    // the pointer placed: its file name (or the name without extension),
    // ignoring case and blanks, is "chrome.exe", "iexplore.exe",
    // "msedge.exe" or "drawboardpdf".
    static bool IsNeedSetCursorPos(const QString& app);
    static void SendTabletProximity(bool enter, bool pen);
    // A plain mouse event (left button, the pointer event's type) at the
    // fractions' screen point, unless it is where the last one went.
    static void OutPut_MouseEvent(ZTranslateContext& c, const sPtFromTablet& s, const QPointF& fractions);
    // Whether the application is listed in "DisableWinInk.cfg" of the
    // resource folder ({"Using": true, "Apps": [names]}, read once): its file
    // name, with or without extension, ignoring case.
    static bool IsDisableWinInk(const QString& app);
    static bool OnMove_Scroll(ZTranslateContext& c, sPtFromTablet& s);
    static bool IsNeedSendSpaceKey();
    static bool OnSKey(ZTranslateContext& c, sPtFromTablet& s);
    static void OnSKeyDown(ZTranslateContext& c, int key);
    static void OnPenLeavesTablet(ZTranslateContext& c);
    // The tablet goes: a pen in contact lifts and a pen in proximity leaves.
    static void ReleasePen(ZTranslateContext& c);

    // Keys.
    // Performs a key function; a press or release goes through the slot of
    // held functions (a press into an occupied slot releases what it held),
    // a click leaves the slot alone.
    static void DoKeyEvent(ZTranslateContext& c, const sEKInfo& info, emKeyOpt opt, emKeySlot slot);
    static void DoKeyEvent(ZTranslateContext& c, const sEKInfo& info, emKeyOpt opt, bool penKey);
    static void DoEKeyCfg(ZTranslateContext& c, const sEKInfo& info);
    static void OnHKeyDown(ZTranslateContext& c, int key, emKeyOpt opt);
    static void OnHKeyDown(ZTranslateContext& c, const std::vector<int>& keys, emKeyOpt opt);
    static void OnPenKeyDown(ZTranslateContext& c, int pen, int key, emKeyOpt opt);
    static bool GetPenKeyInfo(ZTranslateContext& c, int pen, int key, sEKInfo& info);
    static void OnCombKeyDown(ZTranslateContext& c, uint64_t mask, emKeyOpt opt);
    static void OnTouchHKey(ZTranslateContext& c, uint32_t mask);
    static void OnTouchHKeyUp(ZTranslateContext& c);
    static void OnTouch(ZTranslateContext&, uint16_t) {}
    static void OnWheelData(ZTranslateContext&, const sPtFromWheel&) {}

    // Dials and strips (ZTranslateDial.cpp).
    static void OnRotate(ZTranslateContext& c, int dial, int raw);
    static void OnSliding(ZTranslateContext& ctx, int value);
    static void DoMKeyEvent(ZTranslateContext& c, const sUIMKeyInfo& info, bool d);
    static void DoMuxFunc_Default(const ::sMuxFuncClass_Default& f, bool d);
    // The click of the left key for one direction, of the right for the other.
    static void DoMuxFunc_Custom(const ::sMuxFuncClass_Custom& f, bool d);
    static void DoMuxFunc_Mouse(const sMuxFuncClass_Mouse& f, bool d);
    static void DoMuxFunc_Multimedia(const ::sMuxFuncClass_Multimedia& f, bool d);
    // A media key by its number, as a key function's media kind.
    static void DoMultimedia(int multimedia) { DoMultimediaFunc(multimedia); }
    static void DoAppQuickFunc(const QString& app, const QString& func, bool d);
    static void DoQuickFunc_Photoshop(const QString& func, bool d);
    static void DoQuickFunc_Lightroom(const QString& func, bool d);
    static void DoQuickFunc_Premiere(const QString& func, bool d);
    static void DoQuickFunc_ClipStudioPaint(const QString& func, bool d);
    static void DoQuickFunc_TVPaintAnimation(const QString& func, bool d);

    static void DoKeyCode(uint16_t mask, std::vector<uint8_t> keys, emKeyOpt opt);
    static void DoKeyCode(uint16_t mask, uint8_t key, emKeyOpt opt);
    static void DoMouseKeyCode(uint16_t mask, int func, emKeyOpt opt);
    // The kinds of a function one at a time, as DoKeyEvent performs them:
    // the keyboard kind; the mouse kind while the pen is not pressing;
    // precise mode; panning on for a press and off for a release, whatever
    // the kind bits; a media key by its number (0 mute, 1 volume up, 2 down,
    // 3 previous, 4 play or pause, 5 next).
    static void DoKBTNFunc(const sEKInfo& info, emKeyOpt opt);
    static void DoMOUSEFunc(ZTranslateContext& c, const sEKInfo& info, emKeyOpt opt);
    static void DoPreciseMode(ZTranslateContext& c, const sEKInfo& info);
    static void DoScroll(ZTranslateContext& c, const sEKInfo& info, emKeyOpt opt);
    static void DoMultimediaFunc(int multimedia);
    static void DoToolFunc(ZTranslateContext& c, const sEKInfo& info, emKeyOpt opt);
    static void DoSHOWFunc(ZTranslateContext& c, const sEKInfo& info);
    static void DoSWITCH_MEK_FUNC(ZTranslateContext& c, const sEKInfo& info);
    static void DoVKeyBoard(ZTranslateContext& c, const sEKInfo& info);
    static void DoKeyGroup(ZTranslateContext& c, const sEKInfo& info);
    static void DoKeyGroupIndexUpOrDown(ZTranslateContext& c, bool up);
    static void DoOpenApp(const QString& path);
    static void DoPluginCmd(const QString& program, const QString& cmd);

    // Programs and plugins start through this (off the read thread); tests
    // replace it.
    using Launcher = std::function<bool(const QString& path, const QString& param)>;
    static void SetLauncher(Launcher launcher);

    // Back to the start state of the process-wide translation state (tests).
    static void Reset();
    static void ResetDials();
};

} // namespace Drv
