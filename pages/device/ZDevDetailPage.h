// Device page of the main window: the device combo in the top bar, the
// option bar on the left (device, work area, virtual keyboards, pens,
// settings) and the eight pages beside it; hosts the editors and pop-ups
// that the pages open, and queries battery and key group on timers.
#pragma once

#include "common/bus/ICmdMsgHandler.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QTimer;
class ZButton;
class ZCombUI;
class ZControlUI;
class ZHBoxUI;
class ZLabelUI;
class ZOptionUI;
class ZPlateShortcutPage;
class ZTabCtrl;
class ZVBoxUI;

class ZDevDetailPage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    // Pages of the stack.
    enum emPage { Page_Dev = 0, Page_Area, Page_Pen, Page_VKeyBoard, Page_R73, Page_R79, Page_Guid, Page_Setting };
    static const int kPenCount = 251;   // pen identifiers 0..250

    explicit ZDevDetailPage(QWidget* parent = nullptr);
    ~ZDevDetailPage() override;

    void OnCmd(QString name, sCmdParam& param) override;

    void InitComb_Dev(ZCombUI* combo);
    ZControlUI* CreateCombItem_Dev(const QString& uuid);
    // Page of the device model: the key pads have their own, without the option bar.
    static int PageOfModel(const QString& devType);

    // ---- pens ----
    static QString OptName_Pen(int id);
    static QString PenType(int id);
    ZOptionUI* CreateUI_PenOpt(int id, QString group);
    void UpdatePenList(int idToSelect);
    void OnRemovePen(int id);
    // The driver's pen: another pen than the list's only one is stored,
    // made current and shown on the pen page (the editors cancelled); the
    // list's only pen is made current where the user is.
    void OnPenChanged(sCmdParam& param);

    // ---- connect tip ----
    ZVBoxUI* CreateUI_DevConnectedTip();
    // After a change of the device list: names the first device of it not
    // seen before that is not the current one.
    void ShowDevConenctedTip();
    void OnCloseDevConnectedTip();
    // Sets what the previous call saw: its time (ZGlobal::Time_GetMonotonic)
    // and device list (tests).
    static void SetConnectTipMemory(qint64 time, const std::vector<QString>& devices);

    void OnConnected(sCmdParam& param);
    void OnShowEKeysValue(const sCmdParam& param);
    void OnAppListDlgOK();
    void OnGuidClose();
    void OnAppSettingClose();
    // Shows the guide tab, no option of the left bar selected (nothing in
    // the program asks for it).
    void OnSelectGuide();

    int CurrentPage() const;
    ZTabCtrl* TabCtrl() const { return m_pTabCtrl; }
    ZCombUI* DevComb() const { return m_pDevComb; }
    ZVBoxUI* LeftBar() const { return m_pLeftBar; }
    ZVBoxUI* PenBox() const { return m_pPenList; }
    ZVBoxUI* ConnectTip() const { return m_pConnectTip; }
    ZLabelUI* ConnectTipText() const { return m_pConnectTipText; }
    QTimer* PowerTimer() const { return m_pPowerTimer.get(); }
    QTimer* KeyGroupTimer() const { return m_pKeyGroupTimer.get(); }
    QTimer* ConnectTipTimer() const { return m_pConnectTipTimer.get(); }

public slots:
    void OnSelectChanged(ZOptionUI* option);
    void OnBtnClicked(ZButton* button);
    void OnCombItemSelected(ZCombUI* combo, int index);
    void OnExpandStatuChanged(ZCombUI* combo);
    void OnTimeOut_PowerQuery();
    void OnTimeOut_QueryKeyGroupIndex();
    void OnTimeOut_ConnectTip();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void Build();
    void InitDlg();
    ZControlUI* BuildTopBar();
    ZControlUI* BuildLeftPanel();
    void BuildPages();
    void ShowPageOfModel();
    // "Opt_Dev" selected: the device's page, its items laid out again.
    void OnSelectDev();
    void SelectOption(const QString& name);
    void EnableOptions();
    bool PenOptionFilter(QObject* object, QEvent* event);
    void WatchApplication(bool on);
    // Asking for the key group serves a purpose: no answer yet, the express-key
    // page is shown and has a key-group key of a device with key groups.
    bool KeyGroupQueryServes() const;

    ZTabCtrl* m_pTabCtrl = nullptr;
    ZPlateShortcutPage* m_pExpressPage = nullptr;
    ZCombUI* m_pDevComb = nullptr;
    ZVBoxUI* m_pLeftBar = nullptr;
    ZVBoxUI* m_pLeftPanel = nullptr;
    ZVBoxUI* m_pPenList = nullptr;
    ZVBoxUI* m_pConnectTip = nullptr;
    ZLabelUI* m_pConnectTipText = nullptr;
    std::unique_ptr<QTimer> m_pPowerTimer;
    std::unique_ptr<QTimer> m_pKeyGroupTimer;
    std::unique_ptr<QTimer> m_pConnectTipTimer;
    bool m_bWatchingApp = false;
};
