// The main window's bus commands and mails.
#include "app/MainWindow.h"

#include "model/DevInterface.h"
#include "app/ZLoopAdDataSource.h"
#include "model/ZSystemSetting.h"
#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/ipc/ZLocalMail.h"
#include "common/res/ZLogFile.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZSys.h"
#include "common/text/ZStrCoding.h"
#include "pages/device/ZDevSettingPage.h"
#include "pages/device/ZDigitalPenPage.h"
#include "pages/device/ZSeniorSettingPage.h"
#include "pages/device/ZPreciseModeWnd.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "pages/device/ZWorkAreaPage.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "pages/keys/ZShowEKeyValueDlg.h"
#include "pages/services/ZGuidPage.h"
#include "pages/services/ZSysSettingPage.h"
#include "services/server/ITabletServer.h"
#include "services/update/ZUser.h"
#include "skin/ZMenuBar.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZButton.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>

// The chain stops at the first name that matches, and an unknown name falls through without
// effect. What param.vParam holds depends on the command: plain text for ConfigIndexChanged, an
// object with SenderID and DownURL for AppNeedUpdate.
void MainWindow::OnCmd(QString name, sCmdParam& param)
{
    if (name == ZMsg::HideWnd) {
        hide();
    } else if (name == ZMsg::ShowWndMinimized) {
        showMinimized();
    } else if (name == ZMsg::ShowCfgWnd) {
        if (ZShowEKeyValueDlg::GetInstance(nullptr)->isVisible())
            return;
        // Qt reports a minimized window as visible, hence the second test: without it the command
        // would hide a minimized window instead of restoring it.
        if (isVisible() && !isMinimized())
            hide();
        else
            showNormal();
    } else if (name == ZMsg::ShowCfgWnd_Force) {
        ShowMainWnd();
    } else if (name == ZMsg::SetFocus) {
        // Waits on a timer, not on the GUI thread.
        QTimer::singleShot(300, this, [this] {
            setFocus(Qt::OtherFocusReason);
            raise();
            ZSys::SetForegroundWindow(int(winId()));
        });
    } else if (name == QLatin1String("DPIChanged")) {
    } else if (name == ZMsg::DevConnected) {
        OnConnected(param);
    } else if (name == ZMsg::DevDisConnected) {
        OnDisConnected(param);
    } else if (name == ZMsg::DevConfigChanged) {
        InitAppList(m_pAppListBox);
    } else if (name == ZMsg::ZAppListDlg_OK) {
        OnAppListDlgOK();
    } else if (name == ZMsg::ConfigIndexChanged) {
        if (ZJson::ToText(param.vParam) != QLatin1String("AppSelect"))
            InitAppList(m_pAppListBox);
    } else if (name == ZMsg::AddOneNewApp) {
        OnAddOneNewApp(param);
    } else if (name == ZMsg::TouchON || name == ZMsg::TouchOFF) {
        ZShowTouchStatusDlg::GetInstance(nullptr)->ShowModal(nullptr, name == ZMsg::TouchON);
    } else if (name == ZMsg::AppNeedUpdate) {
        // An answer whose SenderID is not kRequesterId belongs to somebody else's request and must
        // neither start a download nor raise the dot.
        if (ZJson::Int64(param.vParam, "SenderID") != kRequesterId)
            return;
        // Without automatic installation nothing is fetched here, only the dot is requested. A
        // finished download comes in separately, as mail 762002 in HandleMail.
        if (ZSystemSetting::IsAutoInstallUpdate())
            ITabletServer::DownNewVersion(ZJson::String(param.vParam, "DownURL"));
        else
            ZCmd::PostCmd(ZMsg::ShowAppNeedUpdateDot);
    } else if (name == QLatin1String("CMD_ShowGuidPage")) {
    } else if (name == ZMsg::UpDateDevList) {
        OnUpDateDevList();
    } else if (name == ZMsg::SwitchDev) {
        ZCmd::PostCmd(QStringLiteral("ShortcutPage_RelayoutItems"));
    } else if (name == ZMsg::SwitchToDevDetailPage) {
        m_pTabCtrl->ShowPage(2);
    }
}

