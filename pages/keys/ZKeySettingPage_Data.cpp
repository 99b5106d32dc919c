// Key-function editor: loading a key, the accordion of panels, reading the
// panels back, the hand-back on the bus and the plugin choice.
#include "pages/keys/ZKeySettingPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "pages/keys/KeyFuncOptions.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZSliderUI.h"

#include <QTabWidget>
#include <iterator>
#include <json/json.h>

namespace {

// Header of each function kind, in the order a record's kind bits are tested.
struct Header {
    // One kind bit. LoadShortkeyInfo tests it against EKFunc with a bitwise and, while
    // UpdateDataToKeyInfo stores it whole as the key's new kind.
    uint32_t func;
    const char* name;
};
// Order matters when a record carries several kind bits: LoadShortkeyInfo stops at the first
// match, so a record with both the mouse and the tool bit opens the mouse panel.
// UpdateDataToKeyInfo walks the same table to turn the selected header back into a bit.
const Header kHeaders[] = {
    {sUIShortkeyInfo::Func_KeyComb, "ZKeySettingPage_COptionUI_KeyBordPage"},
    {sUIShortkeyInfo::Func_Text, "ZKeySettingPage_COptionUI_TextPage"},
    {sUIShortkeyInfo::Func_Mouse, "ZKeySettingPage_COptionUI_MouseKeyPage"},
    {sUIShortkeyInfo::Func_Tool, "ZKeySettingPage_COptionUI_SwitchPage"},
    {sUIShortkeyInfo::Func_Multimedia, "ZKeySettingPage_COptionUI_MultimediaPage"},
    {sUIShortkeyInfo::Func_ShowWnd, "ZKeySettingPage_COptionUI_ShowUIWndPage"},
    {sUIShortkeyInfo::Func_Precise, "ZKeySettingPage_COptionUI_PreciseMode"},
    {sUIShortkeyInfo::Func_Scroll, "ZKeySettingPage_COptionUI_Scroll"},
    {sUIShortkeyInfo::Func_VKeyboard, "ZKeySettingPage_COptionUI_VKeyboard"},
    {sUIShortkeyInfo::Func_RunApp, "ZKeySettingPage_COptionUI_RunAppPage"},
    {sUIShortkeyInfo::Func_FixedPressure, "ZKeySettingPage_COptionUI_FixedPressPage"},
};
const char* const kNoFunctionHeader = "ZKeySettingPage_COptionUI_NoFunctionPage";
// Headers the accordion answers to: the built ones, plus those of the
// plugin and text panels when a layout adds them.
const char* const kOtherHeaders[] = {kNoFunctionHeader, "ZKeySettingPage_COptionUI_PluginPage"};

// Tells accordion headers apart from the other controls that share OnClicked and OnSelectChanged.
// The match is on the exact object name, so the header of a new panel has to be listed here, or
// picking it neither opens the panel nor replaces the loaded function.
bool IsHeaderName(const QString& name)
{
    for (const Header& h : kHeaders)
        if (name == QLatin1String(h.name))
            return true;
    for (const char* other : kOtherHeaders)
        if (name == QLatin1String(other))
            return true;
    return name == QLatin1String("ZKeySettingPage_COptionUI_TextPage");
}

// The selected option of the keyboard list, or null.
ZOptionUI* SelectedItem(ZVBoxUI* list)
{
    // A null list ends the loop before its first round, so a missing list gives the same null as
    // one with nothing selected.
    for (int i = 0; list && i < list->GetItemCount(); ++i) {
        // The cast skips whatever is not an option, such as the spacers UpdateVKeyboardList puts
        // after each keyboard.
        auto* item = qobject_cast<ZOptionUI*>(list->GetItemAt(i));
        if (item && item->IsSelected())
            return item;
    }
    return nullptr;
}

} // namespace

// ---- load and read back ----

