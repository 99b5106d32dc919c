// Key-function editor: the application-wide filter while the editor is open
// (a press outside commits, a press inside drags the panel list), key
// capture, renaming and dragging the editor.
#include "pages/keys/ZKeySettingPage.h"

#include "common/text/KBTable.h"
#include "skin/ZBoxUI.h"
#include "skin/ZEditUI.h"
#include "skin/ZScrollBarUI.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Stands for a press without a key code of its own; AddKeyCode then adds the modifiers alone.
const int kNoKey = 255;
const size_t kMaxKeys = 16;

// Tells whether a press here may drag the list. Scroll bars, sliders, buttons and edits are left
// out by exact class name, as is anything that is not one of the skin's controls.
bool DragsList(QWidget* under)
{
    ZControlUI* control = ZControlUI::FromObject(under);
    if (!control)
        return false;
    const QString cls = control->GetClass();
    return cls != QLatin1String("ZScrollBarUI") && cls != QLatin1String("ZSliderUI") &&
           cls != QLatin1String("ZButton") && cls != QLatin1String("ZEditUI");
}

} // namespace

bool ZKeySettingPage::eventFilter(QObject* obj, QEvent* event)
{
    const QEvent::Type type = event->type();
    ZScrollBarUI* bar = m_pBody ? m_pBody->m_pVScrollBar : nullptr;
    // Qt hands a press to the window and then to each widget up the parent
    // chain; the first widget delivery decides.
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseMove;
    if (mouse && m_bFiltering && !m_bBrowsing && obj->isWidgetType()) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress) {
            const QPoint local = mapFromGlobal(e->globalPos());
            // A press outside commits, and returning false still lets it reach the widget under
            // the cursor.
            if (!QRect(0, 0, width(), height()).contains(local)) {
                OnOK();
                return false;
            }
            // The top strip, y from 0 to 30, takes no part in list dragging.
            if (!m_pBody || local.y() < 31)
                return false;
            // A press that hits no child of the list is swallowed here after the scroll bar has
            // seen it.
            const bool swallow = m_pBody->childAt(m_pBody->mapFromGlobal(e->globalPos())) == nullptr;
            if (bar && DragsList(childAt(local)))
                bar->DoMousePressEvent(e);
            return swallow;
        }
        if (bar && type == QEvent::MouseButtonRelease)
            bar->DoMouseReleaseEvent(e);
        else if (bar)
            bar->DoMouseMoveEvent(e);
    }
    // Presses and releases both stop here, so the key field does not type them itself; its text
    // comes from SetUIStatus.
    if (m_pKeyEdit && obj == m_pKeyEdit->GetEdit() && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        if (type == QEvent::KeyPress)
            OnKeyBoardHookEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (type == QEvent::FocusOut && obj->objectName() == QLatin1String("ZKeySettingPage_ZEdit_CustomKeyName"))
        UpdateDataToKeyInfo();
    return false;
}

void ZKeySettingPage::OnKeyBoardHookEvent(QKeyEvent* e)
{
    OnKeyBoardHookEvent_Mac(e);
    OnKeyBoardHookEvent_Win(e);
}

void ZKeySettingPage::OnKeyBoardHookEvent_Mac(QKeyEvent* e)
{
    if (!e)
        return;
    const MAC::KBTable::sKeyPress press = MAC::KBTable::FromKeyEvent(*e);
    // A negative code means no usable key, only modifiers.
    AddKeyCode(press.shift, press.ctrl, press.alt, press.command, press.code >= 0 ? press.code : kNoKey);
}

void ZKeySettingPage::OnKeyBoardHookEvent_Win(QKeyEvent*) {}

void ZKeySettingPage::AddKeyCode(bool bShift, bool bCtrl, bool bAlt, bool bCommand, int key)
{
    // A full list also ignores further modifiers.
    if (m_KeyInfo.Keys.size() >= kMaxKeys)
        return;
    if (key != kNoKey)
        m_KeyInfo.Keys.push_back(key);
    // Bits add up over presses: Ctrl and Shift give 3, and a later Alt makes it 7.
    m_KeyInfo.CombKeyMask |= (bCtrl ? 0x1 : 0) | (bShift ? 0x2 : 0) | (bAlt ? 0x4 : 0) | (bCommand ? 0x8 : 0);
    SetUIStatus(m_KeyInfo);
    SendLiveUpdate();
}

// Replaces the whole combination, where AddKeyCode extends it, and sends no live update.
void ZKeySettingPage::SetHotKey(bool bShift, bool bCtrl, bool bAlt, bool bCommand, unsigned char key)
{
    m_KeyInfo.Keys.assign(1, key);
    m_KeyInfo.CombKeyMask = (bCtrl ? 0x1 : 0) | (bShift ? 0x2 : 0) | (bAlt ? 0x4 : 0) | (bCommand ? 0x8 : 0);
    SetUIStatus(m_KeyInfo);
}

void ZKeySettingPage::mousePressEvent(QMouseEvent* e)
{
    m_ptPress = ZQX::POINT{e->pos().x(), e->pos().y()};
    m_bDragging = true;
}

void ZKeySettingPage::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_bDragging)
        return;
    const ZQX::POINT at = GetFixedXY();
    // The press point is relative to the editor, so an editor at 100, pressed at 20 with the mouse
    // now at 35, moves to 115.
    int x = std::max(0, at.x + e->pos().x() - m_ptPress.x);
    int y = std::max(0, at.y + e->pos().y() - m_ptPress.y);
    if (const QWidget* parent = parentWidget()) {
        // At least half the editor stays inside: with a parent 1000 wide and a width of 320, x
        // stops at 840.
        if (x + width() / 2 > parent->width())
            x = parent->width() - width() / 2;
        if (y + height() / 2 > parent->height())
            y = parent->height() - height() / 2;
    }
    SetFixedXY(ZQX::POINT{x, y});
    // The page type indexes the array, so it is checked first.
    if (m_nPageType >= Page_Tablet && m_nPageType <= Page_KeyPad)
        m_ptRemembered[m_nPageType] = ZQX::POINT{x, y};
}

void ZKeySettingPage::mouseReleaseEvent(QMouseEvent*) { m_bDragging = false; }
