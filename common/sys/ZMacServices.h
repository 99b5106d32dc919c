// Start at login, Dock icon and accessibility trust.
#pragma once

// Start at login is an autostart entry named after the running program's
// bundle identifier; it is on exactly when that entry exists.
void Mac_SetAutoStart(bool on);
// Writes the entry unless something already exists at its path.
void SetStartUpWithLogin();
void DisableStartWithLogin();
bool Mac_IsStartUpWithLogin();

// The program runs without a Dock icon.
void Mac_HideDockIcon();
// Asks the user for the accessibility permission unless it is granted.
void Mac_TrustCheck();
