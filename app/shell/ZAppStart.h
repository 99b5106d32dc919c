// The configuration application's process frame: start-up, the single
// instance, the event loop and shutdown.
#pragma once
#include <QString>

namespace ZAppStart {
// Exit codes besides 0 and the event loop's own.
constexpr int kExitNoResources = 1;
constexpr int kExitException = 2;

// The whole program; returns its exit code.
int Run(int& argc, char** argv);
// Loads what the windows need once "Res.rs" is open: brand, program
// settings, skin and colours, texts, pens, device pictures and catalogues,
// the settings store, plugins and virtual keyboards.
void PrepareServices();

// Names of the single-instance segment and of the main window's lock.
QString SingleCheckKey();
QString MainWindowLockName();   // brand name + "Pellan_MainUIWnd"
// Whether another live instance owns the main window (its mailbox or lock).
bool IsOtherInstanceAlive();
} // namespace ZAppStart
