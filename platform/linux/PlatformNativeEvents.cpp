/*
 * Sorts a native xcb event into a pointer move, a left button press or other.
 */
#include "platform/PlatformNativeEvents.h"
#include <xcb/xcb.h>

namespace Platform {
namespace NativeEvents {

Mouse Classify(const QByteArray& eventType, const void* message)
{
    if (!message || eventType != "xcb_generic_event_t")
        return Mouse::Other;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask drops the top bit, which X sets on events sent through SendEvent: 0x84 becomes 4, a
    // button press.
    switch (event->response_type & 0x7f) {
    case XCB_MOTION_NOTIFY:
        return Mouse::Moved;
    case XCB_BUTTON_PRESS:
        return static_cast<const xcb_button_press_event_t*>(message)->detail == 1 ? Mouse::LeftDown
                                                                                  : Mouse::Other;
    default:
        return Mouse::Other;
    }
}

} // namespace NativeEvents
} // namespace Platform