void ZKeySettingPage::LoadShortkeyInfo(QString keyName, int index, sUIShortkeyInfo& record, QString callerTag)
{
    m_strKeyName = keyName;
    // The page edits its own copy; the caller's record stays as it was, and changes are fetched
    // with GetShortkeyInfo.
    m_KeyInfo = record;
    m_strCallerTag = callerTag;
    m_nIndex = index;

    const char* chosen = kNoFunctionHeader;
    for (const Header& h : kHeaders) {
        if (record.EKFunc & h.func) {
            chosen = h.name;
            break;
        }
    }
    auto* header = qobject_cast<ZOptionUI*>(Find(QLatin1String(chosen)));
    // A kind without a panel (text, plugin, key groups, dial switching) shows
    // as no function but stays the key's function until a header is picked.
    m_bKeepLoadedFunc = record.EKFunc != 0 && (!header || chosen == kNoFunctionHeader);
    // The kind has no header in this layout, so the no-function header is shown in its place.
    if (!header)
        header = qobject_cast<ZOptionUI*>(Find(QLatin1String(kNoFunctionHeader)));
    if (header) {
        header->Selected(true, false);
        // On load the panel takes its final height at once, without animation, and is scrolled to
        // the top of the list.
        ExpandOptPanel(header, true, false);
    }
    // The header shows just the kind. The values inside the panels are filled here for all kinds,
    // so switching headers later shows what the record holds for each.
    SetUIStatus(m_KeyInfo);
}

// Returns the stored record, not the state of the widgets, so UpdateDataToKeyInfo has to run
// first; OnOK does that before it sends its command. The caller tag is empty once OnOK or Cancel
// has finished.
void ZKeySettingPage::GetShortkeyInfo(QString& keyName, int& index, sUIShortkeyInfo& record, QString& callerTag) const
{
    keyName = m_strKeyName;
    index = m_nIndex;
    record = m_KeyInfo;
    callerTag = m_strCallerTag;
}

// Sets each option on or off by comparing its table value, so a value that is not in the table
// leaves the whole set unselected. Options missing from the layout are skipped.
void ZKeySettingPage::SelectValue(const KeyFuncOptions::Item* items, size_t count, int value)
{
    for (size_t i = 0; i < count; ++i) {
        if (auto* option = qobject_cast<ZOptionUI*>(Find(QLatin1String(items[i].name))))
            option->Selected(items[i].value == value, false);
    }
}

// Counterpart of SelectValue: the first selected option in table order gives the value, and 0
// stands for nothing selected.
int ZKeySettingPage::SelectedValue(const KeyFuncOptions::Item* items, size_t count) const
{
    for (size_t i = 0; i < count; ++i) {
        auto* option = qobject_cast<ZOptionUI*>(Find(QLatin1String(items[i].name)));
        if (option && option->IsSelected())
            return items[i].value;
    }
    return 0;
}

// Each table value is a bit mask here. With boxes worth 1, 2 and 4, bits of 5 tick the first and
// third and untick the second.
void ZKeySettingPage::TickBits(const KeyFuncOptions::Item* items, size_t count, int bits)
{
    for (size_t i = 0; i < count; ++i) {
        if (auto* box = qobject_cast<ZOptionUI*>(Find(QLatin1String(items[i].name))))
            box->Selected((bits & items[i].value) != 0, false);
    }
}

// Rebuilds the mask from the ticked boxes, so ticks on 1 and 4 give 5. A bit that has no box in
// the table is not carried over from the record.
int ZKeySettingPage::TickedBits(const KeyFuncOptions::Item* items, size_t count) const
{
    int bits = 0;
    for (size_t i = 0; i < count; ++i) {
        auto* box = qobject_cast<ZOptionUI*>(Find(QLatin1String(items[i].name)));
        if (box && box->IsSelected())
            bits |= items[i].value;
    }
    return bits;
}

// Shows a record in the panels. It is also called with m_KeyInfo itself after keys or the program
// path change in the record, which keeps the widgets in step with it. The selected header is left
// alone, because LoadShortkeyInfo and the user choose that.
void ZKeySettingPage::SetUIStatus(sUIShortkeyInfo& record)
{
    if (m_pKeyEdit) {
        m_pKeyEdit->SetText(record.GetCombKeyText(false), false);
        m_pKeyEdit->GetEdit()->end(false);
    }
    using namespace KeyFuncOptions;
    SelectValue(kMouse, std::size(kMouse), record.MouseKeyFun);
    TickBits(kModifiers, std::size(kModifiers), record.ModifyKeyForMouse);
    SelectValue(kTools, std::size(kTools), record.ToolFun);
    SelectValue(kMedia, std::size(kMedia), record.Multimedia);
    SelectValue(kShow, std::size(kShow), record.ShowFunc);
    if (auto* slider = qobject_cast<ZSliderUI*>(Find(QStringLiteral("ZKeySettingPage_ZSlider_PreciseV"))))
        slider->SetValue(record.PreciseV, false);
    if (auto* slider = qobject_cast<ZSliderUI*>(Find(QStringLiteral("ZKeySettingPage_ZSlider_ScrollV"))))
        slider->SetValue(record.ScrollV, false);
    if (auto* path = qobject_cast<ZEditUI*>(Find(QStringLiteral("ZKeySettingPage_ZEdit_AppPath"))))
        path->SetText(record.AppPath, false);
    if (auto* name = qobject_cast<ZEditUI*>(Find(QStringLiteral("ZKeySettingPage_ZEdit_CustomKeyName"))))
        name->SetText(record.CustomName.trimmed(), false);
    // m_nUserData is the keyboard's position as set by UpdateVKeyboardList, so the list must be
    // filled before this can find the stored number. When no item carries that number, the loop
    // leaves the selection as it is.
    for (int i = 0; m_pVKeyboardList && i < m_pVKeyboardList->GetItemCount(); ++i) {
        auto* item = qobject_cast<ZOptionUI*>(m_pVKeyboardList->GetItemAt(i));
        if (item && item->m_nUserData == record.VKeyBoardNum)
            item->Selected(true, false);
    }
    SelectePluginFuncItem(record.PluginAppPath, record.PluginCmd);
}

