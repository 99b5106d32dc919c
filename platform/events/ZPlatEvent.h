// An input event as the driver builds it before posting: a type, a location,
// modifier flags and numbered fields. ZEventPost posts it; the recorder keeps
// what was posted.
#pragma once

#include <QMap>
#include <QPointF>
#include <QString>
#include <json/json.h>

// Event types (the numbers the driver passes).
enum emEvType {
    EvNull = 0, EvLeftDown = 1, EvLeftUp = 2, EvRightDown = 3, EvRightUp = 4, EvMoved = 5,
    EvLeftDragged = 6, EvRightDragged = 7, EvKeyDown = 10, EvKeyUp = 11, EvFlagsChanged = 12,
    EvSystemDefined = 14, EvScroll = 22, EvTabletPointer = 23, EvTabletProximity = 24,
    EvOtherDown = 25, EvOtherUp = 26, EvOtherDragged = 27
};

// Modifier flag bits.
enum : quint64 {
    EvFlagShift = 0x20000, EvFlagControl = 0x40000, EvFlagOption = 0x80000, EvFlagCommand = 0x100000
};

enum class emEvField {
    MouseButton, MouseEventNumber, ClickState, MousePressure, MouseSubtype, DeltaX, DeltaY,
    TabletPointX, TabletPointY, TabletPointZ, TabletButtons, TabletPressure, TiltX, TiltY, Rotation,
    TangentialPressure, DeviceId, Vendor1, Vendor2, Vendor3,
    VendorId, TabletId, PointerId, SystemTabletId, VendorPointerType, VendorPointerSerial,
    VendorUniqueId, CapabilityMask, PointerType, EnterProximity,
    KeyCode, Autorepeat,
    ScrollUnits, ScrollWheelCount, ScrollDelta1, ScrollDelta2,
    Subtype, Data1, Data2, WindowNumber, Timestamp,
    Count
};

// The events placed at the cursor (Keyboard, Scroll, Empty) are made by the
// backend, which knows where the cursor is.
class ZPlatEvent {
public:
    ZPlatEvent() = default;

    static ZPlatEvent Mouse(int type, const QPointF& at, int button);
    static ZPlatEvent Keyboard(quint16 keyCode, bool down);
    // units: 0 pixel, 1 line; up to two wheels.
    static ZPlatEvent Scroll(int units, int wheelCount, qint32 delta1, qint32 delta2);
    // An empty event; its location is the cursor position.
    static ZPlatEvent Empty();
    static ZPlatEvent SystemDefined(const QPointF& at, quint64 modifierFlags, int subtype, qint64 data1,
                                    qint64 data2);

    int Type() const { return m_type; }
    void SetType(int type) { m_type = type; }
    QPointF Location() const { return m_location; }
    void SetLocation(const QPointF& p) { m_location = p; }
    quint64 Flags() const { return m_flags; }
    void SetFlags(quint64 flags) { m_flags = flags; }
    void SetField(emEvField f, double v)
    {
        if (!Valid(f))
            return;
        m_values[int(f)] = v;
        m_present |= Bit(f);
    }
    double Field(emEvField f, double def = 0) const { return HasField(f) ? m_values[int(f)] : def; }
    bool HasField(emEvField f) const { return Valid(f) && (m_present & Bit(f)) != 0; }
    // The fields set, in field order.
    QMap<emEvField, double> Fields() const;

    static const char* FieldName(emEvField f);
    static bool FieldFromName(const QString& name, emEvField& f);

private:
    int m_type = EvNull;
    QPointF m_location;
    quint64 m_flags = 0;
    // Fields in place: an event is built and recorded for every report.
    static bool Valid(emEvField f) { return int(f) >= 0 && int(f) < int(emEvField::Count); }
    static quint64 Bit(emEvField f) { return quint64(1) << int(f); }
    quint64 m_present = 0;
    double m_values[int(emEvField::Count)] = {};
};
static_assert(int(emEvField::Count) <= 64, "one presence bit per field");
