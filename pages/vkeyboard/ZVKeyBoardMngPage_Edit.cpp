// What the management page's buttons, name edit, sliders and enable box do
// to the current keyboard: every change is saved at once and the keyboard's
// floating window is told.
#include "pages/vkeyboard/ZVKeyBoardMngPage.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "model/DevInterface.h"
#include "pages/vkeyboard/VKeyboardTablet.h"
#include "settings/records/sTabletInfo.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZFontMng.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZSliderUI.h"
#include "pages/vkeyboard/ZVKeyBoardWnd.h"

#include <QFontMetrics>

namespace {

using VKeyboardTablet::RDCode;

// The key for the device is a parameter because the messages differ: a delete sends it as
// DevRDCode, a new name as RDCode. Receivers depend on these spellings.
Json::Value KeyboardRef(const char* devKey, const QString& dev, const QString& guid)
{
    Json::Value v(Json::objectValue);
    v[devKey] = dev.toStdString();
    v["VKeyBoardID"] = guid.toStdString();
    return v;
}

} // namespace

void ZVKeyBoardMngPage::OnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    if (name == QLatin1String("ZVKeyBoardMngPage_ZButtonUI_AddVK"))
        OnAddVK();
    else if (name == QLatin1String("ZVKeyBoardMngPage_ZButtonUI_DeleteVK"))
        OnDeleteVK();
    else if (name == QLatin1String("ZVKeyBoardMngPage_ZOptionUI_VKeyBoardType"))
        OnCreateVKeyBoard(static_cast<ZVKeyboard::emKeyLayoutType>(button->m_nUserData));
}

void ZVKeyBoardMngPage::OnAddVK()
{
    if (!m_pTypePanel)
        return;
    // Raised as well as shown, since the floating panel overlaps the list and would otherwise lie
    // beneath whatever is stacked above it.
    m_pTypePanel->setVisible(true);
    m_pTypePanel->raise();
}

void ZVKeyBoardMngPage::OnCreateVKeyBoard(ZVKeyboard::emKeyLayoutType layout)
{
    if (m_pTypePanel)
        m_pTypePanel->setVisible(false);
    const QString guid = ZVKeyboardMng::CreateVKeyboard(RDCode(), layout);
    ZVKeyboardMng::SaveChange();
    // Passing the new GUID makes the new keyboard the selected and current one. An empty GUID
    // would leave the current one selected.
    UpdateUIStatus(guid);
}

void ZVKeyBoardMngPage::OnDeleteVK()
{
    const QString guid = m_strCurGUID;
    if (!ZVKeyboardMng::FindVKeyboard(RDCode(), guid))
        return;
    ZMsgDlg dlg(this, ZMsgDlg::BtnCancel | ZMsgDlg::BtnOK);
    // The dialog asks the delete question by default.
    if (dlg.DoModal() != 1)
        return;
    // The dialog's loop may have run a refresh that made another keyboard
    // current: only the keyboard the user was asked about goes.
    const QString dev = RDCode();
    // If the store removes nothing, nothing is saved or announced and the page stays as it is.
    if (!ZVKeyboardMng::RemoveVKeyboard(dev, guid))
        return;
    ZVKeyboardMng::SaveChange();
    ZCmd::PostCmd(ZMsg::VKeyboardDeleted, sCmdParam(0, 0, KeyboardRef("DevRDCode", dev, guid)));
    // With no current GUID the refresh selects the first keyboard left, instead of looking for the
    // one just deleted.
    m_strCurGUID.clear();
    UpdateUIStatus(QString());
}

int ZVKeyBoardMngPage::NameLengthToKeep(const QString& text, const QFontMetrics& metrics)
{
    const int n = text.size();
    if (metrics.horizontalAdvance(text) <= kNameWidth || n <= 10)
        return n;
    // With 12 characters of 15 pixels each, the text is 180 wide; 10 characters take 150 and fit,
    // 11 take 165 and do not, so 10 are kept. At 20 pixels each the first 10 are too wide already,
    // and the text stays whole.
    for (int i = 10; i < n; ++i) {
        if (metrics.horizontalAdvance(text.left(i)) > kNameWidth)
            return i == 10 ? n : i - 1;
    }
    // Reached when each shorter prefix fits and only the full text is too wide: 12 characters of
    // 14 pixels take 168, 11 take 154, so 11 are kept.
    return n - 1;
}

void ZVKeyBoardMngPage::OnTextChanged(ZEditUI* edit, QString text)
{
    if (!edit || edit->objectName() != QLatin1String("ZVKeyBoardMngPage_ZEditUI_VKeyBoardName"))
        return;
    // Measured in the font of the edit's skin record, as the rule always was.
    const int keep = NameLengthToKeep(text, QFontMetrics(*ZFontMng::Font(edit->m_nFontID)));
    if (keep < text.size())
        edit->SetText(text.left(keep), false);
}

void ZVKeyBoardMngPage::StoreName()
{
    const QString dev = RDCode();
    ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(dev, m_strCurGUID);
    ZEditUI* edit = NameEdit();
    if (!kb || !edit)
        return;
    QString name = edit->GetText().trimmed();
    // A blank name is never stored: the edit goes back to the keyboard's last name or, if it has
    // none, to a generated one.
    if (name.isEmpty()) {
        name = kb->CustomName;
        if (name.isEmpty())
            name = ZVKeyboardMng::CreateVKeyBoardName(dev, kb);
        edit->SetText(name, true);
    }
    kb->CustomName = name;
    ZVKeyboardMng::SaveChange();
    ZCmd::PostCmd(ZMsg::VKeyBoard_NameChanged, sCmdParam(0, 0, KeyboardRef("RDCode", dev, m_strCurGUID)));
    // Only the text of the entry changes; without a rebuild the list keeps its selection and
    // scroll position.
    if (ZOptionUI* opt = FindOpt_VKeyBoard(m_strCurGUID))
        opt->SetText(kb->CustomName);
}

void ZVKeyBoardMngPage::OnSizeChanged(ZSliderUI*, int value)
{
    if (ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(RDCode(), m_strCurGUID)) {
        kb->Size = value;
        ZVKeyboardMng::SaveChange();
    }
    // Comes after the value is stored, so the window is brought up with the new size already in
    // the keyboard's record.
    ShowCurrentVKeyBoard(true, 3000);
}

void ZVKeyBoardMngPage::OnTransparencyChanged(ZSliderUI*, int value)
{
    if (ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(RDCode(), m_strCurGUID)) {
        kb->Transparency = value;
        ZVKeyboardMng::SaveChange();
    }
    // The same order as for the size: first the record, then the window.
    ShowCurrentVKeyBoard(true, 3000);
}

void ZVKeyBoardMngPage::ShowCurrentVKeyBoard(bool force, int mode)
{
    const QString dev = RDCode();
    // With an empty store or an outdated GUID nothing is shown, so the callers need no check of
    // their own.
    if (ZVKeyboardMng::FindVKeyboard(dev, m_strCurGUID))
        ZVKeyBoardWnd::ShowVKeyBoard(dev, m_strCurGUID, force, mode);
}
