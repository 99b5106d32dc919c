#include "app/MainWindow.h"
#include "app/DevInterface.h"
#include "app/shell/ZAppGlobals.h"
#include "app/shell/ZHotKeyMng.h"
#include "common/base/ZMemery.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/ipc/ZLocalMail.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZTextConvert.h"
#include <QCoreApplication>

MainWindow* MainWindow::m_pMainWind = nullptr;

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    m_pMainWind = this;
    g_pMainWindow = this;
    setFixedSize(1000, 670);
    setWindowTitle(AppConfig::GetWndTitle());
}

MainWindow::~MainWindow()
{
    g_Mail.StopRecv();
    g_pMainWindow = nullptr;
    m_pMainWind = nullptr;
}

void MainWindow::InitDlg()
{
    m_Tray.SetIcon(ZResLoader::GetIcon(QStringLiteral("offline.ico")));
    m_Tray.SetToolTip(AppConfig::GetWndTitle());
    m_Tray.AddItem(QStringLiteral("TRAY_ITEM_CLOSE"), ZTextConvert::Text(QStringLiteral("退出")));
    connect(&m_Tray, &ZTray::TrayMenuItemClicked, this, &MainWindow::OnTrayMenuItemClicked);
    connect(&m_Tray.TrayIcon(), &QSystemTrayIcon::activated, this, &MainWindow::OnTrayActivated);
    // Without a tray host the program runs on; the window is reached by a second start.
    m_Tray.Show(QSystemTrayIcon::isSystemTrayAvailable());
    connect(ZHotKeyMng::GetInstance(), &ZHotKeyMng::HotKeyActivated, this, &MainWindow::OnHotKeyActivated);

    g_Mail.CreateMail(AppConfig::GetMail_CfgApp(), this);
    DevInterface::StartWork();
    g_Mail.StartRecv();
}

void MainWindow::HandleMail(int type, ZMemery& data)
{
    Json::Value mail;
    if (!ZLocalMail::MailToJson(type, data, mail) || !mail.isObject())
        return;
    const Json::Value& cmd = mail["cmd"];
    const int command = cmd.isIntegral() ? cmd.asInt() : 0;
    if (command == 760000)
        ZCmd::PostCmd(ZMsg::ShowCfgWnd);
    else if (command == 760001)
        QMetaObject::invokeMethod(this, [this] { CloseApp(); }, Qt::QueuedConnection);
    else
        DevInterface::OnMail(mail);
}

void MainWindow::OnCmd(QString name, sCmdParam&)
{
    if (name == ZMsg::HideWnd) {
        hide();
    } else if (name == ZMsg::ShowCfgWnd) {
        if (isVisible() && !isMinimized())
            hide();
        else
            showNormal();
    } else if (name == ZMsg::ShowCfgWnd_Force) {
        ShowMainWnd();
    }
}

void MainWindow::ShowMainWnd()
{
    if (isHidden() || isMinimized())
        showNormal();
    else
        showMinimized();
}

void MainWindow::CloseApp()
{
    g_Mail.StopRecv();
    close();
    QCoreApplication::exit(0);
}

void MainWindow::OnHotKeyActivated(CString name)
{
    if (name == QLatin1String("ShowMainWnd"))
        ShowMainWnd();
    else if (name == QLatin1String("CheckScreen"))
        ZCmd::PostCmd(QStringLiteral("HotKeySwitchDisplay"));
}

void MainWindow::OnTrayMenuItemClicked(CString id)
{
    if (id == QLatin1String("TRAY_ITEM_CLOSE"))
        CloseApp();
}

void MainWindow::OnTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        OnHotKeyActivated(QStringLiteral("ShowMainWnd"));
}
