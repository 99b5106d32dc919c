/*
 * Lays out a scrolling column of fixed-height controls and drops such a list down from a combo
 * box. Adding and removing only change the item vector; Relayout turns it into widgets on screen,
 * showing just the rows that meet the visible part, and runs again on resize and on scroll bar
 * changes. The combo holds its list as a member and lends it to a popup parent while open. During
 * that time an event filter on the application routes presses and wheel turns, so that opening,
 * closing and filtering have to stay in step.
 */
#include "skin/ZListUI.h"

#include "skin/ZButton.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZUI.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

ZListUI::ZListUI(QWidget* parent) : ZContainerUI(parent)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    InitMemberData();
}

ZListUI::~ZListUI() { RemoveAll(); }

// Called from the constructor, where the virtual call reaches this version even for a derived
// class. Relayout uses the bar and the content widget unchecked, so both must exist before the
// first resize.
void ZListUI::InitMemberData()
{
    m_pVScrollBar = new ZScrollBarUI(ZScrollBarUI::Vertical, this);
    m_pVScrollBar->setVisible(false);
    m_pVScrollBar->resize(10, m_pVScrollBar->height());  // pages may restyle it
    connect(m_pVScrollBar, &ZScrollBarUI::ValueChanged, this, &ZListUI::OnVScroll);
    m_pListContent = new QWidget(this);
    m_pListContent->setWindowFlags(Qt::FramelessWindowHint);
    m_pListContent->setAttribute(Qt::WA_TranslucentBackground, true);
}

// The list takes the control over, and Remove or RemoveAll deletes it. Parent and position come
// with the next Relayout, which adding does not start.
void ZListUI::AddItem(ZControlUI* item, int height, bool selectable)
{
    if (!item)
        return;
    item->setFixedHeight(height);
    m_vListItems.push_back(Item{item, height, selectable});
}

ZControlUI* ZListUI::AddSpace(int height)
{
    auto* space = new ZControlUI;
    AddItem(space, height, false);
    return space;
}

// Detaching takes the control off the screen at once, while deleteLater lets a handler of that
// same control call this. The rows below close the gap at the next Relayout.
void ZListUI::Remove(ZControlUI* item)
{
    for (auto it = m_vListItems.begin(); it != m_vListItems.end(); ++it) {
        if (it->pUI == item) {
            item->setParent(nullptr);
            item->deleteLater();
            m_vListItems.erase(it);
            return;
        }
    }
}

void ZListUI::RemoveAll()
{
    for (const Item& item : m_vListItems) {
        item.pUI->setParent(nullptr);
        item.pUI->deleteLater();
    }
    m_vListItems.clear();
    // The header goes with the rows, so a list that is refilled needs SetHeader again to keep one.
    if (m_pHeader) {
        m_pHeader->setParent(nullptr);
        m_pHeader->deleteLater();
        m_pHeader = nullptr;
    }
}

void ZListUI::SetHeader(ZControlUI* header, int height)
{
    if (m_pHeader) {
        m_pHeader->close();
        m_pHeader->setParent(nullptr);
        m_pHeader->deleteLater();
    }
    m_pHeader = header;
    if (!header)
        return;
    header->setParent(this);
    // Relayout later sets left, top and width anew but reads the height back from the header.
    header->setGeometry(0, 0, width(), height);
    header->show();
}

bool ZListUI::SelectItem(int index, bool notify)
{
    if (index < 0 || index >= GetItemCount() || !m_vListItems[index].pUI)
        return false;
    if (!m_vListItems[index].bSelectable)
        return false;
    // Items of other types only move m_nCurSel. The index is stored after this call, so code that
    // Selected() runs directly still reads the old one.
    if (auto* option = qobject_cast<ZOptionUI*>(m_vListItems[index].pUI))
        option->Selected(true, notify);
    m_nCurSel = index;
    return true;
}

ZControlUI* ZListUI::GetItemAt(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_vListItems[index].pUI : nullptr;
}

int ZListUI::GetItemIndex(ZControlUI* item) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_vListItems[i].pUI == item)
            return i;
    }
    return -1;
}

bool ZListUI::IsEnableSelect(ZControlUI* item) const
{
    const int index = GetItemIndex(item);
    return index >= 0 && m_vListItems[index].bSelectable;
}

int ZListUI::HitTest(QPoint screen) const
{
    // A row cut off by the list's edge keeps its full rect, so points outside the list are ruled
    // out first.
    if (!rect().contains(mapFromGlobal(screen)))
        return -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        const ZControlUI* item = m_vListItems[i].pUI;
        // Rows scrolled out of view are hidden by Relayout and keep stale geometry, hence the
        // visibility test.
        if (item->isVisible() && item->rect().contains(item->mapFromGlobal(screen)))
            return i;
    }
    return -1;
}

