// Key buttons, key tip and editor hand-back of the key-pad pages.
#include "pages/keys/ZKeyPadPage.h"

#include "common/bus/ZCmd.h"
#include "model/DevInterface.h"
#include "model/ZShell.h"
#include "pages/keys/ZKeyButtons.h"
#include "pages/keys/ZKeySettingPage.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sTabletInfo.h"
#include "settings/records/sUITabletConfig.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTabWidget>

namespace {

// Makes the express-key and dial buttons of a device picture and routes what the user does with
// them by object name. A click opens the matching editor with this page's tag, and the hand-back
// later looks for the same tag. CreateKeys also installs the page as event filter on each button,
// which drives the shared key tip on enter and leave. A second filter, on the application object,
// is there only from the opening of a dial editor until a press outside the tip.
const QString kKeyH = QStringLiteral("COptionUI_TabletKey_H");
const QString kKeyM = QStringLiteral("COptionUI_TabletKey_M");
const QString kEmpty = QStringLiteral("COptionUI_EmptyEKBtn");
const QString kKeyTag = QStringLiteral("ZPlateShortcutPage");
const QString kDialTag = QStringLiteral("ZPlateShortcutPage_MKey");

// The key tip of the key pads: narrower and closer to the key, no bottom inset.
const ZKeyButtons::TipStyle kTipStyle{20, 5, 0, true};

} // namespace

void ZKeyPadPage::CreateKeys(ZControlUI* picture, sDevLayout& layout)
{
    // The tip outlives a picture, so its reference to a button is dropped before a new set is
    // made.
    m_Tip.key = nullptr;
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    ZKeyButtons::KeyOptions options;
    options.hardName = Name(kKeyH);
    options.dialName = Name(kKeyM);
    options.softName = QString();   // a button that nothing here answers
    options.emptyName = Name(kEmpty);
    options.noButton = ZKeyButtons::HasNoButton_KeyPad;
    options.dialsLastFirst = DialsReversed();
    // Run for a new button: the signal leads to the editors, the filter supplies the Enter and
    // Leave events of the tip.
    options.wire = [this](ZOptionUI* button) {
        connect(button, &ZOptionUI::SelectChanged, this, &ZKeyPadPage::OnSelectChanged);
        button->installEventFilter(this);
    };
    m_pEmptyOpt = ZKeyButtons::CreateKeys(picture, layout.DevName, layout, config, options).empty;
    // One tip serves all later pictures; building it on each call would replace the one in use.
    if (!m_Tip.Exists())
        Build_Tab_LabAndComb();
}

void ZKeyPadPage::SetUIStatus(sUITabletConfig& config)
{
    if (!m_pDevPicture)
        return;
    // HKey is the one switch for both kinds of button: the dial buttons follow it too.
    const bool keys = config.IsEnable(sUITabletConfig::TabOpt_HKey);
    for (ZOptionUI* button : m_pDevPicture->findChildren<ZOptionUI*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = button->objectName();
        if (name == Name(kKeyH)) {
            sUIShortkeyInfo info;
            config.GetShortkeyInfo(EKeyType_HKey, int(button->m_nUserData), info);
            // A key-group key stays visible but can't be clicked, whatever the switch says. With
            // keys off, a group key gets enabled false and visible true, while an ordinary key
            // gets false for both.
            const bool group = ZKeyButtons::IsKeyGroupKey(info.EKFunc);
            button->setEnabled(!group && keys);
            button->setVisible(group || keys);
        } else if (name == Name(kKeyM)) {
            button->setEnabled(keys);
            button->setVisible(keys);
        }
    }
    m_Tip.Hide();
}

void ZKeyPadPage::Build_Tab_LabAndComb() { m_Tip = ZKeyButtons::BuildKeyTip(this, kTipStyle); }

// ---- key clicks and the editors ----

void ZKeyPadPage::OnSelectChanged(ZOptionUI* option)
{
    if (!option)
        return;
    // An option with another name, such as the empty one, opens no editor, so selecting it has no
    // further effect here.
    if (option->objectName() == Name(kKeyH))
        OnTabletKeySelcted(option);
    else if (option->objectName() == Name(kKeyM))
        OnTabletMKeySelcted(option);
}

