// What the pages ask of the program's main window. The shell's window
// registers itself for its lifetime, with its widget and what it does for
// the pages; outside it there is none and the pages fall back to their own
// parents.
#pragma once

#include <functional>

class QWidget;
struct sCmdParam;

class IMainWnd {
public:
    // The registered window, or null.
    static IMainWnd* Get();
    static void Set(IMainWnd* wnd);
    // The registered window's widget, or null.
    static QWidget* Widget();

    // Opens the administrators' dialog (the "value" 1 of the command).
    void OnAdministrators(const sCmdParam& param);

protected:
    // `widget` is the window itself; `administrators` does what
    // OnAdministrators asks.
    IMainWnd(QWidget* widget, std::function<void(const sCmdParam&)> administrators);
    ~IMainWnd() = default;

private:
    QWidget* m_pWidget;
    std::function<void(const sCmdParam&)> m_Administrators;
};
