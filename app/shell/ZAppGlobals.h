// Process-wide objects of the configuration application.
#pragma once
#include "common/ipc/ZLockObj.h"

extern ZLockObj g_AppLock;          // the main window's single-instance lock