int ZListUI::ItemsTotalHeight() const
{
    int total = m_rcBorder.top + m_rcBorder.bottom + m_rcInset.top + m_rcInset.bottom;
    for (const Item& item : m_vListItems)
        total += item.nHeight;
    return total;
}

// Works in three steps: compare the total row height with the view to set up the bar, narrow the
// content widget if the bar is shown, then place the rows from first to last. All rows are hidden
// at the start, so those outside that span stay hidden.
void ZListUI::Relayout()
{
    const ZQX::RECT& in = m_rcInset;
    const int w = width();
    const int h = height();
    int top = in.top;
    if (m_pHeader) {
        m_pHeader->setGeometry(QRect(QPoint(in.left, in.top), QPoint(w - 1 - in.right, in.top + m_pHeader->height() - 1)));
        top = in.top + m_pHeader->height();
    }
    m_pListContent->setGeometry(QRect(QPoint(in.left, top), QPoint(w - 1 - in.right, h - 2 - in.bottom)));
    for (const Item& item : m_vListItems)
        item.pUI->hide();

    int total = 0;
    std::vector<int> sizes;
    for (const Item& item : m_vListItems) {
        sizes.push_back(item.nHeight);
        total += item.nHeight;
    }
    // With h = 200 and no insets or header, view is 199; ten rows of 30 make total 300 and the
    // range 101.
    const int view = (h - 2 - in.bottom) - top + 1;
    int s = 0;
    if (total > view) {
        m_pVScrollBar->show();
        m_pVScrollBar->m_nRange = total - view;
        // Fewer items than before: the last one ends at the bottom, no
        // empty space below it.
        if (m_pVScrollBar->m_nValue > m_pVScrollBar->m_nRange)
            m_pVScrollBar->SetValue(m_pVScrollBar->m_nRange, false);
        s = m_pVScrollBar->m_nValue;
    } else {
        m_pVScrollBar->hide();
        // Everything fits, so the offset returns to 0. A ValueChanged raised here would come back
        // through OnVScroll into Relayout.
        m_pVScrollBar->SetValue(0, false);
    }

    const int right = w - 1 - in.right;
    const int bottom = h - 1 - in.bottom;
    // isHidden() tells whether the bar itself was hidden. isVisible() would be false for a shown
    // bar while the list is not on screen, as when ExpandList calls this before show().
    const bool barShown = !m_pVScrollBar->isHidden();
    if (barShown) {
        const int barRight = right - m_pVScrollBar->m_rcMargin.right - 1;
        const int barWidth = m_pVScrollBar->width();
        m_pVScrollBar->setGeometry(QRect(QPoint(barRight - barWidth + 1, top), QPoint(barRight, bottom)));
    }
    // The rows give up 20 pixels to the bar: with w = 300 and no inset or margin, a bar 10 wide
    // covers x 289 to 298 and the rows end at 279.
    m_pListContent->setGeometry(QRect(QPoint(in.left, top), QPoint(barShown ? right - 20 : right, bottom)));

    int first = -1;
    int last = -1;
    int sum = 0;
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
        sum += sizes[i];
        // first is the row holding offset s, last the one crossing the lower edge. For rows of 30,
        // s = 50 and a content height of 200, first is 1 (60 > 50) and last is 8 (270 > 250).
        if (first < 0 && sum > s)
            first = i;
        if (last < 0 && sum > s + m_pListContent->height())
            last = i;
    }
    if (first < 0)
        first = 0;
    // No row crosses the lower edge, so the span runs to the final row. For an empty list this
    // gives -1 and the placing loop does not run.
    if (last < 0)
        last = static_cast<int>(sizes.size()) - 1;

    m_pListContent->hide();
    int y = 0;
    for (int i = 0; i < first; ++i)
        y += sizes[i];
    for (int i = first; i <= last; ++i) {
        ZControlUI* item = m_vListItems[i].pUI;
        item->setParent(m_pListContent);
        item->setAutoFillBackground(true);
        item->setFixedHeight(sizes[i]);
        // Row tops are relative to the scroll offset: row 1 at y = 30 with s = 50 lands at -20,
        // and the content widget clips its upper part.
        item->setGeometry(QRect(QPoint(0, y - s), QPoint(m_pListContent->width() - 1, y - s + sizes[i] - 1)));
        item->show();
        y += sizes[i];
    }
    m_pListContent->show();
}

void ZListUI::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Relayout();
}

void ZListUI::wheelEvent(QWheelEvent* e)
{
    ZScrollBarUI* bar = m_pVScrollBar;
    if (!bar) {
        e->ignore();
        return;
    }
    const int v = bar->m_nValue;
    if (e->angleDelta().y() < 0) {
        // One event moves 15 pixels whatever its delta, and stops at the ends: 95 in a range of
        // 101 goes to 101.
        if (v < bar->m_nRange)
            bar->SetValue(std::min(v + 15, bar->m_nRange), true);
    } else if (v > 0) {
        bar->SetValue(std::max(v - 15, 0), true);
    }
    // Accepted at the ends too, so a widget behind the list does not start scrolling instead.
    e->accept();
}

