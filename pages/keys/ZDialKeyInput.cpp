// The custom-key fields of the dial editor.
#include "pages/keys/ZDialKeyInput.h"

#include "common/res/ZColorCfg.h"
#include "model/ZPageParts.h"
#include "pages/keys/KeyChord.h"
#include "pages/keys/ZDialControls.h"
#include "pages/keys/ZDialFuncEdit.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"

#include <QKeyEvent>

using ZPageParts::LeftLabel;

namespace {

// Records key presses as the custom keys of the two turning directions. A press in a field is
// caught by the event filter, turned into a KeyChord press and added by AddKeyCode to the keys
// that ZDialFuncEdit holds for the edited group; ShowKeys then writes the field's text from those
// keys. The fields are therefore only a view, and clearing works the same way, record first and
// text second. Build creates the fields; until then Show and SetDirectionTexts have no effect.
const QString kClockwise = QStringLiteral("ZDialSettingPage_ZLableUI_Clockwise");
const QString kAnticlockwise = QStringLiteral("ZDialSettingPage_ZLableUI_Anticlockwise");

} // namespace

ZDialKeyInput::ZDialKeyInput(ZDialControls& controls, ZDialFuncEdit& edit) : m_Controls(controls), m_Edit(edit)
{
    // The signal reports clicks of the editor's shared controls, so OnClicked has to sort out its
    // own two buttons by object name.
    connect(&m_Controls, &ZDialControls::Clicked, this, &ZDialKeyInput::OnClicked);
}

ZVBoxUI* ZDialKeyInput::Build()
{
    auto* inner = new ZVBoxUI;
    inner->SetInset(ZQX::RECT{25, 0, 14, 0});
    auto label = [](const QString& name, const QString& text) {
        return LeftLabel(name, text, ZColorCfg::dwColor_TipText, 4, 0, 18);
    };
    inner->AddSpace(20);
    m_pLabelR = label(kClockwise, QStringLiteral("顺时针"));
    inner->Add(m_pLabelR);
    inner->AddSpace(12);
    m_pEditKeysR = m_Controls.CreateEdit_EKey(QStringLiteral("ZDialSettingPage_ZEditUI_Keys_R"),
                                              QStringLiteral("ZDialSettingPage_ZButtonUI_ClearKeysR"));
    // The filter goes on the inner edit widget, and eventFilter compares the watched object with
    // the same GetEdit() pointer.
    m_pEditKeysR->GetEdit()->installEventFilter(this);
    inner->Add(m_pEditKeysR);
    inner->AddSpace(28);
    m_pLabelL = label(kAnticlockwise, QStringLiteral("逆时针"));
    inner->Add(m_pLabelL);
    inner->AddSpace(12);
    m_pEditKeysL = m_Controls.CreateEdit_EKey(QStringLiteral("ZDialSettingPage_ZEditUI_Keys_L"),
                                              QStringLiteral("ZDialSettingPage_ZButtonUI_ClearKeysL"));
    m_pEditKeysL->GetEdit()->installEventFilter(this);
    inner->Add(m_pEditKeysL);
    // Measured after the last item is added, with 12 more pixels below the second field.
    inner->setFixedHeight(inner->ItemsTotalHeight() + 12);
    return inner;
}

void ZDialKeyInput::SetDirectionTexts(const QString& clockwise, const QString& anticlockwise)
{
    if (m_pLabelR)
        m_pLabelR->SetText(clockwise);
    if (m_pLabelL)
        m_pLabelL->SetText(anticlockwise);
}

void ZDialKeyInput::Show(const sMuxFunc_Pellan& group)
{
    if (m_pEditKeysR)
        m_pEditKeysR->SetText(group.Custom.KeyR.GetKeyText(), false);
    if (m_pEditKeysL)
        m_pEditKeysL->SetText(group.Custom.KeyL.GetKeyText(), false);
}

void ZDialKeyInput::OnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    if (name == QLatin1String("ZDialSettingPage_ZButtonUI_ClearKeysR"))
        OnClearKeys(true);
    else if (name == QLatin1String("ZDialSettingPage_ZButtonUI_ClearKeysL"))
        OnClearKeys(false);
}

// Reads the text back from the stored keys instead of composing it from the press, so the field
// shows what a commit would hand over.
void ZDialKeyInput::ShowKeys(bool clockwise)
{
    sKeyCode* keys = m_Edit.Keys(clockwise);
    if (ZEditUI* edit = KeyEdit(clockwise); edit && keys)
        edit->SetText(keys->GetKeyText(), false);
}

void ZDialKeyInput::OnClearKeys(bool clockwise)
{
    sKeyCode* keys = m_Edit.Keys(clockwise);
    if (!keys)
        return;
    // Keys and modifiers are cleared together, because KeyChord::Add receives both and a leftover
    // modifier would still be there at the next press.
    keys->Keys.clear();
    keys->ModifyKey = 0;
    ShowKeys(clockwise);
}

bool ZDialKeyInput::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool clockwise = m_pEditKeysR && watched == m_pEditKeysR->GetEdit();
    // A false clockwise alone does not mean the other field: it is also false for an unrelated
    // object, so the second field is checked separately.
    const bool keyEdit = clockwise || (m_pEditKeysL && watched == m_pEditKeysL->GetEdit());
    // Releases and modifier changes of the two fields are swallowed too, although only presses are
    // recorded; that way the edit widget never handles part of a keystroke itself. Other events,
    // such as focus and painting, pass through.
    if (!keyEdit || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ModifiedChange))
        return false;
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The same key as the key functions store; a key pressed with a
        // modifier held adds only the modifiers.
        AddKeyCode(clockwise, KeyChord::Alone(MAC::KBTable::FromKeyEvent(*key), key->modifiers() != Qt::NoModifier));
    }
    return true;
}

void ZDialKeyInput::AddKeyCode(bool clockwise, const KeyChord::Press& press)
{
    if (sKeyCode* keys = m_Edit.Keys(clockwise)) {
        KeyChord::Add(keys->Keys, keys->ModifyKey, press);
        ShowKeys(clockwise);
    }
}
