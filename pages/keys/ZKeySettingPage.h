// The key-function editor: the one pop-up in which the user chooses what an
// express key, pen button or virtual-keyboard key does. It edits a copy of the
// key's record and hands it back on the bus ("ZKeySettingPanel_OK", sent at
// once; "ZKeySettingPanel_Cancel", posted); callers read the result with
// GetShortkeyInfo and keep it only when the caller tag is their own.
// GUI thread only.
#pragma once

#include "common/base/ZQXTypes.h"
#include "common/bus/ICmdMsgHandler.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "skin/ZControlUI.h"

#include "pages/keys/ZHeightTween.h"

#include <QPointer>
#include <functional>

class QKeyEvent;
class ZButton;
class ZEditUI;
class ZHBoxUI;
class ZOptionUI;
class ZRichEditUI;
class ZVBoxUI;

namespace PluginMng {
struct sPluginInfo;
}
namespace KeyFuncOptions {
struct Item;
}

class ZKeySettingPage : public ZControlUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    // What kind of key is edited.
    enum emSettingType { Setting_Key = 0, Setting_VKey = 1, Setting_Eraser = 2 };
    // Which page opened the editor; decides where it is placed.
    enum emPageType { Page_Tablet = 0, Page_Pen = 1, Page_VKeyboard = 2, Page_KeyPad = 3 };

    static ZKeySettingPage* GetInstance();
    static void Release();
    // A new editor in place of the old one; it keeps the old one's place as a
    // hidden floating child of the same container.
    static void ReBuild();

    explicit ZKeySettingPage(QWidget* parent = nullptr);
    ~ZKeySettingPage() override;

    // ---- construction and opening ----
    void Build();
    ZHBoxUI* BuildTopBar();
    ZVBoxUI* BuildBody();
    void ShowModal(const sUIShortkeyInfo& record, emSettingType type, emPageType page, QString keyName);
    void ShowOrHideVKBoardNoFunctions(bool show);
    void ShowOrHideSKeyNoFunctions(bool show);
    void ShowOrHidNoHKeyDevFunctions(bool show);
    // Where the editor opens for a page type in a W x H main window; false
    // when the page type leaves the position as it is.
    bool PlacementFor(emPageType page, QSize window, ZQX::POINT& at) const;

    // ---- panels ----
    ZVBoxUI* BuildSetingPanel_Keyboard();
    ZVBoxUI* BuildSetingPanel_Mouse();
    ZVBoxUI* BuildSetingPanel_Tool();
    ZVBoxUI* BuildSetingPanel_Multimedia();
    ZVBoxUI* BuildSetingPanel_ShowUIWnd();
    ZVBoxUI* BuildSetingPanel_PreciseMode();
    ZVBoxUI* BuildSetingPanel_Scroll();
    ZVBoxUI* BuildSetingPanel_VKeyboard();
    ZVBoxUI* BuildSetingPanel_RunApp();
    ZVBoxUI* BuildSetingPanel_FixedPress();
    ZVBoxUI* BuildSetingPanel_NoFunctionPage();
    // The plugin panel from the plugin registry; no part of the editor adds it.
    ZVBoxUI* BuildSetingPanel_Plugin();
    ZVBoxUI* BuildSetingPanel_PluginFuncsPage(PluginMng::sPluginInfo& plugin);
    ZOptionUI* CreateOpt_Header(const QString& name, const QString& text, const QString& group);
    ZOptionUI* CreateOpt(const QString& name, const QString& text, const QString& group);
    ZOptionUI* CreateCheckBox(const QString& name, const QString& text);
    ZEditUI* CreateEdit(const QString& name, unsigned colour, int font, int width, int height);
    ZEditUI* CreateEdit_EKey(const QString& name, unsigned colour, int font, int width, int height);
    ZOptionUI* CreateOpt_VKeyBoard(const QString& name, const QString& text, const QString& group, int layout);
    ZVBoxUI* CreateToolItem(const QString& boxName, const QString& optName, const QString& text, const QString& group);
    void UpdateVKeyboardList(QString devKey, int index);
    ZVBoxUI* BuildVKeyboardList_TipPanel();

    // ---- data flow ----
    void LoadShortkeyInfo(QString keyName, int index, sUIShortkeyInfo& record, QString callerTag);
    void GetShortkeyInfo(QString& keyName, int& index, sUIShortkeyInfo& record, QString& callerTag) const;
    void SetUIStatus(sUIShortkeyInfo& record);
    void UpdateDataToKeyInfo();
    // Commit and cancel act only while a key is being edited.
    void OnOK();
    void Cancel();
    bool IsEditing() const { return m_bEditing; }
    void ExpandOptPanel(ZOptionUI* header, bool bScroll, bool bAnimate);
    void ExpandOptPanel(QString headerName);
    void ExpandAB(ZControlUI* a, int aFrom, int aTo, ZControlUI* b, int bFrom, int bTo, int ms);
    bool IsAnimating() const { return m_Tween.IsRunning(); }
    void OnBrowse();
    void OnClearKeys();
    void OnCreateVKeyboard();
    void OnCmd(QString name, sCmdParam& param) override;

    // ---- keyboard and plugin choices ----
    static QString OptGroupName_VKeyBoard(bool bNew);
    static QString PluginAppPathAndCmdToJsStr(QString appPath, QString cmd);
    static bool JsStrToPluginAppPathAndCmd(QString& js, QString& appPath, QString& cmd);
    void SwitchPluginPage(QString appPath);
    void SelectePluginFuncItem(QString appPath, QString cmd);
    void GetPluginSelecteInfo(QString& appPath, QString& cmd);

    // ---- input ----
    bool eventFilter(QObject* obj, QEvent* event) override;
    void AddKeyCode(bool bShift, bool bCtrl, bool bAlt, bool bCommand, int key);
    void SetHotKey(bool bShift, bool bCtrl, bool bAlt, bool bCommand, unsigned char key);
    void OnKeyBoardHookEvent(QKeyEvent* e);
    void OnKeyBoardHookEvent_Mac(QKeyEvent* e);
    void OnKeyBoardHookEvent_Win(QKeyEvent* e);

    // The file chooser of OnBrowse; an empty answer means cancelled.
    static std::function<QString()> m_fnChooseFile;

    ZVBoxUI* m_pBody = nullptr;           // the panel list
    ZEditUI* m_pKeyEdit = nullptr;        // captured keys
    ZVBoxUI* m_pVKeyboardList = nullptr;
    ZVBoxUI* m_pVKeyboardTip = nullptr;
    QString m_strKeyName;
    sUIShortkeyInfo m_KeyInfo;
    QString m_strCallerTag;
    int m_nIndex = 0;
    emSettingType m_nSettingType = Setting_Key;
    emPageType m_nPageType = Page_Tablet;
    bool m_bDragging = false;
    ZQX::POINT m_ptPress{0, 0};
    ZQX::POINT m_ptRemembered[4];

