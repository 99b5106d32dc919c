// The accordion of the key-function editor's panels.
#include "pages/keys/ZKeyFuncAccordion.h"

#include "common/base/ZJsonRead.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"

// Opens one panel of a list and folds the others by showing or hiding bodies and fixing panel
// heights. ExpandOptPanel finds panel and body by the names in the header's JSON, then sets the
// heights at once or lets ExpandAB start the tween. Each tween step lays the list out again, and
// EndAnimation enables the editor and takes up the scroll target kept in m_Anim. SetBody must come
// first.
ZKeyFuncAccordion::ZKeyFuncAccordion(QWidget* editor, QString headerGroup)
    : m_pEditor(editor), m_strHeaderGroup(std::move(headerGroup))
{
    connect(&m_Tween, &ZHeightTween::Stepped, this, [this] {
        m_pBody->Relayout();
        m_pEditor->update();
    });
    connect(&m_Tween, &ZHeightTween::TimeIsUp, this, &ZKeyFuncAccordion::EndAnimation);
}

void ZKeyFuncAccordion::ExpandOptPanel(const QString& headerName)
{
    if (m_pBody)
        ExpandOptPanel(m_pBody->findChild<ZOptionUI*>(headerName), false, true);
}

void ZKeyFuncAccordion::ExpandOptPanel(ZOptionUI* header, bool bScroll, bool bAnimate)
{
    if (!header || !m_pBody)
        return;
    // A move still running is brought to its end first, so the heights read below are not half-way
    // values.
    EndAnimation();
    const QString panelName = ZJson::Text(header->m_vUserData, "Pannel");
    const QString bodyName = ZJson::Text(header->m_vUserData, "Body");
    auto* panel = m_pBody->findChild<ZVBoxUI*>(panelName);
    auto* body = m_pBody->findChild<ZVBoxUI*>(bodyName);
    if (!panel || !body)
        return;
    // Shown before measuring, as a hidden body would not count in the panel's height.
    body->setVisible(true);
    const int full = panel->ItemsTotalHeight();

    ZVBoxUI* closing = nullptr;
    for (ZOptionUI* other : ZOptionUIGroupMng::OptionUIList(m_strHeaderGroup)) {
        if (other == header)
            continue;
        const QString otherBody = ZJson::Text(other->m_vUserData, "Body");
        auto* ob = m_pBody->findChild<ZVBoxUI*>(otherBody);
        if (!ob || !ob->IsInnerVisible())
            continue;
        auto* op = m_pBody->findChild<ZVBoxUI*>(ZJson::Text(other->m_vUserData, "Pannel"));
        ob->hide();
        // The first open panel found shrinks in the tween; a further one gets its folded height at
        // once, as the tween moves just two.
        if (op && !closing && bAnimate)
            closing = op;
        else if (op)
            op->setFixedHeight(op->ItemsTotalHeight());
    }
    if (bAnimate && panel->minimumHeight() != full) {
        m_Anim.scrollTo = panel;
        m_Anim.scroll = bScroll;
        const int closingFrom = closing ? closing->minimumHeight() : 0;
        const int closingTo = closing ? closing->ItemsTotalHeight() : 0;
        ExpandAB(closing, closingFrom, closingTo, panel, panel->minimumHeight(), full, 300);
        return;
    }
    // Reached when the new panel already has its full height: no tween runs, so the deferred fold
    // is done here.
    if (closing)
        closing->setFixedHeight(closing->ItemsTotalHeight());
    panel->setFixedHeight(full);
    ScrollToPanel(panel, bScroll);
}

void ZKeyFuncAccordion::ScrollToPanel(ZControlUI* panel, bool bScroll)
{
    m_pBody->Relayout();
    int pos = 0;
    // With the view at 200, a panel at 120 is scrolled to, but one at 250 stays put unless bScroll
    // is set.
    if (m_pBody->GetItemPos(panel, pos) && (bScroll || pos < m_pBody->VScrollPos()))
        m_pBody->VScrollTo(pos);
    m_pEditor->update();
}

void ZKeyFuncAccordion::ExpandAB(ZControlUI* a, int aFrom, int aTo, ZControlUI* b, int bFrom, int bTo, int ms)
{
    // Steps run from the event loop; hiding or deleting the editor ends them.
    m_Tween.Start(a, aFrom, aTo, b, bFrom, bTo, ms);
    if (m_Tween.IsRunning())
        m_pEditor->setEnabled(false);
    else
        EndAnimation();
}

void ZKeyFuncAccordion::EndAnimation()
{
    const bool running = m_Tween.Finish();
    ZControlUI* panel = m_Anim.scrollTo;
    const bool scroll = m_Anim.scroll;
    m_Anim = Anim();
    m_pEditor->setEnabled(true);
    if (running && panel && m_pBody)
        ScrollToPanel(panel, scroll);
}