// Reads the panels back into m_KeyInfo. Keys and CombKeyMask are left out because key capture
// writes them straight into the record and the key field merely displays them.
void ZKeySettingPage::UpdateDataToKeyInfo()
{
    sUIShortkeyInfo& r = m_KeyInfo;
    // The name is read ahead of the early return below, so a key can be renamed even while its
    // loaded function has no panel to edit it.
    if (auto* name = qobject_cast<ZEditUI*>(Find(QStringLiteral("ZKeySettingPage_ZEdit_CustomKeyName"))))
        r.CustomName = name->GetText().trimmed();
    // The loaded kind cannot be rebuilt from the panels, so nothing of the function is touched
    // until a header is picked.
    if (m_bKeepLoadedFunc)
        return;
    using namespace KeyFuncOptions;
    r.MouseKeyFun = SelectedValue(kMouse, std::size(kMouse));
    // The record keeps the modifiers in 16 bits, so table values must fit in that width.
    r.ModifyKeyForMouse = static_cast<uint16_t>(TickedBits(kModifiers, std::size(kModifiers)));
    r.ToolFun = SelectedValue(kTools, std::size(kTools));
    r.Multimedia = SelectedValue(kMedia, std::size(kMedia));
    r.ShowFunc = SelectedValue(kShow, std::size(kShow));
    // A slider that is not in the layout leaves the loaded value in place; the same goes for the
    // scroll slider and the path field.
    if (auto* slider = qobject_cast<ZSliderUI*>(Find(QStringLiteral("ZKeySettingPage_ZSlider_PreciseV"))))
        r.PreciseV = slider->GetValue();
    if (auto* slider = qobject_cast<ZSliderUI*>(Find(QStringLiteral("ZKeySettingPage_ZSlider_ScrollV"))))
        r.ScrollV = slider->GetValue();
    if (auto* path = qobject_cast<ZEditUI*>(Find(QStringLiteral("ZKeySettingPage_ZEdit_AppPath"))))
        r.AppPath = path->GetText();
    // With no keyboard selected the previous number is kept, not reset to 0.
    if (ZOptionUI* item = SelectedItem(m_pVKeyboardList))
        r.VKeyBoardNum = static_cast<int32_t>(item->m_nUserData);
    GetPluginSelecteInfo(r.PluginAppPath, r.PluginCmd);

    // The kind is built anew and ends up as a single bit, even if the loaded record had several.
    // It stays 0 when the no-function header is selected.
    r.EKFunc = 0;
    for (const Header& h : kHeaders) {
        // The text kind is not taken from its header here; a loaded text key keeps its kind
        // through the early return above.
        if (h.func == sUIShortkeyInfo::Func_Text)
            continue;
        auto* header = qobject_cast<ZOptionUI*>(Find(QLatin1String(h.name)));
        if (header && header->IsSelected()) {
            r.EKFunc = h.func;
            break;
        }
    }
    // The plugin header is not in kHeaders, so it is tested by itself, after the table has given
    // no kind.
    auto* plugin = qobject_cast<ZOptionUI*>(Find(QStringLiteral("ZKeySettingPage_COptionUI_PluginPage")));
    if (r.EKFunc == 0 && plugin && plugin->IsSelected())
        r.EKFunc = sUIShortkeyInfo::Func_Plugin;
}

// ---- hand-back ----

