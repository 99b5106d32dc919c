// Posting of input events and the input state they change: the cursor moves
// with posted mouse and tablet events, the keyboard modifier state follows
// posted keyboard and flag events. The HID-system connection carries the
// low-level key events. Thread-safe.
#pragma once

#include "platform/events/ZPlatEvent.h"

class ZEventPost {
public:
    // Posts at the event tap (records it, moves the cursor, updates modifiers).
    static void Post(const ZPlatEvent& e);

    static QPointF CursorPos();
    static void SetCursorPos(const QPointF& p);
    // Modifier flags of the keyboard as the system knows them now.
    static quint64 ModifierFlags();

    // HID-system connection: 0 when it cannot be opened.
    static quint32 OpenHidSystem();
    static void CloseHidSystem(quint32 connection);
    // A key or flags event straight into the HID system. eventType: 10 key down,
    // 11 key up, 12 flags changed. options bit 1: set the global flags to `eventFlags`.
    // False (nothing posted) when the connection is not open.
    static bool HidPostEvent(quint32 connection, int eventType, const QPointF& at, quint16 keyCode, bool repeat,
                             int eventDataVersion, quint32 eventFlags, quint32 options);
};
