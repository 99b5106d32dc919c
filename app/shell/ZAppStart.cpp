#include "app/shell/ZAppStart.h"
#include "model/DevInterface.h"
#include "app/MainWindow.h"
#include "app/ZFileNoticeDlg.h"
#include "app/ZLoopAdDataSource.h"
#include "model/ZPenList.h"
#include "model/ZSystemSetting.h"
#include "app/shell/ZAppGlobals.h"
#include "app/shell/ZApplication.h"
#include "app/shell/ZQtTranslation.h"
#include "pages/vkeyboard/ZVKeyBoardWnd.h"
#include "model/ZMacWindow.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZFileNotice.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLockObj.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZDevImgMng.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZResLoader.h"
#include "common/res/ZTestCfg.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/res/ZQtMessageLog.h"
#include "common/sys/ZSys.h"
#include "common/text/ZLangMng.h"
#include "common/text/ZTextConvert.h"
#include "platform/PlatformTermination.h"
#include "platform/ZShmSegment.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/LatestText.h"
#include "settings/store/StoreSaver.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZUI.h"
#include "skin/sProperty_UI.h"
#include "services/plugins/ZPluginMng.h"
#include "services/update/ZNetEnd.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace {
const char* const kTabletBundleId = "com.pellan.pellantablet";
const char* const kDriverBundleId = "com.pellan.pellandriver";
// How long the end waits for the saves of the settings still asked for.
constexpr int kSaverFinishMs = 15000;

// A read of the user's files at start-up, on the store's own thread: the
// window's thread waits for it, the store's takes what it read meanwhile.
void ReadOffThisThread(std::function<void()> read)
{
    StoreSaver::RunAndWait(std::move(read));
}
} // namespace

void ZAppStart::PrepareServices()
{
    // What cannot be read of the user's files is told on screen, from the
    // first file on.
    ZFileNoticeDlg::Listen();
    AppConfig::Init(ZResLoader::GetJson(QStringLiteral("cfg/AppCfg.json")));
    // The window's thread leaves the user's settings files to the store's
    // own thread (StoreSaver), the reads at start-up too: it waits for each.
    IEKeySetting::KeepFileOff(std::this_thread::get_id());
    ReadOffThisThread([] { ZSystemSetting::Init(); });
    g_nSkinType = ZSystemSetting::GetSkin();
    ZResLoader::SetResRoot(g_nSkinType != 0 ? QStringLiteral("skin/UI/") : QStringLiteral("skin/UI_light/"));
    // The bare name first; the archive reader falls back to the skin root.
    ZColorCfg::Init(ZResLoader::GetJson(QStringLiteral("Color.json")));
    // A thumb that shows where the view lies.
    ZScrollBarUI::s_dwThumbColor = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ScrollBar_Thumb")));
    ZUI::SetToolTipColours(QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ToolTip_BK"))),
                           QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ToolTip_Text"))));
    ZTestCfg::Init();
    ZTextConvert::Init(QString());
    ReadOffThisThread([] { ZPenList::Init(); });
    ZTextConvert::SetCurLangName(ZSystemSetting::GetLanguage());
    ZQtTranslation::Load(ZTextConvert::GetCurLangName());
    ZDevImgMng::InitDevImgMng();
    QString cfgWhy, layoutWhy;
    const bool cfg = IDevCfg::LoadDevCfg(&cfgWhy);
    const bool layout = IDevLayout::LoadDevMarkInfo(&layoutWhy);
    if (!cfg || !layout) {
        const QString why = cfg ? layoutWhy : layout ? cfgWhy : cfgWhy + QStringLiteral("; ") + layoutWhy;
        ZFileNotice::Tell({sFileNotice::ModelData, ZGlobal::GetResPath() + QStringLiteral("/data.rs"), QString(), why,
                           sFileNotice::Nothing, QString()});
    }
    IEKeySetting::Init();
    ReadOffThisThread([] { IEKeySetting::LoadConfig(); });
    PluginMng::ZPluginMng::InitPluginMng();
    ReadOffThisThread([] { ZVKeyboardMng::Load(); });
    AD_DefaultCfg::InitDefaultCfg();
    sProperty_UI::SetHook_Destruct(ZLangMng::HookFunc_UIDestruct);
    sProperty_UI::SetHook_SetText(ZLangMng::HookFunc_SetText);
}

namespace {

// Benchmarks only: with PELLAN_BENCH_STALLS naming a file, each time the
// window's thread came back to its event loop late (a 1 ms timer's tick
// 2 ms or more after the one before) a line "FROM_NS TO_NS" of the
// monotonic clock is appended to it (bench/bench_window_stall reads them).
void LogStalls(QObject* owner)
{
    const QString path = qEnvironmentVariable("PELLAN_BENCH_STALLS");
    if (path.isEmpty())
        return;
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::Append | QIODevice::Unbuffered))
        return;
    auto* timer = new QTimer(owner);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1);
    auto last = std::make_shared<qint64>(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs());
    QObject::connect(timer, &QTimer::timeout, [file, last] {
        const qint64 now = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
        if (now - *last >= 2000000)
            file->write(QByteArray::number(*last) + ' ' + QByteArray::number(now) + '\n');
        *last = now;
    });
    timer->start();
}

} // namespace

