// Floating picker of an application for per-application settings: the
// running windowed applications and any bundle chosen in the file dialog.
// Ends with the bus command "ZAppListDlg_OK"; receivers read m_strAppPath.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "skin/ZControlUI.h"

#include <QIcon>
#include <set>

class ZButton;
class ZVBoxUI;

class ZAppListDlg : public ZControlUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZAppListDlg* Instance(QWidget* parent);
    ~ZAppListDlg() override;

    void ShowDlg();
    void LoadAppList();
    void OnOK();
    void OnBrowse();
    void OnAddUWP();
    void OnCmd(QString name, sCmdParam& param) override;
    // Bundle paths of the running windowed applications, own bundle left out.
    static std::set<QString> RunningBundles();
    // The bundle that a path chosen in the file dialog names: the "X.app"
    // folder itself or the one it lies in; empty for any other path.
    static QString BundleOf(QString path);
    // Position of a w x h panel in a W x H main window.
    static QPoint PanelPos(QSize window, QSize panel);
    // On "ZAppListDlg_OK": the chosen application gets its configuration on
    // the current device, and "AddOneNewApp" is posted, unless nothing was
    // chosen or it has one already.
    static void AddChosenApp();

    QString m_strAppPath;
    ZVBoxUI* m_pAppList = nullptr;

public slots:
    void OnClicked(ZButton* button);
    void OnDoubleClicked(ZButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* e) override;

private:
    explicit ZAppListDlg(QWidget* parent);
    ZButton* CreateAppItem(const QString& bundlePath, const QIcon& icon);
    void StopFilter();

    static ZAppListDlg* m_pInstance;
    bool m_bFiltering = false;
    ZControlUI* m_pPanel = nullptr;
};