bool ZKeySettingPage::EndEdit()
{
    // Returns true just for the call that really closes the editor. OnOK and Cancel both start
    // here, so whichever comes second does nothing, for example a cancel from a device event after
    // a commit.
    if (!m_bEditing)
        return false;
    // Cleared before the filter and animation are stopped, so a call that arrives meanwhile
    // already sees the editor as closed.
    m_bEditing = false;
    StopFilter();
    // Brings a running panel animation to its end and enables the editor again, so it is not
    // hidden in a disabled state.
    EndAnimation();
    return true;
}

void ZKeySettingPage::OnOK()
{
    if (!EndEdit())
        return;
    // The record has to be complete before the command goes out, since GetShortkeyInfo hands out
    // m_KeyInfo as it stands.
    UpdateDataToKeyInfo();
    ZCmd::SendCmd(ZMsg::ZKeySettingPanel_OK);
    // A closed editor hands nothing back to a later, stray commit.
    m_strCallerTag.clear();
    hide();
}

// Closes without reading the panels. Keys or a program path already written to m_KeyInfo are not
// rolled back; they stay until LoadShortkeyInfo replaces the record.
void ZKeySettingPage::Cancel()
{
    if (!EndEdit())
        return;
    hide();
    m_strCallerTag.clear();
    ZCmd::PostCmd(ZMsg::ZKeySettingPanel_Cancel, sCmdParam(), false);
}

// Listeners hear of each change only for a key of a virtual keyboard; for other setting types the
// change is announced by OnOK.
void ZKeySettingPage::SendLiveUpdate()
{
    if (m_nSettingType == Setting_VKey)
        ZCmd::SendCmd(ZMsg::ZKeySettingPage_UpdatedKeySetting);
}

void ZKeySettingPage::OnClicked(ZButton* button)
{
    if (!button)
        return;
    // Buttons are told apart by object name, so a name given in a panel builder must match the one
    // tested here exactly.
    const QString name = button->objectName();
    // The close button commits the edit; it does not cancel it.
    if (name == QLatin1String("ZKeySettingPage_ButtonUI_Close"))
        OnOK();
    else if (name == QLatin1String("ZKeySettingPage_ButtonUI_Browse"))
        OnBrowse();
    else if (name == QLatin1String("ZKeySettingPage_ButtonUI_ClearKeys"))
        OnClearKeys();
    else if (name == QLatin1String("ZKeySettingPanel2_ButtonUI_CreateVKeyboard"))
        OnCreateVKeyboard();
    else if (IsHeaderName(name))
        m_bKeepLoadedFunc = false;
}

void ZKeySettingPage::OnSelectChanged(ZOptionUI* option)
{
    if (!option)
        return;
    const QString name = option->objectName();
    if (name == QLatin1String("ZKeySettingPage_COptionUI_PluginItem")) {
        // The option's user data is the plugin's path, which is also the key of its function page.
        SwitchPluginPage(option->m_strUserData);
    } else if (IsHeaderName(name)) {
        m_bKeepLoadedFunc = false;
        ExpandOptPanel(option, false, true);
    }
    if (m_nSettingType == Setting_VKey) {
        // The record must be refreshed before the update is sent, or listeners would fetch the
        // values from before this click.
        UpdateDataToKeyInfo();
        SendLiveUpdate();
    }
}

void ZKeySettingPage::OnTextChanged(ZRichEditUI* edit, QString text)
{
    // Longer text is cut to its first 500 characters, so 503 lose the last three. Should setting
    // the text bring another call here, it finds 500 and stops.
    if (edit && text.size() > 500) {
        edit->SetText(text.left(500));
        edit->GetEdit()->moveCursor(QTextCursor::End);
    }
}

void ZKeySettingPage::OnBrowse()
{
    // Presses in the chooser are not presses outside the editor.
    m_bBrowsing = true;
    // Without a chooser installed the result is empty and counts as a cancelled dialog.
    const QString chosen = m_fnChooseFile ? m_fnChooseFile() : QString();
    m_bBrowsing = false;
    // A cancelled dialog keeps the program that was there.
    if (!chosen.isEmpty())
        m_KeyInfo.AppPath = chosen;
    // The path must reach its edit field as well, because UpdateDataToKeyInfo later reads it from
    // there.
    SetUIStatus(m_KeyInfo);
}

void ZKeySettingPage::OnClearKeys()
{
    m_KeyInfo.Keys.clear();
    // AddKeyCode merely adds bits to the mask, so modifiers would cling to the next combination if
    // they were not reset along with the keys.
    m_KeyInfo.CombKeyMask = 0;
    SetUIStatus(m_KeyInfo);
    SendLiveUpdate();
}

