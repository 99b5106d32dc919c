#include "model/IMainWnd.h"

namespace {
// Set and read on the GUI thread only.
IMainWnd* g_pWnd = nullptr;
} // namespace

IMainWnd* IMainWnd::Get() { return g_pWnd; }

void IMainWnd::Set(IMainWnd* wnd) { g_pWnd = wnd; }

QWidget* IMainWnd::Widget() { return g_pWnd ? g_pWnd->MainWidget() : nullptr; }
