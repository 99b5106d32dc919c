// What each backend (a folder below platform/, chosen at configure time)
// supplies to the backend-independent parts of platform/: processes and
// displays of its own beside the system's, and the hot-key grab to use when
// no X11 display can be opened. Only platform/ includes this.
#pragma once

#include "platform/PlatformDisplays.h"
#include "platform/PlatformHotKeys.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace Platform {
namespace Backend {

// Executable path of a process the backend runs itself; `known` is false
// (and the result empty) when `pid` is none of them.
QString OwnProcessPath(qint64 pid, bool* known);
// Ends the backend's own processes whose executable path `match` accepts;
// returns how many.
int EndOwnProcesses(const std::function<bool(const QString&)>& match);

// Read once, before the displays are first listed: a display set that
// stands in for Qt's screens from the start. False to use Qt's screens.
bool InitialDisplays(std::vector<DisplayDesc>& out);

// The hot-key grab when the X11 display cannot be opened.
std::unique_ptr<HotKeys::Backend> FallbackHotKeys();

} // namespace Backend

namespace Displays {

// For backends: replaces the listed displays by `displays` (ids 0 numbered by
// position from 1) or, after RestoreSystemSet, goes back to Qt's screens;
// the change callbacks hear of every display that changed.
void ReplaceSystemSet(const std::vector<DisplayDesc>& displays);
void RestoreSystemSet();

} // namespace Displays
} // namespace Platform
