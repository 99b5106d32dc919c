// Window helpers: the Dock-icon click and floating panels that
// stay above other windows without taking the keyboard focus.
#pragma once
class QWidget;

// There is no Dock here: nothing is installed.
void Mac_SetupDockClickHandler();
// A click on the program's icon: brings the main window up or minimizes it.
bool Mac_DockClickHandler();
// Makes `widget` a non-activating, always-on-top tool window at the top left
// of the primary screen on the first call; later calls keep it where the
// widget is and show it again without activating it.
void Mac_SetWindNotActive2(QWidget* widget);
void Mac_AcceptMouseEvent(QWidget* widget);
void Mac_EnableMove(QWidget* widget, bool enable);
void Mac_SetWndToTop(QWidget* widget, bool top);
