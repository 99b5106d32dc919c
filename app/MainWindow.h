// The program's one top-level window: title bar, the three home pages in a
// page holder, the program settings page that slides in over them and the
// application bar. It owns the tray icon and the update and carousel
// timers, receives the application's mails and starts the driver heartbeat.
#pragma once

#include "app/shell/ZTray.h"
#include "common/bus/ICmdMsgHandler.h"
#include "common/ipc/ILocalMail.h"
#include "model/IMainWnd.h"

#include <QDialog>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <set>
#include <vector>

class ZButton;
class ZControlUI;
class ZHBoxUI;
class ZMenuBar;
class ZOptionUI;
class ZSysSettingPage;
class ZTabCtrl;
class ZVBoxUI;

class MainWindow : public QDialog, public ICmdMsgHandler, public ILocalMail, public IMainWnd {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;
    static MainWindow* Instance() { return m_pMainWind; }

    // What the window hands the update worker and finds again in "AppNeedUpdate".
    static constexpr qint64 kRequesterId = 0x4D61696E;   // a 32-bit value

    void Build();
    void InitDlg();

    // Slides `control` horizontally from x = from to x = to over the time
    // given, on a timer; then calls `done`. Ends at once for a time <= 0.
    void SetPagePos(ZControlUI* control, int from, int to, int durationMs, std::function<void()> done = {});
    void ShowSettingPage(bool show);
    void OnConnected(sCmdParam& param);
    void OnDisConnected(sCmdParam& param);
    // Runs the program again as administrator (the pages ask it through IMainWnd).
    void RelaunchAsAdmin(const sCmdParam& param);

    void OnCmd(QString name, sCmdParam& param) override;
    void HandleMail(int type, ZMemery& data) override;

    void ShowMainWnd();   // shows a hidden or minimized window, minimizes a shown one
    void CloseApp();
    void OnAddApp();
    void OnDevSetting();
    void ShowGuidePage() {}
    void OnDPIChanged() {}

    // ---- application bar ----
    ZHBoxUI* BuildAppCombo();
    // Rebuilds the bar's cells: those of the pages on view, of the current
    // application's page and of the page of `alsoShow`.
    void InitAppList(ZHBoxUI* box, const QString& alsoShow = QString());
    ZOptionUI* CreateUI_AppCell(QString appPath, QString group);
    void OnAppSelect(QString appPath);
    void OnDeleApp(QString appPath);
    void OnLeftScroll();
    void OnRightScroll();
    void OnAppListDlgOK();
    void OnAddOneNewApp(sCmdParam& param);

    // The installer of a finished download, asked for by the server
    // program: opened after the user agrees, and only when it is a file of
    // our download folder.
    void OnNewVersionDownFinished(QString filePath);
    static QString DownloadFolder();
    // Where the settings page rests while it is out of view.
    int SettingPageOutX() const { return -width(); }

    ZTray& Tray() { return m_Tray; }
    ZTabCtrl* TabCtrl() const { return m_pTabCtrl; }
    ZSysSettingPage* SettingPage() const { return m_pSysSettingPage; }
    ZHBoxUI* AppBar() const { return m_pAppBar; }
    ZHBoxUI* AppListBox() const { return m_pAppListBox; }
    int AppCellPitch() const { return m_nAppCellPitch; }
    // The inner box of the bar's application cells, or null.
    ZHBoxUI* AppInnerBox() const;
    bool IsAnimating() const { return m_SlideTimer.isActive() || m_ScrollTimer.isActive(); }

    // Names of the root's background picture for each look.
    QString m_strRootBk;

public slots:
    void OnBtnClicked(ZButton* button);
    void OnHotKeyActivated(CString name);
    void OnTrayMenuItemClicked(CString id);
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void OnExportEKeyCfg();
    void OnCloseBtnEnter();
    void OnCloseBtnLeave();
    void OnMinBtnEnter();
    void OnMinBtnLeave();
    void OnTimeOut_Updata();
    void OnTimeOut_LoopAddQuery();
    void OnSelectChanged(ZOptionUI* option);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& type, void* message, long* result) override;
    void changeEvent(QEvent* event) override;

private:
    QString CurrentAppPath() const;
    int AppPageOf(const QString& appPath) const;   // -1 for none
    ZOptionUI* AppCellOf(const QString& appPath) const;
    // Builds the cells of `pages` (and spaces for the others); with
    // `markCurrent` the current application's cell is shown selected.
    void BuildAppPages(const std::set<int>& pages, bool markCurrent);
    void SetTitleButtonImages(bool hot);
    void SetRootBackground(const QString& image);
    // The application bar belongs to the device's page: it shows while a
    // device is connected and its page is the one in view.
    void ShowAppBar();
    void ScrollApps(int pages);
    void OnUpDateDevList();

public:
    ZHBoxUI* m_pAppListBox = nullptr;
    ZHBoxUI* m_pAppBar = nullptr;
    ZVBoxUI* m_pRoot = nullptr;
    ZMenuBar* m_pMenuBar = nullptr;
    ZTabCtrl* m_pTabCtrl = nullptr;
    ZSysSettingPage* m_pSysSettingPage = nullptr;
    ZTray m_Tray;
    QTimer m_UpdateTimer;
    QTimer m_LoopAdTimer;
    int m_nAppCellPitch = 0;

private:
    static MainWindow* m_pMainWind;
    QPointer<ZHBoxUI> m_pAppInner;   // the bar's own inner box
    std::vector<QString> m_vAppPaths;   // the bar's applications, in order
    QString m_strAppBarDev;             // the device they are of (its UUID)
    std::set<int> m_vAppPagesBuilt;     // pages of the bar whose cells exist
    bool m_bConnected = false;          // a device is connected
    QTimer m_SlideTimer;
    QTimer m_ScrollTimer;
};
