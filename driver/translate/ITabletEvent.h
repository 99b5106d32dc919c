// Posting of system input events: mouse, scroll, keyboard, tablet pointer
// and proximity events, the keyboard path with the Escape key through the
// HID system and the modifier notifications, and media keys.
//
// The process-wide state (last pointer position, double-click memory,
// modifier flags) is shared by every tablet's read thread and guarded by
// one lock.
#pragma once

#include "driver/dev/sTabletBaiseInfo.h"

#include <QPointF>
#include <QtGlobal>
#include <json/json.h>
#include <vector>

namespace Drv {

struct sPtFromWheel;

class ITabletEvent {
public:
    ITabletEvent() = delete;

    static constexpr quint32 kVendorId = 14438;
    static constexpr quint32 kDeviceId = 1095;
    static constexpr int kDoubleClickMs = 230;
    static constexpr double kDoubleClickDistance = 3.0;

    static QPointF GetCursorPos();
    // Control 1, Shift 2, Option 4, Command 8 → system modifier flags.
    static quint64 ModifyKeyToCGEventFlags(quint16 mask);
    // Key code of the first modifier in the order Control, Option, Shift, Command; 0 for none.
    static quint16 ModifierKeyCode(quint64 flags);

    static void PostMouseEvent(const QPointF& at, double pressure, int button, int type, quint16 mask);
    static void MouseEvent_LClick(quint16 mask);
    static void MouseEvent_RClick(quint16 mask);
    static void MouseEvent_MClick(quint16 mask);
    static void MouseEvent_LDBClick(quint16 mask);
    static void MouseEvent_Wheel(bool forward, quint8 distance, bool vertical, quint16 mask);
    static void MouseEvent_WheelForward(quint8 distance, bool vertical, quint16 mask);
    static void MouseEvent_WheelBackward(quint8 distance, bool vertical, quint16 mask);
    static void PostModifyKeyEvent(quint64 flags, bool press);
    static void keyboardDown(quint16 mask, quint8 key, quint32 unused = 0);
    static void keyboardUp(quint16 mask, quint8 key, quint32 unused = 0);
    static void keyboardClick(quint16 mask, quint8 key, quint32 unused = 0);
    // One key event with the flags (none when 0), marked as a repeat when it
    // presses the key pressed last; nothing for Escape (53) and code 255.
    static void PostKeyboardEvent(quint16 key, bool press, quint64 flags);
    // A key event of the application framework, with the modifiers of the
    // mask (Control 1, Shift 2, Alt 4, Meta 8), to this program's focus.
    static void PostKeyboardEvent2(quint16 key, bool press, quint16 mask);
    // Of a list of keys only the last one's event, with the flags.
    static void PostKeyboardEvents(const std::vector<quint16>& keys, bool press, quint64 flags);

    // Posts a pen sample as `type`; a press that makes a double click posts
    // the whole double click instead. Returns the type posted last, which
    // the button is left in (EvLeftUp after a double click).
    static int SendTabletPointerEx(double x, double y, unsigned pressure, qint8 tiltX, qint8 tiltY,
                                   const sTabletBaiseInfo& info, int type);
    static void SendTabletProximity(bool enter, bool pen);

    // Back to the start state (tests).
    static void Reset();
};

// The wheel's input of wheel reports: nothing takes it.
class IWheel {
public:
    IWheel() = delete;
    static bool InitWheelInterface() { return true; }
    static bool IsEnableWheel() { return false; }
    // The mail a wheel report makes ({"cmd": "WheelData", "param": {"X",
    // "Y", "KeyMap", "Rotate", "MaxX", "MaxY"}}); it is sent nowhere.
    static Json::Value SendWheelData(const sPtFromWheel& wheel);
};

class TlKeyboard {
public:
    // The key code of a function without a key: its modifiers alone. Code 0
    // is the A key.
    static constexpr quint8 kNoKey = 0xFF;

    TlKeyboard() = delete;
    // Opens the HID-system connection and observes "FlagChanged".
    static void Init();
    static void Release();
    static void keyboardDown(quint16 mask, quint8 key);
    static void keyboardUp(quint16 mask, quint8 key);
    static void keyboardClick(quint16 mask, quint8 key);
    static qint64 ModifierFlags();
};

void send_keyboard(quint8 key, bool press, quint64 flags);
void send_keyboard_key(quint16 key, quint64 flags, bool press, bool repeat);
void send_keyboard_flag_change(quint8 key, quint64 flags, bool press);

// Media key `type` (0 volume up, 1 down, 7 mute, 16 play, 17 next, 18 previous).
void Mac_PostMultimediaEvent(int type, bool press);

} // namespace Drv
