/*
 * Shows long data sets by creating widgets for just the items or rows that meet the visible area.
 * Scrolling, resizing and explicit calls all end in LoadData, which throws away the old children,
 * sets the bar's range from the total height, lays out the parts and asks the data source for the
 * children in view. The wheel moves the bar, whose valueChanged signal triggers the reload.
 * Widgets handed over by a source become children of the content and die at the next load, so
 * pointers to them must not be kept across loads.
 */
#include "skin/ZDataViews.h"

#include "skin/ZUI.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Wheel on a view's vertical bar: 15 per step within its range.
void WheelBar(QScrollBar* bar, QWheelEvent* e)
{
    // The step is fixed whatever the wheel's delta: from value 10, turning up gives -5, which
    // qBound lifts to 0. At a limit the value does not change, so no reload follows.
    const int step = e->angleDelta().y() < 0 ? 15 : -15;
    bar->setValue(qBound(bar->minimum(), bar->value() + step, bar->maximum()));
    e->accept();
}

void DeleteChildren(QWidget* w)
{
    // The list is a copy, since deleting a child also removes it from the widget's own child list.
    const QList<QWidget*> children = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
}

} // namespace

// All four parts are owned by the owner widget. The explicit hide() calls keep header and bars
// hidden when the owner is shown, as Qt otherwise shows children along with their parent.
void CreateViewParts(QWidget* owner, QWidget*& header, QWidget*& content, QScrollBar*& hBar, QScrollBar*& vBar)
{
    header = new QWidget(owner);
    header->setFixedHeight(20);
    header->hide();
    content = new QWidget(owner);
    hBar = new QScrollBar(Qt::Horizontal, owner);
    hBar->setFixedHeight(20);
    hBar->hide();
    vBar = new QScrollBar(Qt::Vertical, owner);
    vBar->setFixedWidth(20);
    vBar->hide();
}

// Tests isHidden() rather than isVisible(), because children of a view not yet on screen are never
// visible. In a 200 x 100 view with header shown and horizontal bar hidden, the content lands at
// (0, 20) and is 180 x 80.
void LayoutViewParts(int w, int h, QWidget* header, QWidget* content, QScrollBar* hBar, QScrollBar* vBar)
{
    const bool hShown = !hBar->isHidden();
    if (hShown)
        hBar->setGeometry(0, h - 20, w - 20, 20);
    if (!vBar->isHidden())
        vBar->setGeometry(w - 20, 0, 20, h - 20);
    int top = 0;
    if (!header->isHidden()) {
        header->setGeometry(0, 0, w - 20, header->height());
        top = header->height();
    }
    content->setGeometry(0, top, w - 20, h - top - (hShown ? 20 : 0));
    content->show();
}

ZFlowView::ZFlowView(QWidget* parent) : ZControlUI(parent)
{
    CreateViewParts(this, m_pHeader, m_pContent, m_pHScrollBar, m_pVScrollBar);
    connect(m_pVScrollBar, &QScrollBar::valueChanged, this, &ZFlowView::OnVScroll);
}

void ZFlowView::LayoutSubWnd()
{
    LayoutViewParts(width(), height(), m_pHeader, m_pContent, m_pHScrollBar, m_pVScrollBar);
}

// Rebuilds the visible items. Content width and height are read here, so LayoutSubWnd must have
// run for the current size, as resizeEvent makes sure. Without a data source the content is left
// empty.
void ZFlowView::LoadData()
{
    DeleteChildren(m_pContent);
    if (!m_pDataSource)
        return;
    const int n = m_pDataSource->ItemCount();
    QSize size = m_pDataSource->ItemSize();
    const int cw = size.width() < 1 ? 30 : size.width();
    const int ch = size.height() < 1 ? 30 : size.height();
    // A content 180 wide with items 30 wide and spacing 2 gives 180 / 32 = 5 columns; items wider
    // than the content still get one.
    const int columns = std::max(1, m_pContent->width() / (cw + m_nHSpacing));
    const int total = (n / columns) * (ch + m_nVSpacing);
    {
        const QSignalBlocker quiet(m_pVScrollBar);  // range changes must not reload from inside a load
        if (m_pContent->height() < total) {
            // total counts full rows only, so the two extra item heights let a partly filled last
            // row scroll into view.
            m_pVScrollBar->setRange(0, total + 2 * ch - m_pContent->height());
            m_pVScrollBar->show();
        } else {
            m_pVScrollBar->hide();
            m_pVScrollBar->setValue(0);
        }
    }
    LayoutSubWnd();
    const int v = m_pVScrollBar->value();
    for (int i = 0; i < n; ++i) {
        const int column = i % columns;
        const int y = (i / columns) * (ch + m_nVSpacing);
        // Rows wholly above the view are skipped, and the first row below it ends the loop since y
        // never decreases. With height 30, spacing 2 and v = 40, row 0 ends at 30 and is skipped,
        // while row 1 at y 32 is placed at -8.
        if (y + ch <= v)
            continue;
        if (y >= m_pContent->height() + v)
            break;
        QWidget* item = m_pDataSource->CreateItem(i);
        if (!item)
            continue;
        item->setParent(m_pContent);
        item->setFixedSize(cw, ch);
        item->move(column * (cw + m_nHSpacing), y - v);
        // setParent() hides a widget, so it has to be shown again.
        item->show();
    }
}

void ZFlowView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutSubWnd();
    LoadData();
}

void ZFlowView::wheelEvent(QWheelEvent* e)
{
    // Nothing to scroll: the ignored event goes on to the parent.
    if (m_pVScrollBar->isHidden()) {
        e->ignore();
        return;
    }
    WheelBar(m_pVScrollBar, e);
}

