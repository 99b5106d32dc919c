// Process-wide objects of the configuration application.
#pragma once
#include "common/ipc/ZLockObj.h"

class MainWindow;

extern ZLockObj g_AppLock;          // the main window's single-instance lock
extern MainWindow* g_pMainWindow;   // null outside the main window's lifetime
