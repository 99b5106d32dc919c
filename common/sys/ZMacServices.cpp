/*
 * Switches start at login on and off through an autostart entry, and passes Dock icon and
 * accessibility requests to the platform layer. The entry itself is the only record of the
 * setting, so nothing is cached here.
 */
#include "common/sys/ZMacServices.h"

#include "platform/PlatformApp.h"
#include "platform/PlatformAutostart.h"
#include "platform/PlatformSession.h"

#include <QtDebug>

void Mac_SetAutoStart(bool on)
{
    if (on)
        SetStartUpWithLogin();
    else
        DisableStartWithLogin();
}

void SetStartUpWithLogin()
{
    const QString id = Platform::App::BundleIdentifier();
    // An existing entry is kept as it is, even if it holds another executable path or other
    // arguments.
    if (Platform::Autostart::Exists(id))
        return;
    const QStringList args{QStringLiteral("-runMode"), QStringLiteral("autoLaunched")};
    // A failed write is only logged; callers learn the outcome by asking Mac_IsStartUpWithLogin.
    if (!Platform::Autostart::Write(id, Platform::App::ExecutablePath(), args))
        qWarning() << "start at login: cannot write" << Platform::Autostart::EntryPath(id);
}

void DisableStartWithLogin()
{
    const QString id = Platform::App::BundleIdentifier();
    if (!Platform::Autostart::Remove(id))
        qWarning() << "start at login: cannot remove" << Platform::Autostart::EntryPath(id);
}

bool Mac_IsStartUpWithLogin()
{
    return Platform::Autostart::Exists(Platform::App::BundleIdentifier());
}

void Mac_HideDockIcon()
{
    Platform::Session::HideDockIcon();
}

void Mac_TrustCheck()
{
    if (!Platform::Session::IsTrusted())
        Platform::Session::PromptForTrust();
}