public slots:
    void OnClicked(ZButton* button);
    void OnSelectChanged(ZOptionUI* option);
    void OnTextChanged(ZRichEditUI* edit, QString text);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QString GroupName(const char* prefix) const;
    ZVBoxUI* PanelFrame(const QString& word, const QString& headerName, const QString& headerText, bool bodyFirst);
    void FinishPanel(ZVBoxUI* panel, ZVBoxUI* body, int bodyExtra);
    ZVBoxUI* SliderPanel(const QString& word, const QString& headerName, const QString& headerText,
                         const QString& sliderName, const QString& left, const QString& right, bool disabledColour);
    void SetShown(const QString& name, bool show);
    void FitHeight(const QString& name);
    ZControlUI* Find(const QString& name) const;
    // Selects the option of the value and clears the others, without notice.
    void SelectValue(const KeyFuncOptions::Item* items, size_t count, int value);
    // The value of the selected option, 0 when none is.
    int SelectedValue(const KeyFuncOptions::Item* items, size_t count) const;
    // The option of every set bit ticked; the bits of the ticked options.
    void TickBits(const KeyFuncOptions::Item* items, size_t count, int bits);
    int TickedBits(const KeyFuncOptions::Item* items, size_t count) const;
    void SendLiveUpdate();
    void StopFilter();
    void EndAnimation();
    void ScrollToPanel(ZControlUI* panel, bool bScroll);
    QWidget* MainWindowForPlacement() const;

    static ZKeySettingPage* m_pInstance;

    // Ends the edit (filter, animation); false when none was open.
    bool EndEdit();

    bool m_bEditing = false;     // between ShowModal and OnOK / Cancel
    bool m_bFiltering = false;   // installed on the application object
    bool m_bBrowsing = false;    // the file chooser of OnBrowse is open
    // A loaded kind without a panel (plugin, text, key groups) is kept until
    // the user picks a header.
    bool m_bKeepLoadedFunc = false;
    struct Anim {
        QPointer<ZControlUI> scrollTo;
        bool scroll = false;
    } m_Anim;
    ZHeightTween m_Tween;
};