ZCombUI::ZCombUI(QWidget* parent) : ZControlUI(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_List.hide();
}

ZCombUI::~ZCombUI()
{
    if (m_bFiltering)
        qApp->removeEventFilter(this);
    // The list is ours: it must not die with the widget it was dropped into.
    m_List.setParent(nullptr);
}

QWidget* ZCombUI::PopupParent()
{
    if (m_pPopupParent)
        return m_pPopupParent;
    if (QWidget* main = ZUI::GetMainWindow(QStringLiteral("MainWindow")))
        return main;
    // Neither a popup parent nor a main window: the combo's own window.
    return window();
}

void ZCombUI::ExpandList(bool expand)
{
    if (!expand) {
        CloseList();
        return;
    }
    const int listHeight = std::min(m_List.ItemsTotalHeight(), m_List.m_nMaxDropHeight);
    m_List.setFixedHeight(listHeight);
    m_List.setFixedWidth(m_List.m_nDropWidth > 0 ? m_List.m_nDropWidth : width());

    QWidget* popup = PopupParent();
    // x() and y() are relative to the combo's parent, or to the screen for a combo without one, so
    // the point goes through screen coordinates into those of the popup.
    auto toPopup = [&](QPoint inParent) {
        const QPoint screen = parentWidget() ? parentWidget()->mapToGlobal(inParent) : inParent;
        return popup == this ? mapFromGlobal(screen) : popup->mapFromGlobal(screen);
    };
    const int x = this->x() + m_ptListOffset.x();
    const int y = m_bOpenUp == 1 ? this->y() - listHeight - 2 : this->y() + height() + m_ptListOffset.y();
    QPoint at = toPopup(QPoint(x, y));
    // Too low for the popup, so the list flips above the combo. With a popup 600 high, a combo at
    // y = 500 with height 30 and a list of 80, 530 + 80 exceeds 599 and the list moves to 418.
    if (at.y() + listHeight > popup->height() - 1)
        at = toPopup(QPoint(x, this->y() - listHeight - 2));

    if (m_List.parentWidget() != popup)
        m_List.setParent(popup);
    m_List.move(at);
    // Needs the final size set above. The list is still hidden, so its resize event has not done
    // this yet.
    m_List.Relayout();
    m_List.show();
    m_List.raise();
    if (!m_bFiltering) {
        qApp->installEventFilter(this);
        m_bFiltering = true;
    }
    m_bExpanded = true;
    update();
    emit ExpandStatuChanged(this);
}

// Also runs when the list is closed already, as from hideEvent, and emits ExpandStatuChanged each
// time; receivers must cope with repeats.
void ZCombUI::CloseList()
{
    m_List.setParent(nullptr);
    m_List.hide();
    if (m_bFiltering) {
        qApp->removeEventFilter(this);
        m_bFiltering = false;
    }
    m_bExpanded = false;
    update();
    emit ExpandStatuChanged(this);
}

void ZCombUI::SelectItem(int index, bool notify)
{
    // A refused index leaves the shown text as it was and emits nothing.
    if (!m_List.SelectItem(index, notify))
        return;
    SetText(m_List.GetItemAt(index)->m_strText);
    update();
    if (notify)
        emit ItemSelected(this, index);
}

void ZCombUI::mousePressEvent(QMouseEvent* e)
{
    ZControlUI::mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        ExpandList(!IsExpand());
}

void ZCombUI::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // The open list is a child of the popup parent, so hiding the combo alone would leave it on
    // screen.
    CloseList();
}

// Sees the events of the whole application while the list is open. Returning true swallows an
// event, false lets it go on to its target.
bool ZCombUI::eventFilter(QObject* obj, QEvent* e)
{
    if (!IsExpand())
        return ZControlUI::eventFilter(obj, e);
    if (e->type() == QEvent::MouseButtonPress) {
        const QPoint screen = static_cast<QMouseEvent*>(e)->globalPos();
        // Left to mousePressEvent, which toggles the list. Closing it here would make that press
        // open it again.
        if (rect().contains(mapFromGlobal(screen)))
            return false;
        if (m_List.rect().contains(m_List.mapFromGlobal(screen))) {
            const int index = m_List.HitTest(screen);
            // Inside the list but on no row, such as on the scroll bar, which needs the press
            // itself.
            if (index < 0)
                return false;
            SelectItem(index, true);
            // Swallowed even if the row is not selectable, so the row's control does not handle
            // the press as well.
            return true;
        }
        CloseList();
        return false;
    }
    if (e->type() == QEvent::Wheel) {
        const QPoint screen = static_cast<QWheelEvent*>(e)->globalPosition().toPoint();
        // Wheel turns outside the list are swallowed, so the page cannot scroll away beneath it.
        return !m_List.rect().contains(m_List.mapFromGlobal(screen));
    }
    return false;
}
