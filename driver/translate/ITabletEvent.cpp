/*
 * Turns pen, mouse, wheel and key requests into platform events and hands them to ZEventPost; only
 * PostKeyboardEvent2 goes through Qt's event queue instead. Pen events depend on the previous
 * position and press, kept under g_pointerLock, for their deltas and for recognising a double
 * click. Key events depend on what was pressed before, kept under g_keyboardLock, to mark repeats;
 * ITabletEvent and TlKeyboard share that state. Escape takes its own route over the HID
 * connection, which TlKeyboard::Init opens and TlKeyboard::Release closes. Modifiers arrive as a
 * small bit mask and are translated to event flags before posting.
 */
#include "driver/translate/ITabletEvent.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZLogFile.h"
#include "common/sys/ZGlobal.h"
#include "driver/tablet/TabletReport.h"
#include "platform/events/ZDistNotify.h"
#include "platform/events/ZEventPost.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QMutexLocker>
#include <cmath>

namespace Drv {

namespace {

constexpr quint16 kEscape = 53;
constexpr quint16 kNoKeyPressed = 0xFFFF;

// Process-wide state of the posting layer: the pointer's, taken for each
// pen event...
QMutex g_pointerLock;
// Whole-number position of the last pen event posted by SendTabletPointerEx, the base of the next
// event's deltas. The click values below describe the press that the next one is compared with.
int g_lastX = 0;
int g_lastY = 0;
int g_clickLastX = 0;
int g_clickLastY = 0;
int g_clickCount = 0;
qint64 g_clickTime = ZGlobal::Time_GetMonotonic();
// ...and the keyboard's (its functions call one another).
QRecursiveMutex g_keyboardLock;
// The flags PostModifyKeyEvent last pressed; 0 when none are held.
quint64 g_lastModifierFlags = 0;
// True from a key press to the next release, whichever key it was. A press that finds it true is
// posted as an autorepeat.
bool g_pressRepeat = false;
quint16 g_lastPressedKey = kNoKeyPressed;   // PostKeyboardEvent's
// Written by keyboardDown and keyboardUp and also by another process's announcement; the latest
// writer wins.
qint64 g_modifierFlags = 0;
// 0 means not open, and -1 below means no observer; Init and Release go by these values.
quint32 g_hidConnection = 0;
int g_flagObserver = -1;

void Post(const ZPlatEvent& e) { ZEventPost::Post(e); }

// Flags of 0 are not written, so the event then keeps whatever flags it was created with.
void KeyEvent(quint16 key, bool press, quint64 flags, bool setFlags = true)
{
    ZPlatEvent e = ZPlatEvent::Keyboard(key, press);
    if (setFlags && flags != 0)
        e.SetFlags(flags);
    Post(e);
}

// Goes out as "mflags", while the observer listens for "FlagChanged", so an announcement made here
// does not come back to it.
void PostMFlags(qint64 flags)
{
    Json::Value info(Json::objectValue);
    info["eventFlags"] = Json::Int64(flags);
    ZDistNotify::Post(QStringLiteral("mflags"), info);
}

} // namespace

QPointF ITabletEvent::GetCursorPos() { return ZPlatEvent::Empty().Location(); }

// Bits 1, 2, 4 and 8 stand for Control, Shift, Option and Command: a mask of 5 gives Control and
// Option. Higher bits are ignored.
quint64 ITabletEvent::ModifyKeyToCGEventFlags(quint16 mask)
{
    quint64 flags = 0;
    if (mask & 1)
        flags |= EvFlagControl;
    if (mask & 2)
        flags |= EvFlagShift;
    if (mask & 4)
        flags |= EvFlagOption;
    if (mask & 8)
        flags |= EvFlagCommand;
    return flags;
}

// Gives one key for a whole set of flags, the first match in the order Control, Option, Shift,
// Command. Shift with Command gives 56, so Command gets no key event of its own. 0 means no
// modifier matched.
quint16 ITabletEvent::ModifierKeyCode(quint64 flags)
{
    if (flags & EvFlagControl)
        return 59;
    if (flags & EvFlagOption)
        return 58;
    if (flags & EvFlagShift)
        return 56;
    if (flags & EvFlagCommand)
        return 55;
    return 0;
}

void ITabletEvent::PostMouseEvent(const QPointF& at, double pressure, int button, int type, quint16 mask)
{
    ZPlatEvent e = ZPlatEvent::Mouse(type, at, button);
    if (type == EvLeftDown || type == EvLeftUp) {
        e.SetField(emEvField::MouseEventNumber, 1);
        e.SetField(emEvField::MouseButton, 0);
    }
    e.SetField(emEvField::ClickState, 1);
    e.SetField(emEvField::MousePressure, pressure);
    // Written even when the mask is 0, unlike in KeyEvent, so the event carries exactly the
    // modifiers asked for.
    e.SetFlags(ModifyKeyToCGEventFlags(mask));
    e.SetType(type);
    Post(e);
}

void ITabletEvent::MouseEvent_LClick(quint16 mask)
{
    // Read once, so that press and release land on the same point even if the pointer moves in
    // between.
    const QPointF at = GetCursorPos();
    PostMouseEvent(at, 1.0, 0, EvLeftDown, mask);
    PostMouseEvent(at, 1.0, 0, EvLeftUp, 0);
}

void ITabletEvent::MouseEvent_RClick(quint16 mask)
{
    const QPointF at = GetCursorPos();
    PostMouseEvent(at, 1.0, 1, EvRightDown, mask);
    PostMouseEvent(at, 1.0, 1, EvRightUp, 0);
}

void ITabletEvent::MouseEvent_MClick(quint16 mask)
{
    const QPointF at = GetCursorPos();
    PostMouseEvent(at, 1.0, 2, EvOtherDown, mask);
    PostMouseEvent(at, 1.0, 2, EvOtherUp, 0);
}

// One event object is retyped and posted four times, so a field once set stays for the later
// posts: the click state of 2 given to the second press also reaches the last release.
void ITabletEvent::MouseEvent_LDBClick(quint16 mask)
{
    ZPlatEvent e = ZPlatEvent::Mouse(EvLeftDown, GetCursorPos(), 0);
    Post(e);
    e.SetType(EvLeftUp);
    e.SetFlags(ModifyKeyToCGEventFlags(mask));
    Post(e);
    e.SetType(EvLeftDown);
    e.SetField(emEvField::ClickState, 2);
    Post(e);
    e.SetType(EvLeftUp);
    e.SetFlags(0);
    Post(e);
}

void ITabletEvent::MouseEvent_Wheel(bool forward, quint8 distance, bool vertical, quint16 mask)
{
    // The sign carries the direction: a distance of 3 backward gives -3, on the first axis when
    // vertical and on the second otherwise.
    const qint32 delta = forward ? distance : -qint32(distance);
    ZPlatEvent e = ZPlatEvent::Scroll(0, 2, vertical ? delta : 0, vertical ? 0 : delta);
    e.SetFlags(ModifyKeyToCGEventFlags(mask));
    Post(e);
}

void ITabletEvent::MouseEvent_WheelForward(quint8 distance, bool vertical, quint16 mask)
{
    MouseEvent_Wheel(true, distance, vertical, mask);
}

void ITabletEvent::MouseEvent_WheelBackward(quint8 distance, bool vertical, quint16 mask)
{
    MouseEvent_Wheel(false, distance, vertical, mask);
}

// A repeated press of the same flags is dropped: Shift pressed twice posts one event. A release
// clears the memory, so the next Shift press goes out again. Releases are not compared with what
// was pressed.
void ITabletEvent::PostModifyKeyEvent(quint64 flags, bool press)
{
    QMutexLocker lock(&g_keyboardLock);
    if (press && flags == g_lastModifierFlags)
        return;
    g_lastModifierFlags = press ? flags : 0;
    if (flags == 0)
        return;
    KeyEvent(ModifierKeyCode(flags), press, press ? flags : 0);
}

// In these three functions the last argument is ignored.
void ITabletEvent::keyboardDown(quint16 mask, quint8 key, quint32) { TlKeyboard::keyboardDown(mask, key); }
void ITabletEvent::keyboardUp(quint16 mask, quint8 key, quint32) { TlKeyboard::keyboardUp(mask, key); }

void ITabletEvent::keyboardClick(quint16 mask, quint8 key, quint32)
{
    TlKeyboard::keyboardDown(mask, key);
    TlKeyboard::keyboardUp(mask, key);
}

void ITabletEvent::PostKeyboardEvent(quint16 key, bool press, quint64 flags)
{
    g_Log.WriteLog(QStringLiteral("ITabletEvent::PostKeyboardEvent vk:%1 keyDown:%2 flags:%3")
                       .arg(key)
                       .arg(press ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(flags));
    if (key == kEscape || key == 255)
        return;
    QMutexLocker lock(&g_keyboardLock);
    // A repeat is the same key pressed again with nothing in between. Down 4, down 4 marks the
    // second as a repeat; down 4, down 5, down 4 does not, and neither does a press after any
    // release.
    send_keyboard_key(key, flags, press, press && key == g_lastPressedKey);
    g_lastPressedKey = press ? key : kNoKeyPressed;
}

// Reaches only this application's own focus object, and does nothing without one. The key is
// therefore a Qt key code, not a platform one as in PostKeyboardEvent.
void ITabletEvent::PostKeyboardEvent2(quint16 key, bool press, quint16 mask)
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return;
    Qt::KeyboardModifiers modifiers;
    if (mask & 1)
        modifiers |= Qt::ControlModifier;
    if (mask & 2)
        modifiers |= Qt::ShiftModifier;
    if (mask & 4)
        modifiers |= Qt::AltModifier;
    if (mask & 8)
        modifiers |= Qt::MetaModifier;
    // Must be on the heap: postEvent takes ownership and Qt deletes the event after delivery.
    QCoreApplication::postEvent(focus, new QKeyEvent(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers));
}

// Only the last key of the list is posted; the ones before it are ignored.
void ITabletEvent::PostKeyboardEvents(const std::vector<quint16>& keys, bool press, quint64 flags)
{
    if (!keys.empty())
        KeyEvent(keys.back(), press, flags);
}

// Returns the event type that is now in effect: the type passed in, or EvLeftUp when a press
// became a double click, because that sequence already ends with the button released.
int ITabletEvent::SendTabletPointerEx(double x, double y, unsigned pressure, qint8 tiltX, qint8 tiltY,
                                      const sTabletBaiseInfo& info, int type)
{
    double press = 0.0;
    int button = 0;
    // Drags with the right or middle button count as full pressure, whatever the pen reports.
    if (type == EvOtherDragged) {
        press = 1.0;
        button = 2;
    } else if (type == EvRightDragged) {
        press = 1.0;
        button = 1;
    } else {
        // A fraction of the device's range: 2048 of 8192 gives 0.25. An unknown range of 0 gives 0
        // instead of a division by zero.
        press = info.nMaxP > 0 ? double(pressure) / double(info.nMaxP) : 0.0;
    }
    const QPointF at(x, y);
    ZPlatEvent e = ZPlatEvent::Mouse(type, at, button);
    e.SetField(emEvField::MouseSubtype, 1);
    e.SetField(emEvField::TabletPointX, double(int(x)));
    e.SetField(emEvField::TabletPointY, double(int(y)));
    // A tilt of 32 gives 0.5 and one of -64 gives -1.0.
    e.SetField(emEvField::TiltX, double(tiltX) / 64.0);
    e.SetField(emEvField::TiltY, double(tiltY) / 64.0);
    e.SetField(emEvField::DeviceId, kDeviceId);
    e.SetField(emEvField::TabletPointZ, 0);
    e.SetField(emEvField::Rotation, 0.0);
    e.SetField(emEvField::TangentialPressure, 0.0);
    e.SetField(emEvField::TabletButtons, pressure != 0 ? 1 : 0);
    e.SetField(emEvField::TabletPressure, press);
    e.SetField(emEvField::Vendor1, info.nMaxX);
    e.SetField(emEvField::Vendor2, info.nMaxY);
    e.SetField(emEvField::MouseEventNumber, 1);

    // Held until the event is posted, so that events go out in the same order as the positions
    // their deltas are based on. Everything above uses only the arguments.
    QMutexLocker lock(&g_pointerLock);
    if (type == EvLeftDown) {
        ++g_clickCount;
        g_Log.WriteLog(QStringLiteral("----clickNum:%1").arg(g_clickCount));
        // An interval: the monotonic clock, and a click timed before the
        // last one (a clock moved back) is no double click.
        const qint64 now = ZGlobal::Time_GetMonotonic();
        // The first press after a start or a Reset has nothing to be compared with.
        if (g_clickCount >= 2) {
            const qint64 ms = now - g_clickTime;
            const double dx = int(x) - g_clickLastX;
            const double dy = int(y) - g_clickLastY;
            const double distance = std::sqrt(dx * dx + dy * dy);
            g_Log.WriteLog(QStringLiteral("----distance:%1 mse:%2").arg(distance).arg(ms));
            // Both limits must hold. A press at (103, 104) after one at (100, 100) is 5 away, and
            // counts only if kDoubleClickDistance is at least 5 and the time fits too.
            if (ms >= 0 && ms <= kDoubleClickMs && distance <= kDoubleClickDistance) {
                // Called with g_pointerLock held, which is not recursive: MouseEvent_LDBClick must
                // not take it or call back into this function. It posts at the cursor's position,
                // and the event prepared above is dropped.
                MouseEvent_LDBClick(0);
                return EvLeftUp;
            }
            // Too late or too far: this press becomes the first of a possible new pair, with its
            // place and time stored below.
            g_clickCount = 1;
        }
        g_clickLastX = int(x);
        g_clickLastY = int(y);
        g_clickTime = now;
    }
    e.SetField(emEvField::ClickState, 1);
    // Taken between truncated positions: from 100.9 to 107.2 the delta is 107 - 100 = 7.
    e.SetField(emEvField::DeltaX, int(x) - g_lastX);
    e.SetField(emEvField::DeltaY, int(y) - g_lastY);
    e.SetField(emEvField::MouseButton, type == EvRightDragged ? 1 : (type == EvOtherDragged ? 2 : 0));
    e.SetField(emEvField::MousePressure, press);
    Post(e);
    g_lastX = int(x);
    g_lastY = int(y);
    return type;
}

// Needs no lock, since it neither reads nor changes the click and position state. The tablet id is
// the same kDeviceId that the pen events carry.
void ITabletEvent::SendTabletProximity(bool enter, bool pen)
{
    ZPlatEvent e = ZPlatEvent::Mouse(EvTabletProximity, GetCursorPos(), 0);
    e.SetField(emEvField::VendorId, kVendorId);
    e.SetField(emEvField::TabletId, kDeviceId);
    e.SetField(emEvField::PointerId, 0);
    e.SetField(emEvField::SystemTabletId, 0);
    e.SetField(emEvField::PointerType, pen ? 1 : 3);
    e.SetField(emEvField::VendorPointerSerial, 1);
    e.SetField(emEvField::VendorPointerType, 2082);
    e.SetField(emEvField::VendorUniqueId, 257);
    e.SetField(emEvField::CapabilityMask, 1479);
    e.SetField(emEvField::EnterProximity, enter ? 1 : 0);
    e.SetField(emEvField::MouseSubtype, 2);
    e.SetField(emEvField::MouseEventNumber, 1);
    e.SetField(emEvField::ClickState, 0);
    e.SetField(emEvField::MouseButton, 0);
    e.SetField(emEvField::MousePressure, 0.0);
    Post(e);
}

// Forgets the remembered state but posts nothing, so keys or buttons still down are not released
// by it. The two locks are taken one after the other, never together, which leaves no lock order
// to respect. The HID connection and the observer stay; they belong to Init and Release.
void ITabletEvent::Reset()
{
    {
        QMutexLocker pointer(&g_pointerLock);
        g_lastX = g_lastY = 0;
        g_clickLastX = g_clickLastY = 0;
        g_clickCount = 0;
        g_clickTime = ZGlobal::Time_GetMonotonic();
    }
    QMutexLocker lock(&g_keyboardLock);
    g_lastModifierFlags = 0;
    g_pressRepeat = false;
    g_lastPressedKey = kNoKeyPressed;
    g_modifierFlags = 0;
}

// Only builds the message; passing it on is up to the caller.
Json::Value IWheel::SendWheelData(const sPtFromWheel& wheel)
{
    Json::Value mail(Json::objectValue);
    mail["cmd"] = "WheelData";
    // A reference into mail, so the values below land in the message itself.
    Json::Value& param = mail["param"];
    param["X"] = wheel.x;
    param["Y"] = wheel.y;
    param["KeyMap"] = wheel.v8;
    param["Rotate"] = wheel.v9;
    param["MaxX"] = wheel.maxX;
    param["MaxY"] = wheel.maxY;
    return mail;
}

namespace {

// The modifier flags another process announces.
void callback_flag_changed_msg(const QString&, const Json::Value& info)
{
    // Anything but a whole number that fits changes nothing.
    qint64 flags = 0;
    if (!ZJson::GetInt64(info, "eventFlags", flags))
        return;
    QMutexLocker l(&g_keyboardLock);
    g_modifierFlags = flags;
}

} // namespace

// May be called repeatedly: each resource is acquired only while its variable says it is absent,
// so one that could not be had is tried again next time.
void TlKeyboard::Init()
{
    QMutexLocker lock(&g_keyboardLock);
    if (g_hidConnection == 0)
        g_hidConnection = ZEventPost::OpenHidSystem();
    if (g_flagObserver < 0) {
        g_flagObserver = ZDistNotify::AddObserver(QStringLiteral("FlagChanged"), callback_flag_changed_msg);
    }
}

// Puts both variables back to their absent values, so a second call does nothing and Init can
// start afresh.
void TlKeyboard::Release()
{
    QMutexLocker lock(&g_keyboardLock);
    if (g_hidConnection != 0)
        ZEventPost::CloseHidSystem(g_hidConnection);
    g_hidConnection = 0;
    if (g_flagObserver >= 0)
        ZDistNotify::RemoveObserver(g_flagObserver);
    g_flagObserver = -1;
}

qint64 TlKeyboard::ModifierFlags()
{
    QMutexLocker lock(&g_keyboardLock);
    return g_modifierFlags;
}

// With a key, the modifier goes down first and the key follows with the same flags. With kNoKey
// the modifier is pressed alone and its flags are announced to other processes; if the mask is
// empty too, only the stored flags are cleared.
void TlKeyboard::keyboardDown(quint16 mask, quint8 key)
{
    const quint64 flags = ITabletEvent::ModifyKeyToCGEventFlags(mask);
    QMutexLocker lock(&g_keyboardLock);
    g_modifierFlags = qint64(flags);
    if (key != kNoKey) {
        if (flags != 0)
            send_keyboard_flag_change(key, flags, true);
        send_keyboard_key(key, flags, true, g_pressRepeat);
        g_pressRepeat = true;
        return;
    }
    if (flags == 0)
        return;
    KeyEvent(ITabletEvent::ModifierKeyCode(flags), true, flags);
    PostMFlags(g_modifierFlags);
}

// Needs the mask given to keyboardDown: the modifier to release is worked out from it, not
// remembered.
void TlKeyboard::keyboardUp(quint16 mask, quint8 key)
{
    const quint64 flags = ITabletEvent::ModifyKeyToCGEventFlags(mask);
    QMutexLocker lock(&g_keyboardLock);
    g_modifierFlags = 0;
    if (key != kNoKey) {
        send_keyboard(key, false, flags);
        return;
    }
    // Without modifiers there is no key to release.
    if (flags != 0)
        KeyEvent(ITabletEvent::ModifierKeyCode(flags), false, 0);
    PostMFlags(0);
}

void TlKeyboard::keyboardClick(quint16 mask, quint8 key)
{
    keyboardDown(mask, key);
    keyboardUp(mask, key);
}

// Mirrors the order of the press: modifier then key going down, key then modifier going up.
// keyboardUp calls this with the lock already held, which works only because the lock is
// recursive.
void send_keyboard(quint8 key, bool press, quint64 flags)
{
    QMutexLocker lock(&g_keyboardLock);
    if (press) {
        if (flags != 0)
            send_keyboard_flag_change(key, flags, true);
        send_keyboard_key(key, flags, true, g_pressRepeat);
    } else {
        send_keyboard_key(key, flags, false, false);
        if (flags != 0)
            KeyEvent(ITabletEvent::ModifierKeyCode(flags), false, 0);
    }
    g_pressRepeat = press;
}

// Takes no lock, although it reads g_hidConnection; the callers here hold g_keyboardLock. For
// Escape the flags are not passed on.
void send_keyboard_key(quint16 key, quint64 flags, bool press, bool repeat)
{
    if (key == kEscape) {
        ZEventPost::HidPostEvent(g_hidConnection, press ? EvKeyDown : EvKeyUp, QPointF(0, 0), kEscape, repeat, 2,
                                 8, 0);
        return;
    }
    ZPlatEvent e = ZPlatEvent::Keyboard(key, press);
    if (flags != 0)
        e.SetFlags(flags);
    e.SetField(emEvField::Autorepeat, repeat ? 1 : 0);
    Post(e);
}

// Posts a key event for one modifier, while the flags on it carry the whole set. If no modifier
// matches, the key itself is used.
void send_keyboard_flag_change(quint8 key, quint64 flags, bool press)
{
    if (key == kEscape) {
        ZEventPost::HidPostEvent(g_hidConnection, EvFlagsChanged, QPointF(0, 0), kEscape, false, 2,
                                 quint32(flags & 0xFFFFFFFFu), 1);
        return;
    }
    const quint16 code = ITabletEvent::ModifierKeyCode(flags);
    KeyEvent(code != 0 ? code : key, press, press ? flags : 0);
}

void Mac_PostMultimediaEvent(int type, bool press)
{
    // The type sits from bit 16 up, the press or release state below it: type 3 gives 0x30A00 when
    // pressed and 0x30B00 when released.
    const qint64 word = (qint64(type) << 16) + (press ? 0xA00 : 0xB00);
    Post(ZPlatEvent::SystemDefined(QPointF(0, 0), press ? 0xA00 : 0xB00, 8, word, -1));
}

} // namespace Drv