void ZKeyPadPage::OnTabletKeySelcted(ZButton* button)
{
    const QString keyName = button->m_strUserData;
    sUIShortkeyInfo info;
    ZShell::GetHSKeyInfo(keyName, info);
    ZKeySettingPage* editor = ZKeySettingPage::GetInstance();
    // ShowModal comes first: it decides which panels this key is offered, and LoadShortkeyInfo
    // then looks among them for the header of the key's function.
    editor->ShowModal(info, ZKeySettingPage::Setting_Key, ZKeySettingPage::Page_KeyPad, QString());
    editor->LoadShortkeyInfo(keyName, 0, info, Name(kKeyTag));
}

void ZKeyPadPage::OnTabletMKeySelcted(ZButton* button)
{
    ZKeyButtons::OpenDialEditor(int(button->m_nUserData), Name(kDialTag));
    // The button filters don't see presses elsewhere in the program, so the application object is
    // watched as well. The flag keeps this to one installation until eventFilter takes it off.
    if (!m_bAppFilter) {
        qApp->installEventFilter(this);
        m_bAppFilter = true;
    }
}

void ZKeyPadPage::OnSetKeyInfo(Json::Value&)
{
    // AfterKeyStored runs only when the call reports true; the tag is the one given to
    // LoadShortkeyInfo when the key was clicked.
    if (ZKeyButtons::StoreKeyHandBack(Name(kKeyTag), [this] { SelectEmptyOption(); }))
        AfterKeyStored();
}

void ZKeyPadPage::OnSetMKeyInfo(Json::Value&)
{
    ZKeyButtons::StoreDialHandBack(Name(kDialTag), [this] { SelectEmptyOption(); });
}

// ---- key tip ----

void ZKeyPadPage::OnMouseEnterKeyBtn(ZButton* button)
{
    if (!m_Tip.Exists() || !button)
        return;
    // Read anew on each enter, so the tip tells the present assignment and not the one from when
    // the buttons were made.
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    const sTabletInfo info = DevInterface::GetCurTabletInfo();
    QString text;
    if (button->objectName() == Name(kKeyH)) {
        sUIShortkeyInfo key;
        config.GetShortkeyInfo(button->m_strUserData, key);
        if (ZKeyButtons::IsKeyGroupKey(key.EKFunc)) {
            // A group key has no tip of its own; one left from a neighbouring key must go.
            m_Tip.Hide();
            return;
        }
        text = key.GetFuncText(info.sDevType, false);
    } else if (button->objectName() == Name(kKeyM)) {
        sUIMKeyInfo dial;
        config.GetMKeyInfo(button->m_strUserData, dial);
        text = dial.GetText();
    } else {
        // The empty button passes the name test in eventFilter but ends here, with the tip
        // unchanged.
        return;
    }
    ZKeyButtons::ShowKeyTip(m_Tip, this, button, text, kTipStyle);
}

bool ZKeyPadPage::eventFilter(QObject* object, QEvent* event)
{
    if (!m_Tip.Exists())
        return QWidget::eventFilter(object, event);
    const QString name = object->objectName();
    if (name == Name(kKeyH) || name == Name(kKeyM) || name == Name(kEmpty)) {
        if (event->type() == QEvent::Enter) {
            // The cast gives null for an object that is no ZButton, which the callee turns away.
            OnMouseEnterKeyBtn(qobject_cast<ZButton*>(object));
        } else if (event->type() == QEvent::Leave) {
            // Leaving a dial button while tab 1 is shown keeps the tip open, so the pointer can
            // move into the combo. With tab 0, or from another button, it hides.
            if (name != Name(kKeyM) || m_Tip.tab->m_pTabWidget->currentIndex() == 0)
                m_Tip.Hide();
        }
    } else if (event->type() == QEvent::MouseButtonPress && m_Tip.tab->isVisible() &&
               m_Tip.tab->m_pTabWidget->currentIndex() == 1) {
        // A press outside the open dial combo closes it.
        const QPoint at = m_Tip.tab->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPos());
        // The press may belong to a widget anywhere in the program, hence the way through global
        // coordinates into those of the tip.
        if (!m_Tip.tab->rect().contains(at)) {
            // Taken off before posting: the same press can be delivered to several widgets in
            // turn, and must not post the command again.
            qApp->removeEventFilter(this);
            m_bAppFilter = false;
            ZCmd::PostCmd(QStringLiteral("Hide_LabAndComb"));
        }
    }
    // The base class answers false, so the filter only watches and the event still reaches its
    // widget.
    return QWidget::eventFilter(object, event);
}
