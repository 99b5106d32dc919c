/*
 * Builds the frameless window and ties it to the tray, the hot keys, the timers and the mails. The
 * constructor builds the widgets; InitDlg has to follow to start the timers, the tray and the
 * mail. Clicks arrive at OnBtnClicked and are told apart by the button's object name, while
 * OnConnected and OnDisConnected switch the background, the tray icon and the application bar
 * together. m_bConnected and the tab index decide whether the bar shows, and m_strAppBarDev
 * whether its cells are rebuilt. Hiding the window leaves the program running; CloseApp and a
 * successful administrator relaunch end the event loop.
 */
#include "app/MainWindow.h"

#include "model/DevInterface.h"
#include "pages/device/ZAppListDlg.h"
#include "app/ZDevListPage.h"
#include "app/ZDisconnectedPage.h"
#include "app/ZLoopAdDataSource.h"
#include "model/ZSystemSetting.h"
#include "app/shell/ZAppGlobals.h"
#include "model/ZHotKeyMng.h"
#include "common/base/ZJsonRead.h"
#include "common/base/ZMemery.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZDirObj.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLockObj.h"
#include "common/res/CZipFile.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/res/ZTestCfg.h"
#include "common/res/ZUnZip.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZTextConvert.h"
#include "pages/device/ZDevSettingPage.h"
#include "pages/device/ZDigitalPenPage.h"
#include "pages/device/ZSeniorSettingPage.h"
#include "pages/device/ZPreciseModeWnd.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "pages/device/ZWorkAreaPage.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZModWnd.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "pages/keys/ZShowEKeyValueDlg.h"
#include "pages/services/ZGuidPage.h"
#include "pages/services/ZSysSettingPage.h"
#include "pages/device/ZDevDetailPage.h"
#include "pages/vkeyboard/ZVKeyBoardWnd.h"
#include "services/server/ITabletServer.h"
#include "services/update/ZUser.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/StoreSaver.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZMenuBar.h"
#include "skin/ZMsgDlg.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>

MainWindow* MainWindow::m_pMainWind = nullptr;

