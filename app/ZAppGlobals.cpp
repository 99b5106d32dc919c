// Process-wide objects of the configuration application.
#include "common/ipc/ZLocalMail.h"

ZLocalMail g_Mail;