// Neither content nor header exists until the first load, so both getters may return null before
// then. The data source is kept as a plain pointer and not deleted by the view.
ZListView::ZListView(QWidget* parent, ZListViewDataSource* source) : QWidget(parent), m_pDataSource(source)
{
    m_pVScrollBar = new QScrollBar(Qt::Vertical, this);
    m_pVScrollBar->setFixedWidth(20);
    m_pVScrollBar->hide();
    connect(m_pVScrollBar, &QScrollBar::valueChanged, this, &ZListView::OnVScroll);
}

// Replaces the content with an empty one, deleting its cells, and the header too if asked or if
// there is none yet. A kept header supplies its own height; a source that returns no header gets
// no space for one.
void ZListView::ResetContentWidget(bool resetHeader)
{
    if (resetHeader && m_pHeader) {
        m_pHeader->close();
        m_pHeader->setParent(nullptr);
        delete m_pHeader;
        m_pHeader = nullptr;
    }
    int headerHeight = 0;
    if (m_pHeader) {
        headerHeight = m_pHeader->height();
    } else if (m_pDataSource) {
        headerHeight = m_pDataSource->HeaderHeight();
        m_pHeader = m_pDataSource->CreateHeader();
        if (m_pHeader) {
            m_pHeader->setParent(this);
            m_pHeader->setGeometry(0, 0, width(), headerHeight);
            m_pHeader->show();
        } else {
            headerHeight = 0;
        }
    }
    if (m_pContent) {
        m_pContent->close();
        m_pContent->setParent(nullptr);
        delete m_pContent;
    }
    m_pContent = new QWidget(this);
    ZUI::SetWidgetBackColor(m_pContent, Qt::white);
    m_pContent->setGeometry(0, headerHeight, width() - 20, height() - headerHeight);
}

void ZListView::ReLayoutSubWnd()
{
    const int top = m_pHeader ? m_pHeader->height() : 0;
    if (m_pHeader)
        m_pHeader->setGeometry(0, 0, width(), top);
    const bool bar = !m_pVScrollBar->isHidden();
    if (bar)
        m_pVScrollBar->setGeometry(width() - 20, top, 20, height() - top);
    if (m_pContent)
        m_pContent->setGeometry(0, top, width() - (bar ? 20 : 0), height() - top);
}

// Rows may differ in height, so their heights are gathered first and the visible span is found by
// running sums. The layout is redone before cells are made because the bar's visibility changes
// the content width they use.
void ZListView::LoadData(bool resetHeader)
{
    ResetContentWidget(resetHeader);
    if (!m_pDataSource)
        return;
    const int rows = m_pDataSource->RowCount();
    std::vector<int> heights;
    int sum = 0;
    for (int i = 0; i < rows; ++i) {
        heights.push_back(m_pDataSource->RowHeight(i));
        sum += heights.back();
    }
    int v = m_pVScrollBar->value();
    const int H = m_pContent->height();
    {
        // Setting the range can move the value, and the resulting signal would start a second load
        // inside this one.
        const QSignalBlocker quiet(m_pVScrollBar);
        if (H < sum) {
            m_pVScrollBar->setRange(0, sum - H);
            m_pVScrollBar->show();
            // Read again, as a smaller range may have pulled the value down.
            v = m_pVScrollBar->value();
        } else {
            m_pVScrollBar->hide();
            v = 0;
        }
    }
    ReLayoutSubWnd();
    int first = -1;
    int last = -1;
    int bottom = 0;
    // Finds the first row ending below the view's top and the first ending below its bottom. With
    // four rows of 30, H = 50 and v = 45, the ends 30, 60, 90, 120 give first = 1 (60 > 45) and
    // last = 3 (120 > 95).
    for (int i = 0; i < rows; ++i) {
        bottom += heights[i];
        if (first < 0 && bottom > v)
            first = i;
        if (last < 0 && bottom > v + H)
            last = i;
    }
    if (first < 0)
        first = 0;
    // With no rows this makes last -1, so the cell loop does not run.
    if (last < 0)
        last = rows - 1;
    m_pContent->hide();
    int y = 0;
    for (int i = 0; i < first; ++i)
        y += heights[i];
    for (int row = first; row <= last; ++row) {
        ZListCell* cell = m_pDataSource->CreateCell(row);
        if (cell) {
            cell->m_nRow = row;
            cell->setParent(m_pContent);
            cell->setAutoFillBackground(true);
            cell->setFixedHeight(heights[row]);
            cell->setGeometry(0, y - v, m_pContent->width(), heights[row]);
            cell->show();
        }
        // Counted even when the source gave no cell, which leaves a gap and keeps later rows in
        // place.
        y += heights[row];
    }
    m_pContent->show();
}

// Finds rows built by the last load only; a row outside the view gives null.
ZListCell* ZListView::CellOfRow(int row) const
{
    if (!m_pContent)
        return nullptr;
    for (ZListCell* cell : m_pContent->findChildren<ZListCell*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (cell->m_nRow == row)
            return cell;
    }
    return nullptr;
}

// Returns the first match among the built cells. -1 is the default m_nUserParam, so searching for
// it finds a cell that was given no value.
ZListCell* ZListView::FindCellByUserParam(long long param) const
{
    if (!m_pContent)
        return nullptr;
    for (ZListCell* cell : m_pContent->findChildren<ZListCell*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (cell->m_nUserParam == param)
            return cell;
    }
    return nullptr;
}

void ZListView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LoadData(true);
}

void ZListView::wheelEvent(QWheelEvent* e)
{
    if (!m_pVScrollBar) {
        e->ignore();
        return;
    }
    WheelBar(m_pVScrollBar, e);
}
