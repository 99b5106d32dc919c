/*
 * Paints a tree of items and reacts to the mouse using the geometry left behind by painting.
 * PaintItems passes one running position through the roots, and each item stores its rectangles,
 * draws itself and hands the position on to its children. HitTest later reads those rectangles, so
 * an item cannot be hit before it has been painted. The mouse handlers reset the status of the
 * whole tree, mark one item and request a repaint.
 */
#include "skin/ZTreeCtrl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

void ZTreeItem::SetStatus(int status, bool recursive)
{
    // With recursive set, collapsed branches are reached too, so no old status reappears when they
    // are expanded.
    m_nStatus = status;
    if (recursive) {
        for (ZTreeItem* child : m_vChildren)
            child->SetStatus(status, true);
    }
}

void ZTreeItem::SetHeight(int height)
{
    // The limit keeps the icon side of Height() - 10 in ShowInPainter positive.
    if (height > 10)
        m_nHeight = height;
}

// In icon mode 1 the picture decides and m_nHeight is ignored: a 24 pixel icon gives 34, with 5
// pixels above and below.
int ZTreeItem::Height() const { return m_nIconMode == 1 && m_pIcon ? m_pIcon->height() + 10 : m_nHeight; }

QSize ZTreeItem::GetItemRect() const
{
    // Without an icon, a text 60 pixels wide in a row of 30 gives 65 x 30.
    const int lead = m_pIcon ? m_pIcon->width() + 7 : 5;
    return QSize(lead + QFontMetrics(m_Font).horizontalAdvance(m_strText), Height());
}

int ZTreeItem::GetExpanedHeight() const
{
    // The item's own m_bExpanded is not consulted. With rows of 30, an item with one collapsed
    // child and one expanded child that has a single leaf gives 30 + 30 + 60 = 120.
    int total = Height();
    for (const ZTreeItem* child : m_vChildren)
        total += child->m_bExpanded ? child->GetExpanedHeight() : child->Height();
    return total;
}

ZTreeItem* ZTreeItem::AddChild(const QString& text)
{
    auto* child = new ZTreeItem(text);
    AddChild(child);
    return child;
}

void ZTreeItem::AddChild(ZTreeItem* child)
{
    if (!child)
        return;
    // From here on this item owns the child and CleanupItem deletes it, so it must come from new
    // and belong to one list only.
    child->m_pParent = this;
    m_vChildren.append(child);
}

ZTreeItem* ZTreeItem::HitTest(const QPoint& pt, int& part, bool wholeRow)
{
    const QRect& area = wholeRow ? m_rcRow : m_rcItem;
    // Rectangles are null until the first paint. part is written on a hit only.
    if (!area.isNull() && area.contains(pt)) {
        part = 0;
        return this;
    }
    // Children of a collapsed item keep the rectangles of their last paint, so testing them would
    // hit rows no longer shown.
    if (!m_bExpanded)
        return nullptr;
    for (ZTreeItem* child : m_vChildren) {
        if (ZTreeItem* hit = child->HitTest(pt, part, wholeRow))
            return hit;
    }
    return nullptr;
}

