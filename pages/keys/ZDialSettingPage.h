// Floating editor of one dial-like control (dial, touch ring, touch strip,
// scroller): direction, sensitivity and, per function group, the function
// class and its parameters. It edits a copy of the record and hands it back
// over the command bus: "ZDialSettingPage_OK" is sent synchronously (callers
// fetch the record with GetShortkeyInfo while it runs), "ZDialSettingPage_Cancel"
// is posted. One editor for the whole program.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "pages/keys/ZHeightTween.h"
#include "settings/records/sUIMKeyInfo.h"
#include "skin/ZControlUI.h"

#include <QPointer>
#include <vector>

class ZButton;
class ZCombUI;
class ZEditUI;
class ZHBoxUI;
class ZLabelUI;
class ZOptionUI;
class ZVBoxUI;
class QKeyEvent;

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
    void OnOK();
    void Cancel();
    void OnCmd(QString name, sCmdParam& param) override;

    // Panels into the held record's current group (created when missing).
    void UpdateDataToKeyInfo();
    // The current group of `info` into the panels.
    void SetUIStatus(const sUIMKeyInfo& info);
    void ExpandOptPanel(ZOptionUI* header, bool scrollAlways, bool animate);
    bool IsAnimating() const { return m_Tween.IsRunning(); }
    QString GetClass() override { return QStringLiteral("ZDialSettingPage"); }

    // Where the editor opens before the user ever dragged it.
    static QPoint DefaultPos(QSize mainWindow, QSize popup);
    // Position after a drag by `delta`: never beyond the left or top edge,
    // at most half of the editor beyond the right or bottom edge.
    static QPoint DragPos(QPoint fixed, QPoint delta, QSize popup, QSize parent);

    // Panels of the function classes.
    ZVBoxUI* BuildSetingPanel_Default();
    ZVBoxUI* BuildSetingPanel_Keyboard();
    ZVBoxUI* BuildSetingPanel_Mouse();
    ZVBoxUI* BuildSetingPanel_Multimedia();
    ZVBoxUI* BuildSetingPanel_Photoshop();
    ZVBoxUI* BuildSetingPanel_Ligtroom();
    ZVBoxUI* BuildSetingPanel_Premiere();
    ZVBoxUI* BuildSetingPanel_ClipStudioPaint();
    ZVBoxUI* BuildSetingPanel_TVPaintAnimation();
    ZVBoxUI* BuildSetingPanel_NoFunctionPage();
    void SetUIStatus_Default(const sMuxFunc_Pellan& f);
    void SetUIStatus_Keyboard(const sMuxFunc_Pellan& f);
    void SetUIStatus_Mouse(const sMuxFunc_Pellan& f);
    void SetUIStatus_Multimedia(const sMuxFunc_Pellan& f);
    void SetUIStatus_App(sMuxFunc_Pellan& f, QString app);
    void UpdateData_Default(sMuxFunc_Pellan& g);
    void UpdateData_Mouse(sMuxFunc_Pellan& g);
    void UpdateData_Multimedia(sMuxFunc_Pellan& g);
    void UpdateData_App(sMuxFunc_Pellan& g, QString app);
    // One captured key of a direction: the modifiers as stored (Control 1,
    // Shift 2, Option 4, Command 8) and a macOS key code (255: modifiers only).
    void AddKeyCode(bool clockwise, bool shift, bool ctrl, bool alt, bool command, unsigned char key);
    void OnClearKeys(bool clockwise);

    // Name of the quick-function item of an application.
    static QString AppQuickFuncItemName(const QString& app, const QString& func);

public slots:
    void OnClicked(ZButton* button);
    void OnSelectChanged(ZOptionUI* option);
    void OnItemSelected(ZCombUI* combo, int index);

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
    ZCombUI* BuildSetingPanel_Group();
    ZVBoxUI* BuildPanel(const QString& panelName, const QString& headerName, const QString& text, int radius);
    ZVBoxUI* BuildAppPanel(const QString& key, const QString& app);
    ZVBoxUI* PanelBody(ZVBoxUI* panel) const;
    ZVBoxUI* LinedBody(ZVBoxUI* panel);
    void AddRadioItems(ZVBoxUI* panel, const QString& groupPrefix, const QStringList& names, const QStringList& texts);
    void FinishPanel(ZVBoxUI* panel, ZVBoxUI* body);

    ZHBoxUI* CreateSwitch(const QString& name, const QString& title, const QString& description);
    ZOptionUI* NewOption(const QString& name, const QString& text, int font, int height, const QString& group,
                         int leftMargin, int rightMargin);
    ZOptionUI* CreateOpt_Header(const QString& name, const QString& text, const QString& group);
    ZOptionUI* CreateOpt(const QString& name, const QString& text, const QString& group);
    ZOptionUI* CreateCheckBox(const QString& name, const QString& text);
    ZEditUI* CreateEdit_EKey(const QString& name, const QString& clearName);

    void InitComb_Group(ZCombUI* combo, const sUIMKeyInfo& info);
    void UpdateCombImg_Group(ZCombUI* combo);
    void SwitchGroup(int index);
    void StopFilter();
    bool CaptureKey(QObject* watched, QEvent* event);
    std::vector<ZOptionUI*> Headers() const;
    ZOptionUI* Option(const QString& name) const;
    bool IsSelected(const QString& name) const;
    void Select(const QString& name);
    ZEditUI* KeyEdit(bool clockwise) const { return clockwise ? m_pEditKeysR : m_pEditKeysL; }

    // Accordion animation, driven by a timer so that hiding or deleting the
    // editor meanwhile leaves the panels at their final heights.
    void ExpandAB(ZControlUI* a, int a0, int a1, ZControlUI* b, int b0, int b1, int ms);
    void OnAnimStep();
    void FinishAnimation();
    void AfterExpand(ZVBoxUI* panel, bool scrollAlways);

    ZVBoxUI* m_pBody = nullptr;
    ZEditUI* m_pEditKeysR = nullptr;
    ZEditUI* m_pEditKeysL = nullptr;
    ZCombUI* m_pCombGroup = nullptr;
    int m_nKeyIndex = 0;
    sUIMKeyInfo m_KeyInfo;
    QString m_strCallerTag;
    bool m_bDragging = false;
    QPoint m_ptPress;
    QPoint m_ptRemembered{-9999, -9999};

    QString m_strHeaderGroup;
    bool m_bEditing = false;   // between ShowModal and OnOK / Cancel
    bool m_bFiltering = false;
    bool m_bLoadingGroups = false;

    struct Anim {
        QPointer<ZVBoxUI> panel;   // the panel being opened
        QPointer<ZVBoxUI> closing; // body of the panel being closed
        bool scrollAlways = false;
    } m_Anim;
    ZHeightTween m_Tween;

    static ZDialSettingPage* m_pInstance;
};