namespace {

// Build sets these flags and changeEvent compares against them after a minimise, so both must use
// this one value.
const Qt::WindowFlags kWindowFlags = Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
const int kSlideFrameMs = 15;

ZButton* TitleButton(const QString& name, const QString& image, const char* tip)
{
    ZButton* button = ZButton::Create(name, QString(), 0, 4, 12, 12);
    button->SetNormalImage(ZResLoader::GetImg(image), QString());
    button->setToolTip(ZTextConvert::Text(QString::fromUtf8(tip)));
    return button;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QDialog(parent), IMainWnd(this, [this](const sCmdParam& param) { RelaunchAsAdmin(param); })
{
    // Set before Build, so that Instance() and IMainWnd already answer while the child pages are
    // being constructed.
    m_pMainWind = this;
    IMainWnd::Set(this);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MouseTracking);
    Build();
    setWindowTitle(AppConfig::GetWndTitle());
    installEventFilter(this);
    m_SlideTimer.setInterval(kSlideFrameMs);
    m_ScrollTimer.setInterval(30);
}

MainWindow::~MainWindow()
{
    g_Mail.StopRecv();
    // Children dying below must not reach a window that is half gone.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    removeEventFilter(this);
    IMainWnd::Set(nullptr);
    m_pMainWind = nullptr;
}

void MainWindow::Build()
{
    setFixedSize(1000, 670);
    setWindowFlags(kWindowFlags);
    setAttribute(Qt::WA_WState_WindowOpacitySet);

    m_pRoot = new ZVBoxUI;
    m_pRoot->setObjectName(QStringLiteral("MainWindow_Root"));
    m_pRoot->m_clrBK = QColor(34, 32, 30, 255);
    SetRootBackground(QStringLiteral("unconnected.png"));

    m_pMenuBar = new ZMenuBar(this);
    m_pMenuBar->setFixedHeight(28);
    m_pMenuBar->m_bDrag = true;
    m_pRoot->Add(m_pMenuBar);
    auto* bar = new ZHBox;
    bar->addSpacing(10);
    ZButton* close = TitleButton(QStringLiteral("CloseWindows"), QStringLiteral("mac_close_normal.png"), "关闭");
    // Uses Qt's own clicked signal and goes straight to hide; the minimise button below uses the
    // skin's Clicked, which carries the button so that OnBtnClicked can read its name.
    connect(close, &ZButton::clicked, this, &QWidget::hide);
    connect(close, &ZButton::enter, this, &MainWindow::OnCloseBtnEnter);
    connect(close, &ZButton::leave, this, &MainWindow::OnCloseBtnLeave);
    bar->Add(close);
    bar->addSpacing(10);
    ZButton* min = TitleButton(QStringLiteral("MinWindows"), QStringLiteral("mac_min_normal.png"), "最小化");
    connect(min, &ZButton::Clicked, this, &MainWindow::OnBtnClicked);
    connect(min, &ZButton::enter, this, &MainWindow::OnMinBtnEnter);
    connect(min, &ZButton::leave, this, &MainWindow::OnMinBtnLeave);
    bar->Add(min);
    bar->addStretch();
    bar->addStretch();
    m_pMenuBar->setLayout(bar);

    auto* pages = new ZBoxUI(nullptr, true);
    pages->setObjectName(QStringLiteral("MainWindow_PageBox"));
    m_pRoot->Add(pages);
    m_pTabCtrl = new ZTabCtrl;
    m_pTabCtrl->setAutoFillBackground(false);
    // The order of these tabs is the page number used elsewhere: ShowPage(0) after a disconnect,
    // and 2 for the device page in ShowAppBar and OnBtnClicked.
    m_pTabCtrl->m_pTabWidget->addTab(new ZDisconnectedPage(nullptr), QStringLiteral("DisconnectedPage"));
    m_pTabCtrl->m_pTabWidget->addTab(new ZDevListPage(nullptr), QStringLiteral("DevListPage"));
    m_pTabCtrl->m_pTabWidget->addTab(new ZDevDetailPage(nullptr), QStringLiteral("DevDetailPage"));
    pages->Add(m_pTabCtrl);
    m_pSysSettingPage = new ZSysSettingPage(nullptr);
    m_pSysSettingPage->SetFloat(true);
    // It slides in over the pages: what lies under it must not show through.
    m_pSysSettingPage->SetBkColor(QColor::fromRgba(ZColorCfg::dwColor_MainWindow_Bk));
    m_pSysSettingPage->SetNormalBKImage(ZResLoader::GetImg(QStringLiteral("connected.png")), QString());
    pages->Add(m_pSysSettingPage);
    m_pSysSettingPage->setVisible(false);   // slides in on demand

    m_pAppBar = BuildAppCombo();
    m_pRoot->Add(m_pAppBar);
    m_pAppBar->setVisible(false);
    // Connected only now: the first addTab on an empty QTabWidget already emits currentChanged,
    // and ShowAppBar would then use m_pAppBar while it is still null.
    connect(m_pTabCtrl->m_pTabWidget, &QTabWidget::currentChanged, this, &MainWindow::ShowAppBar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pRoot);
}

// Skips only when the name matches and a picture is actually held, so a load that gave none is
// tried again at the next call.
void MainWindow::SetRootBackground(const QString& image)
{
    // Every device-list update asks again; the same picture is not set anew.
    if (image == m_strRootBk && m_pRoot->m_NormalBKImg.m_pImg)
        return;
    m_strRootBk = image;
    m_pRoot->SetNormalBKImage(ZResLoader::GetImg(image), QString());
    m_pRoot->update();
}

void MainWindow::InitDlg()
{
    connect(&m_UpdateTimer, &QTimer::timeout, this, &MainWindow::OnTimeOut_Updata);
    connect(&m_LoopAdTimer, &QTimer::timeout, this, &MainWindow::OnTimeOut_LoopAddQuery);
    // The first update check comes after 60 seconds and only once, as its slot stops the timer;
    // the carousel asks after one second and then slows itself to five minutes.
    m_UpdateTimer.start(60000);
    m_LoopAdTimer.start(1000);

    m_Tray.SetIcon(ZResLoader::GetIcon(QStringLiteral("offline.ico")));
    m_Tray.SetToolTip(AppConfig::GetWndTitle());
    m_Tray.AddItem(QStringLiteral("TRAY_ITEM_CLOSE"), ZTextConvert::Text(QStringLiteral("退出")));
    connect(&m_Tray, &ZTray::TrayMenuItemClicked, this, &MainWindow::OnTrayMenuItemClicked);
    connect(&m_Tray.TrayIcon(), &QSystemTrayIcon::activated, this, &MainWindow::OnTrayActivated);
    // Without a tray host the program runs on; the window is reached by a second start.
    m_Tray.Show(QSystemTrayIcon::isSystemTrayAvailable());
    connect(ZHotKeyMng::GetInstance(), &ZHotKeyMng::HotKeyActivated, this, &MainWindow::OnHotKeyActivated);

    // The mailbox is created first, then StartWork brings up the proxy on this thread, and only
    // then are mails let in, so that the first one finds its receiver ready.
    g_Mail.CreateMail(AppConfig::GetMail_CfgApp(), this);
    m_pSysSettingPage->setVisible(false);
    DevInterface::StartWork();
    g_Mail.StartRecv();

    if (auto* button = findChild<ZButton*>(QStringLiteral("ExportEKeyCfg")))
        button->setVisible(ZTestCfg::IsShowExportEKeyCfgBtn());
}

// ---- timers ----

void MainWindow::OnTimeOut_Updata()
{
    g_User.CheckUpdate(kRequesterId, QStringLiteral("SILENCE"));
    m_UpdateTimer.stop();
}

void MainWindow::OnTimeOut_LoopAddQuery()
{
    ITabletServer::StartServer(true);
    ITabletServer::UpdateLoopAdInfo();
    // setInterval on a running timer starts its period anew, so it is called just for the change
    // from 1000 ms to 300000 ms.
    if (m_LoopAdTimer.interval() != 300000)
        m_LoopAdTimer.setInterval(300000);
}

// ---- buttons ----

void MainWindow::OnBtnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    if (name == QLatin1String("CloseWindows")) {
        qDebug() << "OnBtnClicked BtnName_Close";
        hide();
    } else if (name == QLatin1String("MinWindows")) {
        // Adds CustomizeWindowHint for the minimise, so the flags no longer equal kWindowFlags;
        // that difference is what changeEvent looks for when the window comes back. setWindowFlags
        // hides the window, and showMinimized shows it again in its new state.
        setWindowFlags((windowFlags() & ~Qt::WindowTitleHint) | Qt::CustomizeWindowHint);
        showMinimized();
        OnMinBtnLeave();
    } else if (name == QLatin1String("ZButtonUI_toFirstPage")) {
        m_pTabCtrl->ShowPage(2);
    } else if (name == QLatin1String("ZSysSettingPage_ZButtonUI_BackUp")) {
        ShowSettingPage(false);
    } else if (name == QLatin1String("ZButtonUI_Setting")) {
        ShowSettingPage(true);
    }

