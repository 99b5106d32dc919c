// Back end of ZSys: the operating-system services, reached through platform/.
#pragma once

#include "common/sys/ZDisplay.h"
#include "common/sys/ZQXHelpers.h"

#include <QString>
#include <string>
#include <vector>

class ZSysMac {
public:
    ZSysMac() = default;
    ~ZSysMac() = default;

    // Full path of the executable of process `pid`; empty when there is none.
    static QString GetProcessPathByPID(unsigned int pid);

    static QString ErrCodeToString(int code);    // null text for every code
    static void GetAllProcessInfo(std::vector<ZQX::sProcesssInfo>& list);
    // One entry per process that owns a window, by ascending process id.
    static void GetAllUIProcessInfo(std::vector<ZQX::sProcesssInfo>& list);
    // Executable of the owner of the frontmost on-screen normal window.
    static QString GetAppPathOfForegroundWindow();
    static bool SetForegroundWindow(int window);                             // false
    static bool RunAppAsAdmin(QString path, QString param, int show, bool wait);   // false
    static bool SetAutomRun(bool on);
    static bool IsAutomRun();
    static bool IsAdmin();            // false
    static bool IsSupportInject();    // false

    // Displays.
    using DisplayChangedCallback = void (*)(quint32 displayId, quint32 flags, void* userInfo);
    static std::string GetDisplayName(unsigned int displayId);
    static void GetDisplayInfo(std::vector<sDisplayInfo>& list);
    static void RegisterDisplayChangedCallback(DisplayChangedCallback callback, void* userInfo);
    static void RemoveDisplayChangedCallback(DisplayChangedCallback callback, void* userInfo);

    // Dock icon and accessibility.
    static void HideDockIcon();
    static void TrustCheck();
};