namespace {
// Start-up of a new version: the accessibility permission of both programs
// would be reset on the desktop the programs were made for; there is no
// such permission store here.
void FirstRunActions()
{
    for (const char* id : {kTabletBundleId, kDriverBundleId})
        g_Log.WriteLog(QStringLiteral("tccutil reset Accessibility %1: not needed here").arg(id));
    ZSystemSetting::SetFirstInstall(false);
    ZCmd::PostCmd(QStringLiteral("CMD_ShowGuidPage"));
    ZSys::SetAutomRun(QString(), true);
}
} // namespace

namespace {
// The end of every run that got as far as its window, whichever way its
// loop ended (the tray's quit, a request of the system, an exception): each
// step runs even when one before it threw. False when one threw.
bool EndRun(std::unique_ptr<MainWindow>& window, ZShmSegment& single)
{
    const std::function<void()> steps[] = {
        [] { ZFileNoticeDlg::Stop(); },
        // Shutting down: a further request ends the program once the
        // driver is told to end.
        [] { Platform::Termination::ShuttingDown(); },
        [] { g_Mail.StopRecv(); },
        // The driver is told to end first, within the grace of a further
        // request: mail 21 goes into its box after the mails posted before
        // it, whatever the store's thread still does.
        [] { DevInterface::Close(); },
        // The settings files' writes asked off the window's thread are in
        // the files, with those that did not land before (a full disk); a
        // reload is no longer needed and is given up.
        [] { LatestText::WriteAllAtTheEnd(); },
        [] { StoreSaver::Finish(kSaverFinishMs); },
        [] { ZVKeyboardMng::Release(); },
        [] { DevInterface::ReleaseInstance(); },
        [] { g_Mail.Flush(); },
        [&window] { window.reset(); },
        // The threads that used the network have ended before the
        // application object goes.
        [] { ZNetEnd::End(); },
        [&single] { single.Detach(); },
        [] { IEKeySetting::CloseStoreLock(); },
        [] { g_AppLock.Close(); },
        [] { g_Mail.CloseMail(); },
        // The driver is told to end and this program's named objects are
        // gone: a further request that waits ends the program now.
        [] { Platform::Termination::Released(); },
    };
    bool whole = true;
    for (const std::function<void()>& step : steps) {
        try {
            step();
        } catch (const std::exception& error) {
            g_Log.WriteLog(QStringLiteral("Exception at the end:") + QString::fromUtf8(error.what()));
            whole = false;
        }
    }
    return whole;
}

// The program's files are written and its named objects given back: what is
// left in memory (the settings tree of a large file takes seconds to free)
// goes with the process. The sanitizer build returns and frees it, for its
// leak check.
int Leave(int code)
{
#ifndef __SANITIZE_ADDRESS__
    Platform::Termination::EndProcess(code);
#endif
    return code;
}
} // namespace

