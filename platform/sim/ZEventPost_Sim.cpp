/*
 * Stands in for the system's input state: a cursor position, the held modifiers and the open
 * connections, all in one State under one mutex. Events posted through Post or HidPostEvent update
 * that state first and then go to ZEventRecorder, marked with their route. New keyboard, scroll
 * and empty events take their location from the same cursor, so the order of posting and building
 * matters.
 */
#include "platform/events/ZEventPost.h"

#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZSimInput.h"

#include <QMutex>
#include <QSet>
#include <utility>

namespace {

struct State {
    QMutex mutex;
    QPointF cursor;
    quint64 modifiers = 0;
    bool hidAvailable = true;
    QSet<quint32> connections;
    quint32 nextConnection = 0x1001;
};

State& S()
{
    static State s;
    return s;
}

// Buttons, moves and drags place the cursor; keys, scrolls and flag changes leave it where it was.
bool MovesCursor(int type)
{
    switch (type) {
    case EvLeftDown: case EvLeftUp: case EvRightDown: case EvRightUp: case EvMoved:
    case EvLeftDragged: case EvRightDragged: case EvOtherDown: case EvOtherUp: case EvOtherDragged:
        return true;
    default:
        return false;
    }
}

// Flag bits outside these four are dropped from the stored modifiers, though the recorded event
// keeps them.
const quint64 kModifierMask = EvFlagShift | EvFlagControl | EvFlagOption | EvFlagCommand;

} // namespace

void ZEventPost::Post(const ZPlatEvent& e)
{
    {
        State& s = S();
        QMutexLocker lock(&s.mutex);
        if (MovesCursor(e.Type()))
            s.cursor = e.Location();
        if (e.Type() == EvKeyDown || e.Type() == EvKeyUp || e.Type() == EvFlagsChanged)
            s.modifiers = e.Flags() & kModifierMask;
    }
    // Recorded only after the lock is gone: Add calls listeners on this thread, and one that asks
    // for CursorPos would otherwise block on the mutex held above.
    sPostedEvent rec;
    rec.route = sPostedEvent::EventTap;
    rec.event = e;
    ZEventRecorder::Add(std::move(rec));
}

QPointF ZEventPost::CursorPos()
{
    QMutexLocker lock(&S().mutex);
    return S().cursor;
}

// The events placed at the cursor.

ZPlatEvent ZPlatEvent::Keyboard(quint16 keyCode, bool down)
{
    ZPlatEvent e;
    e.m_type = down ? EvKeyDown : EvKeyUp;
    e.m_location = ZEventPost::CursorPos();
    e.SetField(emEvField::KeyCode, keyCode);
    return e;
}

ZPlatEvent ZPlatEvent::Scroll(int units, int wheelCount, qint32 delta1, qint32 delta2)
{
    ZPlatEvent e;
    e.m_type = EvScroll;
    e.m_location = ZEventPost::CursorPos();
    e.SetField(emEvField::ScrollUnits, units);
    e.SetField(emEvField::ScrollWheelCount, wheelCount);
    e.SetField(emEvField::ScrollDelta1, delta1);
    // With one wheel the second delta is forced to 0: wheelCount 1 with deltas 3 and 5 stores 3
    // and 0.
    e.SetField(emEvField::ScrollDelta2, wheelCount >= 2 ? delta2 : 0);
    return e;
}

ZPlatEvent ZPlatEvent::Empty()
{
    ZPlatEvent e;
    e.m_location = ZEventPost::CursorPos();
    return e;
}

void ZEventPost::SetCursorPos(const QPointF& p)
{
    QMutexLocker lock(&S().mutex);
    S().cursor = p;
}

quint64 ZEventPost::ModifierFlags()
{
    QMutexLocker lock(&S().mutex);
    return S().modifiers;
}

void ZSimInput::SetModifierFlags(quint64 flags)
{
    QMutexLocker lock(&S().mutex);
    S().modifiers = flags & kModifierMask;
}

quint32 ZEventPost::OpenHidSystem()
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    if (!s.hidAvailable)
        return 0;
    // Numbers count up from 0x1001, which leaves 0 free to mean failure here and in HidPostEvent.
    const quint32 c = s.nextConnection++;
    s.connections.insert(c);
    return c;
}

void ZEventPost::CloseHidSystem(quint32 connection)
{
    QMutexLocker lock(&S().mutex);
    S().connections.remove(connection);
}

void ZSimInput::SetHidSystemAvailable(bool on)
{
    QMutexLocker lock(&S().mutex);
    S().hidAvailable = on;
}

bool ZEventPost::HidPostEvent(quint32 connection, int eventType, const QPointF& at, quint16 keyCode, bool repeat,
                              int eventDataVersion, quint32 eventFlags, quint32 options)
{
    {
        State& s = S();
        QMutexLocker lock(&s.mutex);
        if (connection == 0 || !s.connections.contains(connection))
            return false;
        // Unlike in Post, key events do not touch the modifiers here, and a flags change does so
        // only with the lowest option bit set. The cursor stays put as well: `at` goes into the
        // record only.
        if (eventType == EvFlagsChanged && (options & 1))
            s.modifiers = eventFlags & kModifierMask;
    }
    ZPlatEvent e;
    e.SetType(eventType);
    e.SetLocation(at);
    e.SetFlags(eventFlags);
    e.SetField(emEvField::KeyCode, keyCode);
    e.SetField(emEvField::Autorepeat, repeat ? 1 : 0);
    e.SetField(emEvField::Subtype, eventDataVersion);
    e.SetField(emEvField::Data1, options);
    sPostedEvent rec;
    rec.route = sPostedEvent::HidSystem;
    rec.event = e;
    ZEventRecorder::Add(std::move(rec));
    return true;
}

void ZSimInput::Reset()
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    // Open connections and the number counter are left as they are, so a connection opened before
    // Reset can still post.
    s.cursor = QPointF();
    s.modifiers = 0;
    s.hidAvailable = true;
}
