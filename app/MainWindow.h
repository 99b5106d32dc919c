// The program's main window, as far as start-up needs it: tray icon, the
// application's mailbox, the driver heartbeat and the bus commands that show
// and hide it. Its pages come later.
#pragma once
#include "app/shell/ZTray.h"
#include "common/bus/ICmdMsgHandler.h"
#include "common/ipc/ILocalMail.h"
#include <QSystemTrayIcon>
#include <QWidget>

class MainWindow : public QWidget, public ILocalMail, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;
    static MainWindow* Instance() { return m_pMainWind; }

    void InitDlg();
    void HandleMail(int type, ZMemery& data) override;
    void OnCmd(QString name, sCmdParam& param) override;

    void ShowMainWnd();   // shows a hidden or minimized window, minimizes a shown one
    void CloseApp();
    ZTray& Tray() { return m_Tray; }

public slots:
    void OnHotKeyActivated(CString name);
    void OnTrayMenuItemClicked(CString id);
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);

private:
    ZTray m_Tray;
    static MainWindow* m_pMainWind;
};