void ZTreeItem::ShowInPainter(QPainter& painter, QRect& clip, QPoint& pos)
{
    const QSize size = GetItemRect();
    m_rcItem = QRect(pos, size);
    m_rcRow = QRect(0, pos.y(), clip.width(), size.height());
    const QPoint at = pos;
    // The rectangles and the new position are set before the clip test, so an item outside the
    // view can still push the next one down.
    pos.setY(m_rcItem.bottom());
    if (at.x() >= clip.right() || at.y() >= clip.bottom())
        return;

    if (m_nStatus == 1) {
        if (m_pHighlightImg)
            painter.drawImage(m_rcRow, *m_pHighlightImg);
        else
            painter.fillRect(m_rcRow, m_clrHotBK);
    } else if (m_nStatus == 2) {
        if (m_pSelectedImg)
            painter.drawImage(m_rcRow, *m_pSelectedImg);
        else
            painter.fillRect(m_rcRow, m_clrSelectedBK);
    } else if (m_pBackImg) {
        painter.drawImage(m_rcItem, *m_pBackImg);
    } else {
        painter.fillRect(m_rcItem, m_clrBK);
    }
    int textLeft = m_rcItem.left() + 5;
    if (m_pIcon) {
        // Icons are drawn square. A row of 30 outside mode 1 gives a side of 20, and the text
        // starts 5 + 20 + 4 = 29 pixels from the left.
        const int side = m_nIconMode == 1 ? m_pIcon->height() : Height() - 10;
        painter.drawImage(QRect(m_rcItem.left() + 5, m_rcItem.top() + 5, side, side), *m_pIcon);
        textLeft = m_rcItem.left() + 5 + side + 4;
    }
    painter.save();
    painter.setPen(m_clrText);
    painter.setFont(m_Font);
    painter.drawText(QRect(QPoint(textLeft, m_rcItem.top()), m_rcItem.bottomRight()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_strText);
    painter.restore();
    if (m_bExpanded) {
        // Only x is restored afterwards; y stays where the last child left it. With the default
        // indent, roots start at x 5, their children at 35 and the next level at 65.
        pos.rx() += m_nIndent;
        for (ZTreeItem* child : m_vChildren)
            child->ShowInPainter(painter, clip, pos);
        pos.rx() -= m_nIndent;
    }
}

void ZTreeItem::CleanupItem()
{
    // Pointers are reset after deletion because the destructor calls this again after an explicit
    // cleanup.
    for (QImage** image : {&m_pBackImg, &m_pHighlightImg, &m_pSelectedImg, &m_pIcon}) {
        delete *image;
        *image = nullptr;
    }
    qDeleteAll(m_vChildren);
    m_vChildren.clear();
}

ZTreeCtrl::ZTreeCtrl(QWidget* parent) : QWidget(parent) { InitTreeCtrl(); }

void ZTreeCtrl::InitTreeCtrl()
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would have
    // no effect.
    setMouseTracking(true);
    m_pCurrentItem = nullptr;
}

ZTreeItem* ZTreeCtrl::AddRootItem(const QString& text)
{
    auto* item = new ZTreeItem(text);
    m_vRoots.append(item);
    return item;
}

void ZTreeCtrl::SetAllItemsStatus(int status)
{
    for (ZTreeItem* root : m_vRoots)
        root->SetStatus(status, true);
}

ZTreeItem* ZTreeCtrl::HitTest(const QPoint& pt, int& part)
{
    for (ZTreeItem* root : m_vRoots) {
        if (ZTreeItem* hit = root->HitTest(pt, part, m_bWholeRow))
            return hit;
    }
    return nullptr;
}

void ZTreeCtrl::PaintItems(QPainter& painter)
{
    if (m_pBackImg)
        painter.drawImage(rect(), *m_pBackImg);
    else if (m_clrBK.isValid())
        painter.fillRect(rect(), m_clrBK);
    QRect clip = rect();
    QPoint pos(5, 0);
    for (ZTreeItem* root : m_vRoots)
        root->ShowInPainter(painter, clip, pos);
}

void ZTreeCtrl::CleanupTree()
{
    qDeleteAll(m_vRoots);
    m_vRoots.clear();
    // It pointed into the items just deleted.
    m_pCurrentItem = nullptr;
}

void ZTreeCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintItems(painter);
}

void ZTreeCtrl::mousePressEvent(QMouseEvent* e)
{
    int part = 0;
    ZTreeItem* item = HitTest(e->localPos().toPoint(), part);
    if (!item || item == m_pCurrentItem || !item->m_bSelectable)
        return;
    SetAllItemsStatus(0);
    item->m_nStatus = 2;
    update();
    // Set before the signal, so a slot that calls GetCurrentItem() gets the new item.
    m_pCurrentItem = item;
    emit CurrentItemChanged(this);
}

void ZTreeCtrl::mouseMoveEvent(QMouseEvent* e)
{
    int part = 0;
    ZTreeItem* item = HitTest(e->localPos().toPoint(), part);
    if (!item)
        return;
    SetAllItemsStatus(0);
    item->m_nStatus = 1;
    update();
}
