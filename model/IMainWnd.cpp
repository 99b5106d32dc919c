/*
 * Holds one unowned window pointer that the static calls read; passing null to Set unregisters it.
 */
#include "model/IMainWnd.h"

#include <utility>

namespace {
// Set and read on the GUI thread only.
IMainWnd* g_pWnd = nullptr;
} // namespace

IMainWnd::IMainWnd(QWidget* widget, std::function<void(const sCmdParam&)> administrators)
    : m_pWidget(widget), m_Administrators(std::move(administrators))
{
}

IMainWnd* IMainWnd::Get() { return g_pWnd; }

void IMainWnd::Set(IMainWnd* wnd) { g_pWnd = wnd; }

QWidget* IMainWnd::Widget() { return g_pWnd ? g_pWnd->m_pWidget : nullptr; }

void IMainWnd::OnAdministrators(const sCmdParam& param)
{
    // Calling an empty std::function throws, so a window built without one ignores the request.
    if (m_Administrators)
        m_Administrators(param);
}
