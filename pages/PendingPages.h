// Stand-ins for pages, pop-ups and overlays that the main window and the
// device hub create or call but that are not in this tree yet. Each keeps
// the name and the members its callers use, with the least behaviour; the
// real classes replace them (and this file) when they arrive.
#pragma once

#include "skin/ZControlUI.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// Floating virtual-keyboard windows.
class ZVKeyBoardWnd {
public:
    static void CloseAllWnd() {}
    static bool IsExistVisibleWnd() { return false; }
    static void ShowVKeyBoard(QString devType, QString guid, bool force, int mode);
    static bool IsVisible(QString, QString) { return false; }
};