QString ZAppStart::SingleCheckKey()
{
    return QStringLiteral("PellanSingleCheck");
}

QString ZAppStart::MainWindowLockName()
{
    return AppConfig::GetBrandName() + QStringLiteral("Pellan_MainUIWnd");
}

bool ZAppStart::IsOtherInstanceAlive()
{
    return ZLocalMail::IsExistMail(AppConfig::GetMail_CfgApp())
        || ZLockObj::IsExistLock(MainWindowLockName());
}

int ZAppStart::Run(int& argc, char** argv)
{
    qInstallMessageHandler(myMessageOutput);
    auto app = std::make_unique<ZApplication>(argc, argv);
    // Ended by the system (SIGTERM, logout): the way out of the tray's quit,
    // so that the driver is told to end too. Handled from the first moment:
    // a request before the main loop waits for it, and the window made by
    // then closes as after the tray's quit.
    QPointer<MainWindow> quit;
    bool endAsked = false;
    Platform::Termination::OnRequest([&quit, &endAsked] {
        endAsked = true;
        if (quit)
            quit->CloseApp();
    });
    // From here the program holds what it gives back before it ends (its
    // named objects, from the settings store's lock on, and the driver the
    // window starts): an end the system asks for again waits until the
    // driver is told to end and they are gone, within the grace.
    Platform::Termination::Holding();
    // The application watches the mouse for the hover of visible keyboards.
    ZApplication::SetKeyboardVisibleQuery(&ZVKeyBoardWnd::IsExistVisibleWnd);
    Mac_SetupDockClickHandler();

    const QString logDir = ZGlobal::GetResPath() + QStringLiteral("/Pellan/Log");
    QDir().mkpath(logDir);
    g_Log.CreateLogFile(logDir + "/" + QCoreApplication::applicationName()
                            + QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm-ss") + ".txt",
                        false);
    QApplication::setWindowIcon(QIcon(ZGlobal::GetResPath() + QStringLiteral("/Frame.icns")));

    if (!ZResLoader::SetResZip(ZGlobal::GetResPath() + QStringLiteral("/Res.rs"))) {
        g_Log.WriteLog(QStringLiteral("资源初始化失败 找不到Res.rs"));
        return kExitNoResources;
    }
    PrepareServices();

    // A segment whose owner is gone (a crash) does not lock the program out.
    ZShmSegment single(ZShmSegment::NativeKeyOf(SingleCheckKey()));
    if (single.Attach() && IsOtherInstanceAlive()) {
        Json::Value mail;
        mail["cmd"] = 760000;
        // The running program may be taking another mail just now.
        ZLocalMail::SendMail(AppConfig::GetMail_CfgApp(), mail, 5000);
        StoreSaver::Finish(kSaverFinishMs);
        single.Detach();
        return Leave(0);
    }
    if (!single.IsAttached())
        single.Create(64);
    g_AppLock.CreateLock(MainWindowLockName(), true);

    ZCmd::InitCmdObj();
    auto window = std::make_unique<MainWindow>(nullptr);
    quit = window.get();
    window->InitDlg();
    window->show();
    LogStalls(window.get());

    int code = 0;
    QString failure;
    try {
        if (ZSystemSetting::IsFirstInstall())
            FirstRunActions();
        else
            ZCmd::PostCmd(ZMsg::HideWnd);
        if (endAsked)
            window->CloseApp();
        else
            code = app->exec();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        g_Log.WriteLog(QStringLiteral("Exception:") + failure);
        code = kExitException;
    }
    if (!EndRun(window, single))
        code = kExitException;
    if (!failure.isEmpty())
        QMessageBox::critical(nullptr, QStringLiteral("异常"), failure, QMessageBox::Ok);
    return Leave(code);
}
