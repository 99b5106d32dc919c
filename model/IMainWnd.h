// What the pages ask of the program's main window. The shell's window
// registers itself for its lifetime; outside it there is none and the pages
// fall back to their own parents.
#pragma once

class QWidget;
struct sCmdParam;

class IMainWnd {
public:
    // The registered window, or null.
    static IMainWnd* Get();
    static void Set(IMainWnd* wnd);
    // The registered window's widget, or null.
    static QWidget* Widget();

    virtual QWidget* MainWidget() = 0;
    // Opens the administrators' dialog (the "value" 1 of the command).
    virtual void OnAdministrators(const sCmdParam& param) = 0;

protected:
    virtual ~IMainWnd() = default;
};
