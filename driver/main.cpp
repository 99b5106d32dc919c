// PellanDriver: background program that serves the tablets and answers the
// configuration application's mails until it is told to end (mail 21, or
// SIGTERM, SIGINT or SIGHUP, which end it the same way; a second one ends it
// once its tablets have let go what they held down, its last settings are
// written and its mailbox and instance are gone).
#include "common/bus/ZCmd.h"
#include "common/ipc/ZNameObj.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZQtMessageLog.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSysMac.h"
#include "driver/DriverExit.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZDevLayout.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/mail/ZUser.h"
#include "driver/sys/AppConfig.h"
#include "driver/translate/ITabletEvent.h"
#include "driver/transport/ZBleFinder.h"
#include "platform/PlatformControlChannel.h"
#include "platform/PlatformTermination.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    using namespace Drv;
    qInstallMessageHandler(myMessageOutput);
    QApplication app(argc, argv);
    ZSysMac::HideDockIcon();
    // Requests are handled by the main loop only, while the mailbox serves:
    // one that comes earlier waits for it.
    ZUser* serving = nullptr;
    bool endAsked = false;
    Platform::Termination::OnRequest([&serving, &endAsked] {
        g_Log.WriteLog(QStringLiteral("Driver asked to end by the system"));
        endAsked = true;
        if (serving)
            serving->Exit();
    });
    // From here the driver holds what it gives back before it ends (its named
    // objects, from the settings' locks on; the settings it still writes;
    // keys and buttons held down): an end the system asks for again waits
    // until it has, within the grace, instead of cutting the making of one.
    Platform::Termination::Holding();

    const QString logDir = ZGlobal::GetAppPath() + "/Pellan/Log";
    QDir().mkpath(logDir);
    // A driver started in the same second (a second instance) must not
    // truncate the running one's file.
    const QString logBase = logDir + "/" + QCoreApplication::applicationName()
        + QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm-ss");
    QString logPath = logBase + ".txt";
    for (int n = 1; QFileInfo::exists(logPath); ++n)
        logPath = logBase + "-" + QString::number(n) + ".txt";
    g_Log.CreateLogFile(logPath, false);

    ZUnZip resZip;
    if (!resZip.OpenZip(ZGlobal::GetAppPath() + "/Res.rs")) {
        g_Log.WriteLog(QString::fromUtf8("资源初始化失败 找不到Res.rs"));
        qWarning("PellanDriver: no Res.rs in %s", qPrintable(ZGlobal::GetAppPath()));
        return DriverExit::NoResources;
    }
    AppConfig::Init(resZip.GetJson("cfg/AppCfg.json"));
    ZEKConfig::Init();
    ZEKConfig::LoadConfig();
    // Without its catalogues the driver knows no model's keys nor names.
    const auto catalogue = [](bool read, const QString& why) {
        if (!read) {
            g_Log.WriteLog(QStringLiteral("Device catalogue not read: %1").arg(why));
            qWarning("PellanDriver: device catalogue not read: %s", qPrintable(why));
        }
    };
    QString why;
    catalogue(IDevCfg::LoadDevCfg(&why), why);

    const QString instanceName = AppConfig::GetBrandName() + "_Diver@Instance";
    if (ZNameObj::IsExist(instanceName))
        return DriverExit::Normal;   // another driver of this brand runs
    ZNameObj instance;
    instance.Create(instanceName);
    catalogue(ZDevLayout::LoadConfig(&why), why);

    ZCmd::InitCmdObj();
    int result = DriverExit::Normal;
    {
        ZUser user;
        if (!user.Init()) {
            g_Log.WriteLog(QStringLiteral("g_User.Init() fail!"));
            qWarning("PellanDriver: cannot create the mailbox %s: %s", qPrintable(AppConfig::GetMail_Driver()),
                     qPrintable(user.InitError()));
            instance.Destroy();
            return DriverExit::NoMailbox;
        }
        QString channelError;
        if (!Platform::ControlChannel::Serve(&channelError)) {
            g_Log.WriteLog(QStringLiteral("Control channel not served: %1").arg(channelError));
            qWarning("PellanDriver: control channel not served: %s", qPrintable(channelError));
        }
        TlKeyboard::Init();
        user.StartWork();
        serving = &user;
        if (!endAsked)
            result = app.exec();
        serving = nullptr;
        // Shutting down: a further request ends the driver once what the
        // tablets hold down is let go.
        Platform::Termination::ShuttingDown();
        // The tablets end first: their read threads stop before anything they
        // use goes (the keyboard connection, the control channel, the mailbox).
        user.CleanUp();
        user.StopWork();
        TlKeyboard::Release();
        // Watchers of the channel see the last events go out.
        Platform::ControlChannel::Close();
    }
    Ble_StopDevScan();   // before the platform's own state goes at exit
    ZEKConfig::FinishWrites(5000);   // the tablets' last setting changes
    instance.Destroy();
    Platform::Termination::Released();
    return result;
}