// Brings the window in line with the device list as it is now, reusing the connect and disconnect
// handlers with an empty parameter because no single device caused the call.
void MainWindow::OnUpDateDevList()
{
    std::vector<QString> ids;
    DevInterface::GetDevList(ids);
    sCmdParam none;
    if (ids.empty()) {
        OnDisConnected(none);
        return;
    }
    // Only a user on tab 0 is moved to page 2; on another tab a change of the list does not
    // interrupt the work.
    if (m_pTabCtrl->m_pTabWidget->currentIndex() == 0)
        m_pTabCtrl->ShowPage(2);
    // An empty sDevType means that no device is current. Only then is the first listed one taken,
    // so plugging in a second device does not displace the current one. This precedes OnConnected
    // so that it can already find the choice; if GetDevInfo fails, the choice stays empty.
    if (DevInterface::GetCurTabletInfo().sDevType.isEmpty()) {
        sTabletInfo first;
        if (DevInterface::GetDevInfo(ids.front(), first))
            DevInterface::SetCurTabletInfoEx(first);
    }
    OnConnected(none);
}

// Calls that act on the window itself are queued, so they run from its event loop after this
// function has returned. A mail that cannot be converted to JSON is dropped.
void MainWindow::HandleMail(int type, ZMemery& data)
{
    Json::Value mail;
    if (!ZLocalMail::MailToJson(type, data, mail))
        return;
    const int command = ZJson::Int(mail, "cmd");
    switch (command) {
    case 760000:
        ZCmd::PostCmd(ZMsg::ShowCfgWnd);
        break;
    case 760001:
        QMetaObject::invokeMethod(this, [this] { CloseApp(); }, Qt::QueuedConnection);
        break;
    case 762000: {
        Json::Value reply(Json::objectValue);
        reply["cmd"] = 761320;
        reply["DataPath"] = ZStrCoding::QStringToUTF8(AppConfig::GetDataPath());
        g_Mail.PostMail(AppConfig::GetMail_Server(), reply);
        break;
    }
    case 762001: {
        Json::Value pictures = mail["data"];
        ZLoopAdDataSource::SetData(pictures);   // hands over to the GUI thread itself
        ZCmd::PostCmd(QStringLiteral("UPDATE_LOOPADINFO"));
        break;
    }
    case 762002: {
        const Json::Value& state = mail["data"];
        // Any state other than 1 ends here without a prompt. The key really is spelled "statu" in
        // the mail.
        if (ZJson::Int(state, "statu") != 1)
            break;
        const QString path = ZJson::String(state, "FileSavePath");
        // The path is captured by value because the mail is gone by the time the queued call runs.
        // Calling directly would also hold up mail handling for as long as the modal prompt stays
        // open.
        QMetaObject::invokeMethod(this, [this, path] { OnNewVersionDownFinished(path); }, Qt::QueuedConnection);
        break;
    }
    default:
        DevInterface::OnMail(mail);
    }
}

QString MainWindow::DownloadFolder() { return AppConfig::GetDataPath() + QStringLiteral("/Download"); }

void MainWindow::OnNewVersionDownFinished(QString filePath)
{
    // The path comes from another program: only a file that really lies in
    // our download folder is offered for opening.
    const QFileInfo file(filePath);
    // Canonical paths have links and ".." resolved, so Download/../x is compared as the x outside
    // the folder. The result is empty for a path that does not exist.
    const QString folder = QFileInfo(DownloadFolder()).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    // The added slash keeps a sibling such as Download2/x from matching the prefix. The test for
    // an empty folder matters too: the prefix would shrink to "/", which every absolute path on a
    // Unix system begins with.
    if (!QDir::isAbsolutePath(filePath) || !file.isFile() || folder.isEmpty()
        || !real.startsWith(folder + QLatin1Char('/'))) {
        g_Log.WriteLog(QStringLiteral("Update file ignored: ") + filePath);
        return;
    }
    ZMsgDlg dlg(this, ZMsgDlg::BtnCancel | ZMsgDlg::BtnOK);
    dlg.setObjectName(QStringLiteral("MainWindow_UpdatePrompt"));
    // A download the user asked for on the settings page is announced as done.
    dlg.m_pTitle->SetText(g_User.m_nUpdateConfirmed ? QString::fromUtf8("新版本下载完毕")
                                                     : QString::fromUtf8("有新版本可以更新"));
    dlg.m_pText->SetText(QString::fromUtf8("是否立即安装？"));
    dlg.m_pBtnCancel->SetText(QString::fromUtf8("取消"));
    dlg.m_pBtnOK->SetText(QString::fromUtf8("确定"));
    // The resolved path is opened, not the one received, so it is the very path that was checked
    // above.
    if (dlg.DoModal() == 1)
        ZSys::OpenApp(real, QString());
}
