// The configuration application's mailbox: the server link, the device model
// and the shell post and receive through it. Made after the shell's
// single-instance lock.
#include "common/ipc/ZLocalMail.h"

ZLocalMail g_Mail __attribute__((init_priority(300)));
