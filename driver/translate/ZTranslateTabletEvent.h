// Translation of tablet input into system events: pen samples into pointer
// and proximity events (ZTranslatePen.cpp), key functions into keyboard,
// mouse, tool, window, media, program and notification actions
// (ZTranslateKeys.cpp), dial steps and strip positions into the functions
// of their groups (ZTranslateDial.cpp). Everything runs on the read thread
// of the tablet concerned, except DoEKeyCfg (mailbox thread); the
// process-wide state is guarded.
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
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcDrvTranslate)

struct sMuxFuncClass_Default;
struct sMuxFuncClass_Multimedia;

namespace Drv {

class ZTabletObj;
struct sUIMKeyInfo;
struct sMuxFuncClass_Mouse;
struct sPtFromWheel;

// Mouse buttons held by mouse functions: 1 left, 2 middle, 4 right.
extern std::atomic<uint8_t> g_MouseKeyStatu;

// Keyboard functions of several keys merged into one (modifiers joined, key
// codes in order without repeats); other kinds do not take part.
sEKInfo MergeEKInfo(ZEKConfig::emKeyType type, const QString& dev, const QString& app,
                    const std::vector<int>& keys);

class ZTranslateTabletEvent {
public:
    ZTranslateTabletEvent() = delete;

    // Pen.
    static void OnMove(ZTabletObj& t, sPtFromTablet& s);
    static QPointF GetMapPoint(ZTabletObj& t, sPtFromTablet& s);
    static void OutPut_TabletEvent(ZTabletObj& t, sPtFromTablet& s, const QString& app);
    static bool OnMove_Scroll(ZTabletObj& t, sPtFromTablet& s);
    static bool IsNeedSendSpaceKey();
    static bool OnSKey(ZTabletObj& t, sPtFromTablet& s);
    static void OnSKeyDown(ZTabletObj& t, int key);
    static void OnPenLeavesTablet(ZTabletObj& t);
    // The tablet goes: a pen in contact lifts and a pen in proximity leaves.
    static void ReleasePen(ZTabletObj& t);

    // Keys.
    // Performs a key function; a press or release goes through the slot of
    // held functions (a press into an occupied slot releases what it held),
    // a click leaves the slot alone.
    static void DoKeyEvent(ZTabletObj& t, const sEKInfo& info, emKeyOpt opt, emKeySlot slot);
    static void DoKeyEvent(ZTabletObj& t, const sEKInfo& info, emKeyOpt opt, bool penKey);
    static void DoEKeyCfg(ZTabletObj& t, const sEKInfo& info);
    static void OnHKeyDown(ZTabletObj& t, int key, emKeyOpt opt);
    static void OnHKeyDown(ZTabletObj& t, const std::vector<int>& keys, emKeyOpt opt);
    static void OnPenKeyDown(ZTabletObj& t, int pen, int key, emKeyOpt opt);
    static bool GetPenKeyInfo(ZTabletObj& t, int pen, int key, sEKInfo& info);
    static void OnCombKeyDown(ZTabletObj& t, uint64_t mask, emKeyOpt opt);
    static void OnTouchHKey(ZTabletObj& t, uint32_t mask);
    static void OnTouchHKeyUp(ZTabletObj& t);
    static void OnTouch(ZTabletObj&, uint16_t) {}
    static void OnWheelData(ZTabletObj&, const sPtFromWheel&) {}

    // Dials and strips (ZTranslateDial.cpp).
    static void OnRotate(ZTabletObj& t, int dial, int raw);
    static void OnSliding(ZTabletObj& t, int value);
    static void DoMKeyEvent(ZTabletObj& t, sUIMKeyInfo& info, bool d);
    static void DoMuxFunc_Default(const ::sMuxFuncClass_Default& f, bool d);
    static void DoMuxFunc_Mouse(const sMuxFuncClass_Mouse& f, bool d);
    static void DoMuxFunc_Multimedia(const ::sMuxFuncClass_Multimedia& f, bool d);
    static void DoAppQuickFunc(const QString& app, const QString& func, bool d);
    static void DoQuickFunc_Photoshop(const QString& func, bool d);
    static void DoQuickFunc_Lightroom(const QString& func, bool d);
    static void DoQuickFunc_Premiere(const QString& func, bool d);
    static void DoQuickFunc_ClipStudioPaint(const QString& func, bool d);
    static void DoQuickFunc_TVPaintAnimation(const QString& func, bool d);

    static void DoKeyCode(uint16_t mask, std::vector<uint8_t> keys, emKeyOpt opt);
    static void DoMouseKeyCode(uint16_t mask, int func, emKeyOpt opt);
    static void DoToolFunc(ZTabletObj& t, const sEKInfo& info, emKeyOpt opt);
    static void DoSHOWFunc(ZTabletObj& t, const sEKInfo& info);
    static void DoSWITCH_MEK_FUNC(ZTabletObj& t, const sEKInfo& info);
    static void DoVKeyBoard(ZTabletObj& t, const sEKInfo& info);
    static void DoKeyGroup(ZTabletObj& t, const sEKInfo& info);
    static void DoKeyGroupIndexUpOrDown(ZTabletObj& t, bool up);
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
