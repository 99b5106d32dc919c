// The key-function editor: the one pop-up in which the user chooses what an
// express key, pen button or virtual-keyboard key does. It edits a copy of the
// key's record and hands it back on the bus ("ZKeySettingPanel_OK", sent at
// once; "ZKeySettingPanel_Cancel", posted); callers read the result with
// GetShortkeyInfo and keep it only when the caller tag is their own.
//
// The editor places, opens and closes the pop-up and joins its parts, each
// owning its state: the edited key (ZKeyFuncEdit), the control kinds that
// report to it (ZKeyFuncControls), the panel list (ZKeyFuncPanels) with the
// key-combination field (ZKeyComboInput), the keyboard list
// (ZVKeyboardChoice) and the plugin choice (ZKeyPluginChoice), and the
// panels' accordion (ZKeyFuncAccordion). GUI thread only.
#pragma once

#include "common/base/ZQXTypes.h"
#include "common/bus/ICmdMsgHandler.h"
#include "model/DevInterface.h"
#include "pages/keys/KeyChord.h"
#include "pages/keys/ZKeyComboInput.h"
#include "pages/keys/ZKeyFuncAccordion.h"
#include "pages/keys/ZKeyFuncControls.h"
#include "pages/keys/ZKeyFuncEdit.h"
#include "pages/keys/ZKeyFuncPanels.h"
#include "pages/keys/ZKeyPluginChoice.h"
#include "pages/keys/ZVKeyboardChoice.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "skin/ZControlUI.h"

#include <functional>

class ZButton;
class ZEditUI;
class ZHBoxUI;
class ZOptionUI;
class ZRichEditUI;
class ZVBoxUI;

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

    // ---- opening and closing ----
    void ShowModal(const sUIShortkeyInfo& record, emSettingType type, emPageType page, QString keyName);
    // Where the editor opens for a page type in a W x H main window; false
    // when the page type leaves the position as it is.
    bool PlacementFor(emPageType page, QSize window, ZQX::POINT& at) const;
    void LoadShortkeyInfo(QString keyName, int index, sUIShortkeyInfo& record, QString callerTag);
    void GetShortkeyInfo(QString& keyName, int& index, sUIShortkeyInfo& record, QString& callerTag) const;
    // The device, configuration and key group current when the key was
    // loaded: what a device key's edit goes to.
    const DevInterface::sEditTarget& Target() const { return m_Target; }
    // Commit and cancel act only while a key is being edited.
    void OnOK();
    void Cancel();
    bool IsEditing() const { return m_bEditing; }
    bool IsAnimating() const { return m_Accordion.IsAnimating(); }
    void OnCmd(QString name, sCmdParam& param) override;

    // ---- record and panels ----
    // The record into the top bar and the panels.
    void SetUIStatus(sUIShortkeyInfo& record);
    // The top bar and the panels into the held record.
    void UpdateDataToKeyInfo();
    void OnClearKeys();

    // ---- keyboard and plugin choices ----
    static QString OptGroupName_VKeyBoard(bool bNew) { return ZVKeyboardChoice::OptGroupName_VKeyBoard(bNew); }
    static QString PluginAppPathAndCmdToJsStr(QString appPath, QString cmd)
    {
        return ZKeyPluginChoice::PluginAppPathAndCmdToJsStr(appPath, cmd);
    }
    static bool JsStrToPluginAppPathAndCmd(QString& js, QString& appPath, QString& cmd)
    {
        return ZKeyPluginChoice::JsStrToPluginAppPathAndCmd(js, appPath, cmd);
    }
    ZVBoxUI* BuildSetingPanel_Plugin() { return m_Plugins.BuildSetingPanel_Plugin(); }
    void SelectePluginFuncItem(QString appPath, QString cmd) { m_Plugins.SelectePluginFuncItem(appPath, cmd); }
    void GetPluginSelecteInfo(QString& appPath, QString& cmd) { m_Plugins.GetPluginSelecteInfo(appPath, cmd); }

    // ---- the parts ----
    const ZKeyFuncEdit& Edit() const { return m_Edit; }
    const ZKeyFuncPanels& Panels() const { return m_Panels; }
    const ZKeyComboInput& KeyInput() const { return m_KeyInput; }
    const ZVKeyboardChoice& Keyboards() const { return m_Keyboards; }

    bool eventFilter(QObject* obj, QEvent* event) override;

    // The file chooser of the program panel's browse button; an empty
    // answer means cancelled.
    static std::function<QString()> m_fnChooseFile;

    emSettingType m_nSettingType = Setting_Key;
    emPageType m_nPageType = Page_Tablet;

public slots:
    void OnClicked(ZButton* button);
    void OnSelectChanged(ZOptionUI* option);
    void OnTextChanged(ZRichEditUI* edit, QString text);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void Build();
    ZHBoxUI* BuildTopBar();
    QWidget* MainWindowForPlacement() const;
    void AddKeyCode(const KeyChord::Press& press);
    void OnBrowse();
    void OnCreateVKeyboard();
    void SendLiveUpdate();
    void StopFilter();
    // Ends the edit (filter, animation); false when none was open.
    bool EndEdit();

    static ZKeySettingPage* m_pInstance;

    ZKeyFuncEdit m_Edit;
    DevInterface::sEditTarget m_Target;
    ZKeyFuncControls m_Controls;
    ZKeyComboInput m_KeyInput;
    ZVKeyboardChoice m_Keyboards;
    ZKeyPluginChoice m_Plugins;
    ZKeyFuncPanels m_Panels;
    ZKeyFuncAccordion m_Accordion;

    ZEditUI* m_pNameEdit = nullptr;  // the key's own name, in the top bar
    bool m_bEditing = false;     // between ShowModal and OnOK / Cancel
    bool m_bFiltering = false;   // installed on the application object
    bool m_bBrowsing = false;    // the file chooser of OnBrowse is open
    bool m_bDragging = false;
    ZQX::POINT m_ptPress{0, 0};
    ZQX::POINT m_ptRemembered[4];
};
