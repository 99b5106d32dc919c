// The accordion of the dial editor's function-class panels.
#include "pages/keys/ZDialFuncAccordion.h"

#include "common/base/ZJsonRead.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"

namespace {

// Keeps one panel open by changing fixed heights, at once or through m_Tween, which can move a
// closing and an opening panel together. ExpandOptPanel ends any expansion under way, shows the
// new body, starts the tween if asked and leaves the remaining work in m_Anim. FinishAnimation
// does that work: it hides the closing body, settles its panel and scrolls. SetBody has to come
// first, since panels and bodies are looked up below m_pBody.
const int kCollapsed = 48;
const int kAnimMs = 300;

} // namespace

ZDialFuncAccordion::ZDialFuncAccordion(QWidget* editor, QString headerGroup)
    : m_pEditor(editor), m_strHeaderGroup(std::move(headerGroup))
{
    connect(&m_Tween, &ZHeightTween::Stepped, this, &ZDialFuncAccordion::OnAnimStep);
    connect(&m_Tween, &ZHeightTween::TimeIsUp, this, &ZDialFuncAccordion::FinishAnimation);
}

std::vector<ZOptionUI*> ZDialFuncAccordion::Headers() const
{
    std::vector<ZOptionUI*> own;
    for (ZOptionUI* h : ZOptionUIGroupMng::OptionUIList(m_strHeaderGroup))
        if (m_pEditor->isAncestorOf(h))
            own.push_back(h);
    return own;
}

// The header's panel ("Pannel") or body ("Body").
ZVBoxUI* ZDialFuncAccordion::Part(const ZOptionUI* header, const char* part) const
{
    // Dereferences m_pBody, so callers check it first, as ExpandOptPanel and CloseAll do.
    return m_pBody->findChild<ZVBoxUI*>(ZJson::String(header->m_vUserData, part));
}

void ZDialFuncAccordion::ExpandOptPanel(ZOptionUI* header, bool scrollAlways, bool animate)
{
    if (!header || !m_pBody)
        return;
    // Settles the previous expansion before heights and visibility are read, and before m_Anim is
    // filled again.
    FinishAnimation();
    ZVBoxUI* panel = Part(header, "Pannel");
    ZVBoxUI* body = Part(header, "Body");
    if (!panel || !body)
        return;
    // The body is shown before measuring, so that the target is the open height and not that of
    // the header alone.
    body->setVisible(true);
    const int target = panel->ItemsTotalHeight();

    ZVBoxUI* animated = nullptr;
    for (ZOptionUI* other : Headers()) {
        if (other == header)
            continue;
        ZVBoxUI* otherPanel = Part(other, "Pannel");
        ZVBoxUI* otherBody = Part(other, "Body");
        if (!otherPanel || !otherBody || !otherBody->IsInnerVisible())
            continue;
        // Only the first open panel found shrinks along with the opening one; further open panels
        // are closed at once below.
        if (animate && !animated) {
            animated = otherPanel;
            m_Anim.closing = otherBody;
            ExpandAB(otherPanel, otherPanel->ItemsTotalHeight(), kCollapsed, panel, kCollapsed, target, kAnimMs);
            continue;
        }
        otherPanel->setFixedHeight(kCollapsed);
        panel->setFixedHeight(target);
        otherBody->setVisible(false);
        // Measured again once the body is hidden, which gives the panel its real closed height.
        otherPanel->setFixedHeight(otherPanel->ItemsTotalHeight());
    }
    if (!animated) {
        if (animate)
            ExpandAB(nullptr, 0, 0, panel, kCollapsed, target, kAnimMs);
        else
            panel->setFixedHeight(target);
    }
    m_Anim.panel = panel;
    m_Anim.scrollAlways = scrollAlways;
    // With no tween running, TimeIsUp will not come, so the remaining work is done here. This
    // covers opening without animation and a tween that did not start.
    if (!IsAnimating())
        FinishAnimation();
}

void ZDialFuncAccordion::CloseAll()
{
    if (!m_pBody)
        return;
    for (ZOptionUI* h : Headers()) {
        h->Selected(false, false);
        if (ZVBoxUI* panel = Part(h, "Pannel")) {
            if (ZVBoxUI* body = panel->findChild<ZVBoxUI*>(panel->objectName() + QStringLiteral("_Body")))
                body->setVisible(false);
            panel->setFixedHeight(panel->ItemsTotalHeight());
        }
    }
    m_pBody->Relayout();
}

void ZDialFuncAccordion::ExpandAB(ZControlUI* a, int a0, int a1, ZControlUI* b, int b0, int b1, int ms)
{
    m_Tween.Start(a, a0, a1, b, b0, b1, ms);
    // The editor is disabled only while a tween runs.
    if (!m_Tween.IsRunning())
        return;
    m_pEditor->setEnabled(false);
    OnAnimStep();
}

void ZDialFuncAccordion::OnAnimStep()
{
    if (m_pBody)
        m_pBody->Relayout();
    m_pEditor->update();
}

void ZDialFuncAccordion::FinishAnimation()
{
    if (m_Tween.Finish())
        m_pEditor->setEnabled(true);
    // The body is hidden before its panel is measured, so the panel ends at the height of what
    // stays visible.
    if (m_Anim.closing) {
        m_Anim.closing->setVisible(false);
        if (auto* closingPanel = qobject_cast<ZVBoxUI*>(m_Tween.Closing()))
            closingPanel->setFixedHeight(closingPanel->ItemsTotalHeight());
    }
    ZVBoxUI* panel = m_Anim.panel;
    const bool scrollAlways = m_Anim.scrollAlways;
    // Cleared before the layout and scroll calls, so that a further call finds nothing pending.
    // The pointers are QPointers and read null if a box was deleted meanwhile.
    m_Anim = Anim();
    if (panel && m_pBody) {
        m_pBody->Relayout();
        int pos = 0;
        // A panel at 120 with the list scrolled to 300 is scrolled to; one at 400 is left where it
        // is unless scrollAlways is set.
        if (m_pBody->GetItemPos(panel, pos) && (scrollAlways || pos < m_pBody->VScrollPos()))
            m_pBody->VScrollTo(pos);
    }
}