    if (name == QLatin1String("ZButtonUI_AddApp"))
        OnAddApp();
    else if (name == QLatin1String("ZButtonUI_DeleApp"))
        OnDeleApp(button->m_strUserData);
    else if (name == QLatin1String("ZButtonUI_Left"))
        OnLeftScroll();
    else if (name == QLatin1String("ZButtonUI_Right"))
        OnRightScroll();
    else if (name == QLatin1String("ZButtonUI_DevSetting"))
        OnDevSetting();
}

void MainWindow::OnAddApp() { ZAppListDlg::Instance(nullptr)->ShowDlg(); }

void MainWindow::OnDevSetting() { ZDevSettingPage::GetInstance()->ShowModal(); }

// Both title buttons change together, whichever the pointer is over; a button that findChild does
// not find is skipped.
void MainWindow::SetTitleButtonImages(bool hot)
{
    struct Btn { const char* name; const char* normal; const char* hot; };
    for (const Btn& b : {Btn{"CloseWindows", "mac_close_normal.png", "mac_close_hot.png"},
                         Btn{"MinWindows", "mac_min_normal.png", "mac_min_hot.png"}})
        if (auto* button = findChild<ZButton*>(QString::fromLatin1(b.name)))
            button->SetNormalImage(ZResLoader::GetImg(QString::fromLatin1(hot ? b.hot : b.normal)), QString());
}

