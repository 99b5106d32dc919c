/*
 * Answers operating-system questions by forwarding to the Platform layer and the Mac_ functions,
 * holding no state of its own. Process queries share one path: window owners or the front
 * application give a process id, and GetProcessPathByPID turns it into a path. The requests it
 * does not carry out return false or a null string.
 */
#include "common/sys/ZSysMac.h"

#include "common/sys/ZMacServices.h"
#include "platform/PlatformDisplays.h"
#include "platform/PlatformWindows.h"
#include "platform/ProcessPath.h"

QString ZSysMac::GetProcessPathByPID(unsigned int pid)
{
    return Platform::ApplicationPath(pid);
}

QString ZSysMac::ErrCodeToString(int)
{
    return QString();
}

void ZSysMac::GetAllProcessInfo(std::vector<ZQX::sProcesssInfo>& list)
{
    GetAllUIProcessInfo(list);
}

void ZSysMac::GetAllUIProcessInfo(std::vector<ZQX::sProcesssInfo>& list)
{
    // Old entries go first, so a reused vector holds just this snapshot.
    list.clear();
    for (qint32 pid : Platform::Windows::WindowOwners()) {
        ZQX::sProcesssInfo info;
        info.pid = pid;
        info.path = GetProcessPathByPID(static_cast<unsigned int>(pid));
        list.push_back(info);
    }
}

QString ZSysMac::GetAppPathOfForegroundWindow()
{
    const qint32 pid = Platform::Windows::FrontApplication();
    // Process id 0 means no front application, so no path is looked up.
    return pid ? GetProcessPathByPID(static_cast<unsigned int>(pid)) : QString();
}

bool ZSysMac::SetForegroundWindow(int)
{
    return false;
}

bool ZSysMac::RunAppAsAdmin(QString, QString, int, bool)
{
    return false;
}

bool ZSysMac::SetAutomRun(bool on)
{
    Mac_SetAutoStart(on);
    // Reads the setting back, so true means the wanted state holds, even when it already did.
    return Mac_IsStartUpWithLogin() == on;
}

bool ZSysMac::IsAutomRun()
{
    return Mac_IsStartUpWithLogin();
}

bool ZSysMac::IsAdmin()
{
    return false;
}

bool ZSysMac::IsSupportInject()
{
    return false;
}

std::string ZSysMac::GetDisplayName(unsigned int displayId)
{
    return Mac_ScreenNameForDisplay(displayId);
}

void ZSysMac::GetDisplayInfo(std::vector<sDisplayInfo>& list)
{
    Mac_GetDisplayInfo(list);
}

void ZSysMac::RegisterDisplayChangedCallback(DisplayChangedCallback callback, void* userInfo)
{
    Platform::Displays::RegisterChangeCallback(callback, userInfo);
}

void ZSysMac::RemoveDisplayChangedCallback(DisplayChangedCallback callback, void* userInfo)
{
    Platform::Displays::RemoveChangeCallback(callback, userInfo);
}

void ZSysMac::HideDockIcon()
{
    Mac_HideDockIcon();
}

void ZSysMac::TrustCheck()
{
    Mac_TrustCheck();
}
