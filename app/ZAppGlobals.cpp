// Process-wide objects of the configuration application, in the order they
// are made (g_Log lives with the common library, g_Mail with the server link).
#include "app/shell/ZAppGlobals.h"

ZLockObj g_AppLock __attribute__((init_priority(150)));
