// Displays as the system lists them: Qt's screens, or the backend's own set
// while it has one, and the reconfiguration notice. Thread-safe.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace Platform {

struct DisplayDesc {
    quint32 id = 0;        // 0 in a setter's list: numbered by position from 1
    int x = 0;             // bounds in global coordinates, y growing downward
    int y = 0;
    int width = 0;
    int height = 0;
    QString name;          // product name; may be empty
    bool operator==(const DisplayDesc& o) const
    {
        return id == o.id && x == o.x && y == o.y && width == o.width && height == o.height
            && name == o.name;
    }
};

namespace Displays {

// Flags handed to change callbacks.
enum ChangeFlag : quint32 {
    kDisplayAdded = 0x1,
    kDisplayRemoved = 0x2,
    kDisplayMoved = 0x4,     // origin changed
    kDisplayResized = 0x8,   // size changed
    kDisplayRenamed = 0x10,
};

using ChangeCallback = void (*)(quint32 displayId, quint32 flags, void* userInfo);

// Displays in the system's order (for Qt screens: the primary screen first).
std::vector<DisplayDesc> Active();
// Product name of a display; empty when the id is unknown.
QString NameOf(quint32 displayId);

// True while the backend's own set stands in for Qt's screens.
bool IsReplaced();

// The callbacks run on the main thread, outside every lock. Registering the
// same pair twice keeps one registration. False when nothing changed.
bool RegisterChangeCallback(ChangeCallback callback, void* userInfo);
bool RemoveChangeCallback(ChangeCallback callback, void* userInfo);

} // namespace Displays
} // namespace Platform
