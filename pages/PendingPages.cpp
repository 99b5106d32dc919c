/*
 * Supplies the empty body of ShowVKeyBoard, which ignores its arguments.
 */
#include "pages/PendingPages.h"

void ZVKeyBoardWnd::ShowVKeyBoard(QString, QString, bool, int) {}
