// Displays as the system lists them: Qt's screens, or a simulated set when
// one is configured (environment variable PELLAN_SIM_DISPLAYS or the setter),
// and the reconfiguration notice. Thread-safe.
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

// Environment variable with a simulated set, read once at first use:
// "x,y,width,height[,name];..." (the name is the rest of the entry).
constexpr const char* kEnvVar = "PELLAN_SIM_DISPLAYS";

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

bool IsSimulated();
// Replaces the display set by a simulated one (an empty list is allowed)
// and notifies the callbacks of every display that changed.
void SetSimulated(const std::vector<DisplayDesc>& displays);
// Back to Qt's screens (notifying as above).
void ClearSimulated();
// Parses the environment variable's form; false (and `out` empty) on any
// malformed entry or an empty text.
bool ParseSpec(const QString& text, std::vector<DisplayDesc>& out);

// The callbacks run on the main thread, outside every lock. Registering the
// same pair twice keeps one registration. False when nothing changed.
bool RegisterChangeCallback(ChangeCallback callback, void* userInfo);
bool RemoveChangeCallback(ChangeCallback callback, void* userInfo);

} // namespace Displays
} // namespace Platform