void ZKeySettingPage::OnCreateVKeyboard()
{
    // The edit is committed before the keyboard manager is asked for, so the current key's changes
    // are handed over first.
    OnOK();
    ZCmd::PostCmd(ZMsg::ShowVKeyBoardMngPage, sCmdParam(), false);
}

void ZKeySettingPage::OnCmd(QString name, sCmdParam&)
{
    // The key being edited belongs to a device list that has just changed, so the edit is dropped.
    // Cancel does nothing if no edit is open.
    if (name == ZMsg::DevConnected || name == ZMsg::DevDisConnected || name == ZMsg::UpDateDevList)
        Cancel();
}

// ---- accordion ----

void ZKeySettingPage::ExpandOptPanel(QString headerName)
{
    // An unknown name gives a null header, which the overload below ignores.
    if (m_pBody)
        ExpandOptPanel(m_pBody->findChild<ZOptionUI*>(headerName), false, true);
}

// Opens one panel and folds the others. The header's user data names its panel and body, and both
// are looked up under m_pBody; if either is missing, the accordion stays as it was.
void ZKeySettingPage::ExpandOptPanel(ZOptionUI* header, bool bScroll, bool bAnimate)
{
    if (!header || !m_pBody)
        return;
    // Ends an earlier animation first, so the heights read below are final ones and not a step in
    // between.
    EndAnimation();
    // The key is spelled "Pannel" where PanelFrame writes it, so both places have to change
    // together.
    const QString panelName = ZJson::Text(header->m_vUserData, "Pannel");
    const QString bodyName = ZJson::Text(header->m_vUserData, "Body");
    auto* panel = m_pBody->findChild<ZVBoxUI*>(panelName);
    auto* body = m_pBody->findChild<ZVBoxUI*>(bodyName);
    if (!panel || !body)
        return;
    // The body is shown before measuring, so the total is the open height; for the folded height
    // the loop below hides the body first.
    body->setVisible(true);
    const int full = panel->ItemsTotalHeight();

    ZVBoxUI* closing = nullptr;
    for (ZOptionUI* other : ZOptionUIGroupMng::OptionUIList(GroupName("ZKeySettingPage:"))) {
        if (other == header)
            continue;
        const QString otherBody = ZJson::Text(other->m_vUserData, "Body");
        auto* ob = m_pBody->findChild<ZVBoxUI*>(otherBody);
        if (!ob || !ob->IsInnerVisible())
            continue;
        auto* op = m_pBody->findChild<ZVBoxUI*>(ZJson::Text(other->m_vUserData, "Pannel"));
        ob->hide();
        // The animation moves two panels at most, so the first open one is folded by it and
        // further ones get their folded height at once.
        if (op && !closing && bAnimate)
            closing = op;
        else if (op)
            op->setFixedHeight(op->ItemsTotalHeight());
    }
    // A panel already at full height has nothing to animate and takes the direct path below.
    // Otherwise a panel folded at 37 with a body of 120 grows from 37 to 157, while the closing
    // one shrinks to its folded height.
    if (bAnimate && panel->minimumHeight() != full) {
        // Kept for EndAnimation, which scrolls once the heights are final.
        m_Anim.scrollTo = panel;
        m_Anim.scroll = bScroll;
        const int closingFrom = closing ? closing->minimumHeight() : 0;
        const int closingTo = closing ? closing->ItemsTotalHeight() : 0;
        ExpandAB(closing, closingFrom, closingTo, panel, panel->minimumHeight(), full, 300);
        return;
    }
    if (closing)
        closing->setFixedHeight(closing->ItemsTotalHeight());
    panel->setFixedHeight(full);
    ScrollToPanel(panel, bScroll);
}

void ZKeySettingPage::ScrollToPanel(ZControlUI* panel, bool bScroll)
{
    // Heights have just changed, so positions are valid only after a new layout.
    m_pBody->Relayout();
    int pos = 0;
    // Without bScroll the list moves just when the panel starts above the visible part. At scroll
    // position 200, a panel at 150 pulls the list to 150, and one at 260 leaves it alone.
    if (m_pBody->GetItemPos(panel, pos) && (bScroll || pos < m_pBody->VScrollPos()))
        m_pBody->VScrollTo(pos);
    update();
}

