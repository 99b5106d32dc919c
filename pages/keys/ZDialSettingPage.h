// Floating editor of one dial-like control (dial, touch ring, touch strip,
// scroller): direction, sensitivity and, per function group, the function
// class and its parameters. It edits a copy of the record and hands it back
// over the command bus: "ZDialSettingPage_OK" is sent synchronously (callers
// fetch the record with GetShortkeyInfo while it runs), "ZDialSettingPage_Cancel"
// is posted. One editor for the whole program.
//
// The editor places, opens and closes the pop-up, holds the direction and
// sensitivity settings and joins its parts, each owning its state: the
// edited record (ZDialFuncEdit), the control kinds that report to it
// (ZDialControls), the group list (ZDialGroupChoice), the function-class
// panels (ZDialFuncPanels) with the custom-key fields (ZDialKeyInput), and
// the panels' accordion (ZDialFuncAccordion).
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "model/DevInterface.h"
#include "pages/keys/ZDialControls.h"
#include "pages/keys/ZDialFuncAccordion.h"
#include "pages/keys/ZDialFuncEdit.h"
#include "pages/keys/ZDialFuncPanels.h"
#include "pages/keys/ZDialGroupChoice.h"
#include "pages/keys/ZDialKeyInput.h"
#include "settings/records/sUIMKeyInfo.h"
#include "skin/ZControlUI.h"

class ZHBoxUI;
class ZOptionUI;
class ZVBoxUI;

class ZDialSettingPage : public ZControlUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZDialSettingPage* GetInstance();
    static void Release();

    explicit ZDialSettingPage(QWidget* parent = nullptr);
    ~ZDialSettingPage() override;

    // Places and shows the editor and starts watching the whole application.
    void ShowModal(bool hideMousePanel);
    void LoadShortkeyInfo(int index, sUIMKeyInfo& info, QString callerTag);
    void GetShortkeyInfo(int& index, sUIMKeyInfo& info, QString& callerTag);
    // The device, configuration and key group current when the record was
    // loaded: what the edit goes to.
    const DevInterface::sEditTarget& Target() const { return m_Target; }
    // The record's function group when it was loaded.
    int LoadedGroup() const { return m_nLoadedGroup; }
    void OnOK();
    void Cancel();
    void OnCmd(QString name, sCmdParam& param) override;

    // Panels into the held record's current group (created when missing).
    void UpdateDataToKeyInfo();
    // The current group of `info` into the panels.
    void SetUIStatus(const sUIMKeyInfo& info);
    bool IsAnimating() const { return m_Accordion.IsAnimating(); }
    QString GetClass() override { return QStringLiteral("ZDialSettingPage"); }

    // Where the editor opens before the user ever dragged it.
    static QPoint DefaultPos(QSize mainWindow, QSize popup);
    // Position after a drag by `delta`: never beyond the left or top edge,
    // at most half of the editor beyond the right or bottom edge.
    static QPoint DragPos(QPoint fixed, QPoint delta, QSize popup, QSize parent);

    // Name of the quick-function item of an application.
    static QString AppQuickFuncItemName(const QString& app, const QString& func)
    {
        return ZDialFuncPanels::AppQuickFuncItemName(app, func);
    }

public slots:
    void OnSelectChanged(ZOptionUI* option);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void Build();
    ZHBoxUI* BuildTopBar();
    ZVBoxUI* BuildBody();
    ZVBoxUI* BuildSetingPanel_Reverse();
    ZVBoxUI* BuildSetingPanel_Sensibility();
    void SwitchGroup(int index);
    void StopFilter();

    ZDialFuncEdit m_Edit;
    DevInterface::sEditTarget m_Target;
    int m_nLoadedGroup = 0;
    ZDialControls m_Controls;
    ZDialKeyInput m_KeyInput;
    ZDialGroupChoice m_Groups;
    ZDialFuncPanels m_Panels;
    ZDialFuncAccordion m_Accordion;

    ZVBoxUI* m_pBody = nullptr;
    bool m_bDragging = false;
    QPoint m_ptPress;
    QPoint m_ptRemembered{-9999, -9999};
    bool m_bEditing = false;   // between ShowModal and OnOK / Cancel
    bool m_bFiltering = false;

    static ZDialSettingPage* m_pInstance;
};
