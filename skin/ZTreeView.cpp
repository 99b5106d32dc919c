/*
 * Shows a tree of nodes by creating widgets just for the rows in view. LoadData discards the old
 * cells, sets the scroll range from the model's total height and walks the nodes with a running y;
 * scrolling and resizing both repeat this. The proxy supplies the widget for a node, and the view
 * positions it. Nodes own their children and the model owns the top nodes, while the view merely
 * points to model and proxy, which must outlive its use of them.
 */
#include "skin/ZTreeView.h"

#include "skin/ZDataViews.h"

#include <QLabel>
#include <QScrollBar>

ZTreeNode& ZTreeNode::operator=(const ZTreeNode& other)
{
    m_nValue = other.m_nValue;
    m_nValue64 = other.m_nValue64;
    m_UserData = other.m_UserData;
    // Without this test ClearSubNode would delete the very children about to be copied. For the
    // same reason other must not be a descendant of this node.
    if (this == &other)
        return *this;
    // Children are copied, not shared: every node owns and deletes its own.
    ClearSubNode();
    for (const ZTreeNode* child : other.m_vSubNodes) {
        // Height and expansion are passed on by hand because the assignment leaves them, like
        // m_nID, as they are in the target.
        auto* copy = new ZTreeNode(child->m_nHeight);
        copy->m_bExpanded = child->m_bExpanded;
        *copy = *child;
        AddSubNode(copy);
    }
    return *this;
}

void ZTreeNode::AddSubNode(ZTreeNode* node)
{
    if (!node)
        return;
    node->m_pParent = this;
    m_vSubNodes.append(node);
}

ZTreeNode* ZTreeNode::FindNodeWithID(long long id)
{
    if (m_nID == id)
        return this;
    for (ZTreeNode* child : m_vSubNodes) {
        if (ZTreeNode* found = child->FindNodeWithID(id))
            return found;
    }
    return nullptr;
}

void ZTreeNode::ClearSubNode()
{
    qDeleteAll(m_vSubNodes);
    m_vSubNodes.clear();
}

int ZTreeNode::TotalHeight() const
{
    // With rows of 30, a node with two leaves gives 90 when expanded and 30 when collapsed.
    int total = m_nHeight;
    if (m_bExpanded) {
        for (const ZTreeNode* child : m_vSubNodes)
            total += child->TotalHeight();
    }
    return total;
}

void ZTreeModel::AddTopNode(ZTreeNode* node)
{
    if (node)
        m_vNodes.append(node);
}

void ZTreeModel::ClearNodes()
{
    qDeleteAll(m_vNodes);
    m_vNodes.clear();
}

int ZTreeModel::TotalHeightOfNode() const
{
    int total = 0;
    for (const ZTreeNode* node : m_vNodes)
        total += node->TotalHeight();
    return total;
}

ZTreeNode* ZTreeModel::FindNodeWithID(long long id)
{
    for (ZTreeNode* node : m_vNodes) {
        if (ZTreeNode* found = node->FindNodeWithID(id))
            return found;
    }
    return nullptr;
}

QWidget* ZTreeViewProxy::CellOfNode(ZTreeNode& node) { return new QLabel(node.m_UserData.toString()); }

ZTreeView::ZTreeView(QWidget* parent) : QWidget(parent)
{
    CreateViewParts(this, m_pHeader, m_pContent, m_pHScrollBar, m_pVScrollBar);
    connect(m_pVScrollBar, &QScrollBar::valueChanged, this, &ZTreeView::OnVScroll);
}

void ZTreeView::LayoutSubWnd()
{
    LayoutViewParts(width(), height(), m_pHeader, m_pContent, m_pHScrollBar, m_pVScrollBar);
}

void ZTreeView::BuildHeader()
{
    qDeleteAll(m_pHeader->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    if (m_pProxy)
        m_pProxy->BuildHeader(*m_pHeader);
}

void ZTreeView::LoadData()
{
    // Direct children only: deeper widgets die with their parents and would otherwise be deleted
    // twice.
    qDeleteAll(m_pContent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    if (!m_pProxy || !m_pModel)
        return;
    const int total = m_pModel->TotalHeightOfNode();
    const int H = m_pContent->height();
    {
        // Changing the range or the value could emit valueChanged and re-enter LoadData through
        // OnVScroll.
        const QSignalBlocker quiet(m_pVScrollBar);
        if (H < total) {
            // A total of 900 in a view of 400 gives a maximum of 550, which leaves 50 blank pixels
            // below the last row.
            m_pVScrollBar->setRange(0, total - H + 50);
            m_pVScrollBar->show();
        } else {
            m_pVScrollBar->hide();
            m_pVScrollBar->setValue(0);
        }
    }
    LayoutSubWnd();
    int y = 0;
    for (ZTreeNode* node : m_pModel->m_vNodes) {
        if (y >= m_pContent->height() + m_pVScrollBar->value())
            break;
        BuildCellOfNode(*node, 3, y);
    }
}

void ZTreeView::BuildCellOfNode(ZTreeNode& node, int x, int& y)
{
    const int v = m_pVScrollBar->value();
    const int H = m_pContent->height();
    // y counts from the top of the whole tree. With v = 100 and rows of 30, a node at 80 is still
    // partly visible and is placed at -20, while one at 70 ends at 100 and gets no cell.
    if (y + node.m_nHeight > v && y < v + H) {
        QWidget* cell = m_pProxy->CellOfNode(node);
        if (!cell)
            cell = new QWidget;
        cell->setParent(m_pContent);
        cell->setFixedHeight(node.m_nHeight);
        cell->setGeometry(x, y - v, m_pContent->width(), node.m_nHeight);
        // A widget added to a parent that is already visible stays hidden until shown.
        cell->show();
    }
    // Advances for rows without a cell too, or later rows would move up.
    y += node.m_nHeight;
    if (!node.m_bExpanded)
        return;
    for (ZTreeNode* child : node.m_vSubNodes) {
        if (y >= v + H)
            break;
        BuildCellOfNode(*child, x + 20, y);
    }
}

void ZTreeView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Comes first because LoadData reads the height of m_pContent.
    LayoutSubWnd();
    LoadData();
}
