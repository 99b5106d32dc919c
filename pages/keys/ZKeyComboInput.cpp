// The key-combination field of the key-function editor.
#include "pages/keys/ZKeyComboInput.h"

#include "common/res/ZColorCfg.h"
#include "model/ZPageParts.h"
#include "pages/keys/ZKeyFuncControls.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"

#include <QKeyEvent>

// Turns an edit field into a key catcher: Build installs this object as filter on the field's
// inner editor, and the filter swallows key events there and emits Pressed for each press. The
// field's text comes from a record through Show. Until Build has run, Show and the filter do
// nothing.
ZEditUI* ZKeyComboInput::Build()
{
    m_pKeyEdit =
        m_Controls.CreateEdit_EKey(QStringLiteral("ZKeySettingPage_ZEdit_Keys"), ZColorCfg::dwColor_Text, 2, 0, 29);
    m_pKeyEdit->GetEdit()->installEventFilter(this);
    ZButton* clear = ZButton::Create(QStringLiteral("ZKeySettingPage_ButtonUI_ClearKeys"), QString(), 0xFF000000, 10,
                                     19, 19);
    ZPageParts::SetNormal(*clear, QStringLiteral("dele_normal.png"));
    ZPageParts::SetHot(*clear, QStringLiteral("dele_hot.png"));
    clear->setParent(m_pKeyEdit);
    // With 5 px above it, the 19 px button leaves 5 px below in the 29 px field, so it sits
    // centred.
    clear->move(258, 5);
    m_Controls.Report(clear);
    return m_pKeyEdit;
}

void ZKeyComboInput::Show(const sUIShortkeyInfo& record)
{
    if (!m_pKeyEdit)
        return;
    m_pKeyEdit->SetText(record.GetCombKeyText(false), false);
    m_pKeyEdit->GetEdit()->end(false);
}

bool ZKeyComboInput::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!m_pKeyEdit || watched != m_pKeyEdit->GetEdit() || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
        return false;
    if (type == QEvent::KeyPress)
        emit Pressed(KeyChord::WithModifiers(MAC::KBTable::FromKeyEvent(*static_cast<QKeyEvent*>(event))));
    // Releases are swallowed too but emit nothing; events of other types go on to the editor.
    return true;
}
