// Process-wide objects of the configuration application, in the order they
// are made (g_Log lives with the common library).
#include "app/shell/ZAppGlobals.h"
#include "common/ipc/ZLocalMail.h"

ZLockObj g_AppLock __attribute__((init_priority(150)));
ZLocalMail g_Mail __attribute__((init_priority(300)));
MainWindow* g_pMainWindow = nullptr;
int g_nSkinType = 1;