void ZKeySettingPage::ExpandAB(ZControlUI* a, int aFrom, int aTo, ZControlUI* b, int bFrom, int bTo, int ms)
{
    // Steps run from the event loop; hiding or deleting the editor ends them.
    m_Tween.Start(a, aFrom, aTo, b, bFrom, bTo, ms);
    // The editor is disabled while panels move, so clicks cannot land on shifting items. If
    // nothing is running after the start, it is enabled again straight away.
    if (m_Tween.IsRunning())
        setEnabled(false);
    else
        EndAnimation();
}

void ZKeySettingPage::EndAnimation()
{
    const bool running = m_Tween.Finish();
    // Target and flag are copied out and m_Anim is reset before scrolling, so a later call does
    // not scroll to the same panel again.
    ZControlUI* panel = m_Anim.scrollTo;
    const bool scroll = m_Anim.scroll;
    m_Anim = Anim();
    // Done even when no animation was running, so each path through here leaves the editor
    // enabled.
    setEnabled(true);
    if (running && panel && m_pBody)
        ScrollToPanel(panel, scroll);
}

// ---- plugin choice ----

QString ZKeySettingPage::PluginAppPathAndCmdToJsStr(QString appPath, QString cmd)
{
    // Path and command are packed into one string because an option has a single text slot for its
    // data. JsStrToPluginAppPathAndCmd unpacks it.
    Json::Value value(Json::objectValue);
    value["cmd"] = cmd.toUtf8().toStdString();
    value["PluginAppPath"] = appPath.toUtf8().toStdString();
    return QString::fromUtf8(value.toStyledString().c_str());
}

bool ZKeySettingPage::JsStrToPluginAppPathAndCmd(QString& js, QString& appPath, QString& cmd)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const QByteArray text = js.toUtf8();
    std::string errors;
    // Text that does not parse leaves appPath and cmd as the caller passed them.
    if (!reader->parse(text.constData(), text.constData() + text.size(), &value, &errors))
        return false;
    cmd = ZJson::Text(value, "cmd");
    appPath = ZJson::Text(value, "PluginAppPath");
    return true;
}

// Selects the plugin's option and shows its function page. Both carry the plugin path as user
// data, and a path found in neither changes nothing.
void ZKeySettingPage::SwitchPluginPage(QString appPath)
{
    for (ZOptionUI* option : ZOptionUIGroupMng::OptionUIList(GroupName("Plugins:"))) {
        if (option->m_strUserData == appPath) {
            option->Selected(true, false);
            break;
        }
    }
    if (auto* tab = findChild<ZTabCtrl*>(QStringLiteral("ZKeySettingPage_CTabLayoutUI_Plugin"))) {
        for (int i = 0; i < tab->m_pTabWidget->count(); ++i) {
            ZControlUI* page = ZControlUI::FromObject(tab->m_pTabWidget->widget(i));
            if (page && page->m_strUserData == appPath) {
                tab->ShowPage(i);
                break;
            }
        }
    }
}

void ZKeySettingPage::SelectePluginFuncItem(QString appPath, QString cmd)
{
    // The page is switched first, so the function selected below lies on the visible page, the one
    // GetPluginSelecteInfo reads.
    SwitchPluginPage(appPath);
    for (ZOptionUI* option : ZOptionUIGroupMng::OptionUIList(QStringLiteral("Group:") + appPath)) {
        QString path;
        QString command;
        // Path and command are compared after unpacking, so the layout of the JSON text plays no
        // part in the match.
        if (JsStrToPluginAppPathAndCmd(option->m_strUserData, path, command) && path == appPath && command == cmd) {
            option->Selected(true, true);
            break;
        }
    }
}

// Reads the choice from the page now shown, since each plugin's functions form a group of their
// own and another page may hold a selection too. Both strings stay empty if there is no page or no
// selected function.
void ZKeySettingPage::GetPluginSelecteInfo(QString& appPath, QString& cmd)
{
    appPath.clear();
    cmd.clear();
    auto* tab = findChild<ZTabCtrl*>(QStringLiteral("ZKeySettingPage_CTabLayoutUI_Plugin"));
    ZControlUI* page = tab ? ZControlUI::FromObject(tab->m_pTabWidget->currentWidget()) : nullptr;
    if (!page)
        return;
    for (ZOptionUI* option : ZOptionUIGroupMng::OptionUIList(QStringLiteral("Group:") + page->m_strUserData)) {
        if (option->IsSelected()) {
            JsStrToPluginAppPathAndCmd(option->m_strUserData, appPath, cmd);
            return;
        }
    }
}
