/*
 * Builds input events in memory and translates between field numbers and their text names. The
 * factories set type, location and flags directly but put numbered fields in through SetField,
 * which keeps the value array and the presence mask in step; Fields then reads back just those
 * whose bit is set. Both name lookups index one table by the enumerator's number, so they depend
 * on its order.
 */
#include "platform/events/ZPlatEvent.h"

namespace {

// Entry i names enumerator i of emEvField. The static_assert below catches a missing or extra
// name, but not two that are swapped.
const char* const kFieldNames[] = {
    "mouse_button", "mouse_event_number", "click_state", "mouse_pressure", "mouse_subtype", "delta_x", "delta_y",
    "tablet_x", "tablet_y", "tablet_z", "tablet_buttons", "tablet_pressure", "tilt_x", "tilt_y", "rotation",
    "tangential_pressure", "device_id", "vendor1", "vendor2", "vendor3",
    "vendor_id", "tablet_id", "pointer_id", "system_tablet_id", "vendor_pointer_type", "vendor_pointer_serial",
    "vendor_unique_id", "capability_mask", "pointer_type", "enter_proximity",
    "key_code", "autorepeat",
    "scroll_units", "scroll_wheel_count", "scroll_delta1", "scroll_delta2",
    "subtype", "data1", "data2", "window_number", "timestamp",
};
static_assert(sizeof(kFieldNames) / sizeof(kFieldNames[0]) == size_t(emEvField::Count), "field names");

} // namespace

const char* ZPlatEvent::FieldName(emEvField f)
{
    const int i = int(f);
    return i >= 0 && i < int(emEvField::Count) ? kFieldNames[i] : "";
}

QMap<emEvField, double> ZPlatEvent::Fields() const
{
    QMap<emEvField, double> fields;
    for (int i = 0; i < int(emEvField::Count); ++i) {
        // Presence decides, not the value: a field set to 0 is still listed.
        if (m_present & Bit(emEvField(i)))
            fields.insert(emEvField(i), m_values[i]);
    }
    return fields;
}

// On an unknown name f keeps its earlier value.
bool ZPlatEvent::FieldFromName(const QString& name, emEvField& f)
{
    for (int i = 0; i < int(emEvField::Count); ++i) {
        if (name == QLatin1String(kFieldNames[i])) {
            f = emEvField(i);
            return true;
        }
    }
    return false;
}

ZPlatEvent ZPlatEvent::Mouse(int type, const QPointF& at, int button)
{
    ZPlatEvent e;
    e.m_type = type;
    e.m_location = at;
    e.SetField(emEvField::MouseButton, button);
    return e;
}

ZPlatEvent ZPlatEvent::SystemDefined(const QPointF& at, quint64 modifierFlags, int subtype, qint64 data1,
                                     qint64 data2)
{
    ZPlatEvent e;
    e.m_type = EvSystemDefined;
    e.m_location = at;
    e.m_flags = modifierFlags;
    e.SetField(emEvField::Subtype, subtype);
    e.SetField(emEvField::Data1, double(data1));
    e.SetField(emEvField::Data2, double(data2));
    return e;
}
