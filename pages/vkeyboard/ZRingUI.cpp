/*
 * Turns mouse positions into arcs of one ring and acts on the arc found: it goes hot, lends its
 * text to the tooltip or is reported as clicked. HitTest refits the ring before asking it, so a
 * position is judged against the current size. Hover comes in by Qt's move events or from outside
 * through UpdateMouseEnterAndLeaveStatus, and both paths end in mouseMoveEvent_pt, where m_nStatus
 * 1 stands for hot. The outside path also shows the tooltip itself, with s_pLastHovered telling a
 * new arc from the same one.
 */
#include "pages/vkeyboard/ZRingUI.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

const ZRingArc* ZRingUI::s_pLastHovered = nullptr;

namespace {

// The tooltip text on screen; empty while none shows.
QString ShownTip()
{
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

ZRingUI::ZRingUI(int bandWidth) : ZControlUI(nullptr)
{
    m_Ring.m_nWidth = bandWidth;
}

void ZRingUI::FitRing()
{
    m_Ring.m_ptCenter = ZQX::POINT(width() / 2, height() / 2);
    // A 301 by 200 control gets centre (150, 100) and radius 100: the shorter side sets the size.
    m_Ring.m_nRadius = std::min(width(), height()) / 2;
}

ZRingArc* ZRingUI::HitTest(QPoint p)
{
    // The ring as the next paint places it, also before the first paint.
    FitRing();
    return m_Ring.HitTest(ZQX::POINT(p.x(), p.y()));
}

ZRingArc* ZRingUI::HitTestFrom(const QWidget* from, QPoint p)
{
    if (!from)
        return nullptr;
    return HitTest(mapFromGlobal(from->mapToGlobal(p)));
}

void ZRingUI::SelectArc(ZRingArc* arc)
{
    for (ZRingArc& a : m_Ring.m_vArcs)
        a.m_bSelected = &a == arc;
    update();
}

void ZRingUI::EmitClickAt(QPoint p)
{
    if (ZRingArc* arc = HitTest(p))
        emit RingArcClicked(this, arc);
}

void ZRingUI::mousePressEvent(QMouseEvent* e)
{
    ZControlUI::mousePressEvent(e);
    if (!m_bReleaseMode)
        EmitClickAt(e->localPos().toPoint());
}

void ZRingUI::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    if (m_bReleaseMode)
        EmitClickAt(e->localPos().toPoint());
}

void ZRingUI::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);  // passes on, so the owner can drag
    mouseMoveEvent_pt(e->localPos().toPoint());
}

ZRingArc* ZRingUI::mouseMoveEvent_pt(const QPoint& p)
{
    ZRingArc* arc = HitTest(p);
    bool tookHot = false;
    for (ZRingArc& a : m_Ring.m_vArcs) {
        if (&a != arc && a.m_nStatus == 1) {
            a.m_nStatus = 0;
            tookHot = true;
        }
    }
    if (arc && arc->m_nStatus != 1) {
        arc->m_nStatus = 1;
        setToolTip(arc->m_strText);
        update();
        return arc;
    }
    // Only a tip showing this control's own text is taken down, so a different one stays on
    // screen.
    if (!arc && !toolTip().isEmpty() && ShownTip() == toolTip()) {
        setToolTip(QString());
        QToolTip::hideText();
    }
    if (tookHot)
        update();
    return arc;
}

void ZRingUI::enterEvent(QEvent* e)
{
    if (e)
        ZControlUI::enterEvent(e);
    setMouseTracking(true);
}

void ZRingUI::leaveEvent(QEvent* e)
{
    if (e)
        ZControlUI::leaveEvent(e);
    setMouseTracking(false);
    for (ZRingArc& a : m_Ring.m_vArcs)
        a.m_nStatus = 0;
    setToolTip(QString());
    update();
}

void ZRingUI::paintEvent(QPaintEvent*)
{
    FitRing();
    QPainter painter(this);
    m_Ring.Draw(painter);
}

void ZRingUI::UpdateMouseEnterAndLeaveStatus(bool)
{
    const QPoint cursor = QCursor::pos();
    const QRect global(mapToGlobal(QPoint(0, 0)), size());
    if (!global.contains(cursor)) {
        // The null event resets the hot arcs and the tooltip without running the base handler.
        leaveEvent(nullptr);
        s_pLastHovered = nullptr;
        return;
    }
    ZRingArc* arc = mouseMoveEvent_pt(mapFromGlobal(cursor));
    if (!arc) {
        s_pLastHovered = nullptr;
        return;
    }
    setToolTip(arc->m_strText);
    // Shown for a new arc, or for the same one when its text is not on screen and m_bPressed is
    // false.
    const bool again = arc != s_pLastHovered || (!m_bPressed && ShownTip() != toolTip());
    if (again)
        QToolTip::showText(cursor + QPoint(5, -5), toolTip(), this);
    s_pLastHovered = arc;
}
