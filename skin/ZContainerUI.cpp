/*
 * Keeps an ordered list of child controls inside an inner content widget and decides when they are
 * laid out. An event filter on each child notes a resize, show or hide in m_bNeedRelayout, and the
 * next paint runs Relayout once, so several changes cost one layout; a resize of the container
 * lays out at once. Relayout is virtual, so subclasses can place children their own way and keep
 * this mechanism. Children that are removed are also deleted, unless they leave through Detach.
 */
#include "skin/ZContainerUI.h"

#include <QEvent>
#include <QPainter>

#include <cstdlib>

ZContainerUI::ZContainerUI(QWidget* parent) : ZControlUI(parent) { m_pContent = NewContent(); }

// The list must be emptied and the destroyed connections cut here: Qt deletes child widgets later,
// in the base destructor, when m_vItems no longer exists.
ZContainerUI::~ZContainerUI() { RemoveAll(); }

ZControlUI* ZContainerUI::NewContent()
{
    auto* content = new ZControlUI(this);
    content->setWindowFlags(Qt::FramelessWindowHint);
    content->setAttribute(Qt::WA_TranslucentBackground, true);
    return content;
}

void ZContainerUI::InitMemberData() { m_pContent = NewContent(); }

void ZContainerUI::Add(ZControlUI* child)
{
    if (!child)
        return;
    child->setParent(m_pContent);
    // Needed after setParent, which hides a widget. It also shows a child that was hidden before.
    child->setVisible(true);
    m_vItems.push_back(sUIItem{child, 0});
    child->installEventFilter(this);
    // A child deleted elsewhere (a single pop-up released by its owner)
    // leaves the list at once.
    connect(child, &QObject::destroyed, this, [this, child] {
        // Only the pointer is compared, since the child is already partly destroyed when this
        // signal arrives.
        for (auto it = m_vItems.begin(); it != m_vItems.end(); ++it)
            if (it->pUI == child) {
                m_vItems.erase(it);
                return;
            }
    });
}

void ZContainerUI::Remove(ZControlUI* child)
{
    if (!child || GetItemIndex(child) < 0)
        return;
    // Detached first, so neither the hiding caused by setParent nor the later deletion reaches
    // this container.
    Detach(child);
    child->setParent(nullptr);
    // Deletion waits for the event loop, so a child may be removed from within its own signal.
    child->deleteLater();
}

// The child keeps the content widget as its parent; only the list entry, filter and connection go.
void ZContainerUI::Detach(ZControlUI* child)
{
    for (auto it = m_vItems.begin(); it != m_vItems.end(); ++it) {
        if (it->pUI == child) {
            disconnect(child, &QObject::destroyed, this, nullptr);
            child->removeEventFilter(this);
            m_vItems.erase(it);
            return;
        }
    }
}

void ZContainerUI::RemoveAll()
{
    std::vector<sUIItem> items;
    // The member list is empty before any child is touched, so events raised below find no stale
    // entries.
    items.swap(m_vItems);
    for (const sUIItem& item : items) {
        if (!item.pUI)
            continue;
        disconnect(item.pUI, &QObject::destroyed, this, nullptr);
        item.pUI->removeEventFilter(this);
        item.pUI->setParent(nullptr);
        item.pUI->deleteLater();
    }
}

ZControlUI* ZContainerUI::GetItemAt(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_vItems[index].pUI : nullptr;
}

int ZContainerUI::GetItemIndex(ZControlUI* child) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_vItems[i].pUI == child)
            return i;
    }
    return -1;
}

// Takes effect at the next Relayout.
void ZContainerUI::SetInset(ZQX::RECT inset)
{
    m_rcInset = ZQX::RECT(std::abs(inset.left), std::abs(inset.top), std::abs(inset.right), std::abs(inset.bottom));
}

QPoint ZContainerUI::FloatPos(ZQX::POINT fixed, int w, int h, int pw, int ph)
{
    // Example: width 50 in a parent of 200 with x = -10 gives 139, so the child ends at 188 and 11
    // pixels stay free.
    return QPoint(fixed.x >= 0 ? fixed.x : pw - 1 - w + fixed.x, fixed.y >= 0 ? fixed.y : ph - 1 - h + fixed.y);
}

void ZContainerUI::Relayout()
{
    m_bInRelayout = true;
    const ZQX::RECT& in = m_rcInset;
    m_pContent->setGeometry(in.left, in.top, width() - in.left - in.right, height() - in.top - in.bottom);
    const int cw = m_pContent->width();
    const int ch = m_pContent->height();
    for (const sUIItem& item : m_vItems) {
        ZControlUI* child = item.pUI;
        if (!child->IsInnerVisible()) {
            child->setGeometry(QRect(0, 0, 0, 0));
        } else if (child->m_bFloat) {
            const QSize size = child->minimumSize();
            const QWidget* parent = child->parentWidget();
            const QPoint at = FloatPos(child->m_ptFixedXY, size.width(), size.height(), parent ? parent->width() : 0,
                                       parent ? parent->height() : 0);
            child->setGeometry(QRect(at, size));
        } else {
            // Ordinary children all get the same full area and lie on top of each other, like
            // pages.
            child->setGeometry(QRect(0, 0, cw, ch));
            child->setAutoFillBackground(true);
        }
    }
    m_bInRelayout = false;
}

void ZContainerUI::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Relayout();
}

bool ZContainerUI::eventFilter(QObject* obj, QEvent* e)
{
    const QEvent::Type type = e->type();
    if ((type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) && !m_bInRelayout) {
        for (const sUIItem& item : m_vItems) {
            if (item.pUI == obj) {
                m_bNeedRelayout = true;
                break;
            }
        }
    }
    // The filter only watches; returning false lets the child handle the event.
    return false;
}

bool ZContainerUI::event(QEvent* e)
{
    if (e->type() == QEvent::Paint && m_bNeedRelayout) {
        // Runs before the paint is delivered, so drawing already uses the new geometry.
        Relayout();
        m_bNeedRelayout = false;
    }
    return QWidget::event(e);
}

void ZCanvasUI::paintEvent(QPaintEvent* e)
{
    // Without a callback the control paints itself as usual. The callback gets the full area, not
    // just the part that needs repainting.
    if (!m_pPaintFunc) {
        ZControlUI::paintEvent(e);
        return;
    }
    QPainter painter(this);
    m_pPaintFunc(this, painter, QRect(0, 0, width(), height()), m_pPaintData);
}