void MainWindow::OnCloseBtnEnter() { SetTitleButtonImages(true); }
void MainWindow::OnCloseBtnLeave() { SetTitleButtonImages(false); }
void MainWindow::OnMinBtnEnter() { SetTitleButtonImages(true); }
void MainWindow::OnMinBtnLeave() { SetTitleButtonImages(false); }

// ---- settings page slide ----

void MainWindow::SetPagePos(ZControlUI* control, int from, int to, int durationMs, std::function<void()> done)
{
    // A slide still running is dropped, along with its done callback. So showing the page while it
    // slides out cancels the pending setVisible(false), which would otherwise hide the page just
    // asked for.
    m_SlideTimer.stop();
    m_SlideTimer.disconnect();
    QPointer<ZControlUI> target(control);
    // Shared by the immediate and the timed ending. It stops the timer before done runs, so that
    // done may start another slide; the control is tested because it may have been destroyed
    // during the slide.
    auto finish = [this, target, to, done] {
        m_SlideTimer.stop();
        if (target)
            target->SetFixedXY(ZQX::POINT{to, 0});
        update();
        if (done)
            done();
    };
    // Nobody sees a slide of a hidden window: it ends at once.
    if (durationMs <= 0 || !isVisible()) {
        finish();
        return;
    }
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    connect(&m_SlideTimer, &QTimer::timeout, this, [=] {
        const qint64 elapsed = clock->elapsed();
        if (elapsed >= durationMs) {
            finish();
            return;
        }
        // The position follows the elapsed time and not a frame count, so a late frame skips ahead
        // and the duration holds. From -1000 to 0 in 500 ms, at 125 ms: -1000 + 1000 * 125 / 500 =
        // -750. Dividing last keeps the fraction from being lost.
        if (target)
            target->SetFixedXY(ZQX::POINT{int(from + qint64(to - from) * elapsed / durationMs), 0});
        update();
    });
    m_SlideTimer.start();
}

void MainWindow::ShowSettingPage(bool show)
{
    ZSysSettingPage* page = m_pSysSettingPage;
    const int w = width();
    if (show) {
        page->ScrollToTop();
        page->setVisible(true);
        SetPagePos(page, -w, 0, 500);
        ZCmd::PostCmd(QStringLiteral("UpdateSysSettingPage"));
    } else {
        // The page stays visible while it moves out and is hidden in the callback at the end; in a
        // hidden window that happens at once.
        SetPagePos(page, 0, -w, 500, [page] { page->setVisible(false); });
    }
}

// ---- looks ----

void MainWindow::ShowAppBar()
{
    const int devicePage = 2;
    m_pAppBar->setVisible(m_bConnected && m_pTabCtrl->m_pTabWidget->currentIndex() == devicePage);
}

void MainWindow::OnConnected(sCmdParam&)
{
    m_bConnected = true;
    ShowAppBar();
    // Once per connect: the list's update and the device's word both come.
    const QString device = DevInterface::GetCurTabletInfo().UUID;
    // InitAppList stores the UUID in m_strAppBarDev, so a second call for the same device keeps
    // the cells. An empty UUID cannot tell devices apart and so rebuilds each time.
    if (device.isEmpty() || device != m_strAppBarDev)
        InitAppList(m_pAppListBox);
    SetRootBackground(QStringLiteral("connected.png"));
    m_Tray.SetIcon(ZResLoader::GetIcon(QStringLiteral("App.ico")));
}

void MainWindow::OnDisConnected(sCmdParam&)
{
    m_bConnected = false;
    // Forgotten so that the same device, when it returns, gets its cells built anew.
    m_strAppBarDev.clear();
    ShowAppBar();
    SetRootBackground(QStringLiteral("unconnected.png"));
    m_Tray.SetIcon(ZResLoader::GetIcon(QStringLiteral("offline.ico")));
    m_pTabCtrl->ShowPage(0);
}

void MainWindow::ShowMainWnd()
{
    if (isHidden() || isMinimized())
        showNormal();
    else
        showMinimized();
}

// ---- window state ----

void MainWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Goes on only when the window is out of the minimised or full-screen state; the maximised bit
    // is masked out, so a return to maximised counts too.
    if ((windowState() & ~Qt::WindowMaximized) != Qt::WindowNoState)
        return;
    // Back from the Dock: the frameless flags again (the minimise button
    // changed them). Only when they differ, as setting them hides the window.
    if ((windowFlags() & ~Qt::WindowType_Mask) != kWindowFlags) {
        // Reached after the minimise button: its CustomizeWindowHint is the bit that differs. The
        // type bits were masked out of the comparison, as Qt fills in a window type of its own.
        setWindowFlags(kWindowFlags);
        show();
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (!isMaximized())
        setAttribute(Qt::WA_Mapped);
    QDialog::showEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers Escape with reject(), which would hide the window.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool MainWindow::nativeEvent(const QByteArray&, void*, long*) { return false; }

// ---- hot keys and tray ----

void MainWindow::OnHotKeyActivated(CString name)
{
    if (name == QLatin1String("ShowMainWnd"))
        ShowMainWnd();
    else if (name == QLatin1String("CheckScreen"))
        ZCmd::PostCmd(ZMsg::HotKeySwitchDisplay);
}

void MainWindow::OnTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        OnHotKeyActivated(QStringLiteral("ShowMainWnd"));
}

void MainWindow::OnTrayMenuItemClicked(CString id)
{
    if (id == QLatin1String("TRAY_ITEM_CLOSE"))
        CloseApp();
}

void MainWindow::CloseApp()
{
    ZVKeyBoardWnd::CloseAllWnd();
    ZShowEKeyValueDlg::GetInstance(nullptr)->close();
    ZShowTouchStatusDlg::GetInstance(nullptr)->close();
    ZScreenCalibrateDlg::GetInstance()->close();
    ZModWnd::GetInstance()->close();
    // Mails are stopped before the window closes, so none is handled during the shutdown; the
    // destructor stops them again for the other ways out.
    g_Mail.StopRecv();
    close();
    // Ends the loop even when another top-level window stays open.
    QCoreApplication::exit(0);
}

// ---- administrator relaunch ----

void MainWindow::RelaunchAsAdmin(const sCmdParam& param)
{
    if (ZSys::IsAdmin())
        return;
    if (ZJson::ToExactInt(param.vParam) == 1)
        DevInterface::RunAsAdmin();
    // The lock is released before the new process starts, so that it can take it; if the start
    // fails, this process asks for it again and runs on.
    g_AppLock.UnLock();
    if (ZSys::RunAppAsAdmin(ZGlobal::GetAppFullPath(), QString(), 1, true)) {
        m_Tray.Show(false);
        QCoreApplication::exit(0);
    } else {
        g_AppLock.Lock(0);
    }
}

// ---- factory-settings export (offered, not connected) ----

void MainWindow::OnExportEKeyCfg()
{
    // The files are worked on by the store's thread; its word is shown here.
    QPointer<MainWindow> self(this);
    // Called on the store's thread, shows the message on the GUI thread through qApp, and only if
    // the window still exists by then. The characters behind text are not copied and are read
    // later, so it must be a string literal.
    const auto tell = [self](const char* text) {
        QMetaObject::invokeMethod(
            qApp,
            [self, text] {
                if (self)
                    QMessageBox::information(nullptr, QString(), ZTextConvert::Text(QString::fromUtf8(text)),
                                             QMessageBox::Ok);
            },
            Qt::QueuedConnection);
    };
    StoreSaver::Run([tell] {
        const QString folder = AppConfig::GetDataPath() + QStringLiteral("/temp");
        if (!ZDirObj::CreateDir(folder)) {
            tell("创建目录失败");
            return;
        }
        // The archive is both source and target: it is unpacked into the temp folder, the current
        // settings and vk.js are put in there, and the whole folder is packed back into data.rs.
        // Unpacking first keeps the archive's other entries; a failed unpack ends the job before
        // the archive is written.
        const QString archive = ZGlobal::GetResPath() + QStringLiteral("/data.rs");
        if (!ZUnZip::UnZipFileToPath(archive, folder, QStringLiteral("NULL"))) {
            tell("解压失败");
            return;
        }
        IEKeySetting::SaveAs(folder + QStringLiteral("/EKeySetting.dt"));
        ZDirObj::CopyFileToDir(AppConfig::GetDataPath() + QStringLiteral("/vk.js"), folder, true);
        if (CZipFile::ZipDirTo(folder, archive, QString()))
            tell("导出成功");
    });
}
