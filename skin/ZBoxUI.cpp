/*
 * Places children one after another along a row or column and scrolls them when their minimum
 * lengths exceed the content area. Relayout measures the children, ShareLengths turns the measures
 * into lengths kept in each item's nSize, the overflow sets the bar's range and visibility, and
 * PlaceChildren converts lengths and scroll position into geometries. The scroll position lives in
 * the bar's m_nValue, and its ValueChanged signal leads back to Relayout, so each reported scroll
 * step is a full layout. The second half wraps plain Qt layouts, where Qt does the placing and
 * these classes add only fixed sizes, coloured lines and showing or hiding as a group.
 */
#include "skin/ZBoxUI.h"

#include "skin/ZGDI.h"
#include "skin/ZScrollBarUI.h"

#include <QWheelEvent>

namespace {

// Length of a widget along the box and across it.
int Along(const QSize& s, bool vertical) { return vertical ? s.height() : s.width(); }

} // namespace

ZBoxUI::ZBoxUI(QWidget* parent, bool vertical) : ZContainerUI(parent), m_bVertical(vertical)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    InitMemberData();
}

// Runs from the constructor, after the base constructor has already made a content widget. It
// needs m_bVertical to be set, because that decides which single bar is created; the other pointer
// stays null, which is why the scroll methods test for it.
void ZBoxUI::InitMemberData()
{
    // The container's own content widget is replaced; nothing lives in it yet.
    if (m_pContent && m_pContent->children().isEmpty())
        delete m_pContent;
    m_pContent = NewContent();
    auto* bar = new ZScrollBarUI(m_bVertical ? ZScrollBarUI::Vertical : ZScrollBarUI::Horizontal, this);
    // Hidden until Relayout finds more content than room.
    bar->setVisible(false);
    if (m_bVertical) {
        m_pVScrollBar = bar;
        connect(bar, &ZScrollBarUI::ValueChanged, this, &ZBoxUI::OnVScroll);
    } else {
        m_pHScrollBar = bar;
        connect(bar, &ZScrollBarUI::ValueChanged, this, &ZBoxUI::OnHScroll);
    }
}

// With n = 0 the control has no minimum length, so ShareLengths gives it a share of the leftover;
// AddStretch relies on this. PlaceChildren advances by that share, which pushes the following
// children along.
ZControlUI* ZBoxUI::AddSpace(int n)
{
    auto* space = new ZControlUI;
    if (m_bVertical)
        space->setFixedHeight(n);
    else
        space->setFixedWidth(n);
    space->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    Add(space);
    return space;
}

void ZBoxUI::HScrollTo(int value)
{
    if (m_pHScrollBar)
        m_pHScrollBar->SetValue(value, true);
}

void ZBoxUI::VScrollTo(int value)
{
    if (m_pVScrollBar)
        m_pVScrollBar->SetValue(value, true);
}

int ZBoxUI::HScrollPos() const { return m_pHScrollBar ? m_pHScrollBar->m_nValue : 0; }
int ZBoxUI::VScrollPos() const { return m_pVScrollBar ? m_pVScrollBar->m_nValue : 0; }

// A bar with m_bKeepSpace reserves its strip even while hidden, so the content does not change
// width when the bar comes and goes. A null bar takes no room.
bool ZBoxUI::BarTakesRoom(ZScrollBarUI* bar) const { return bar && (bar->IsInnerVisible() || bar->m_bKeepSpace); }

// Example: length 100 and minimums 30, 0, 0, 0 leave 70 for three children. q is 23 and r is 1, so
// the result is 30, 24, 23, 23, which adds up to 100 exactly.
std::vector<int> ZBoxUI::ShareLengths(const std::vector<Measure>& items, int length)
{
    std::vector<int> sizes(items.size(), 0);
    int total = 0;
    int zero = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // Hidden and floating children keep length 0 and must not count in zero, or they would use
        // up part of the leftover.
        if (!items[i].counted)
            continue;
        sizes[i] = items[i].minLength;
        total += sizes[i];
        zero += sizes[i] == 0;
    }
    // On overflow the children without a minimum stay at 0. The second test also protects the
    // divisions below from a zero divisor.
    if (total >= length || zero == 0)
        return sizes;
    const int q = (length - total) / zero;
    int r = (length - total) % zero;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].counted || items[i].minLength > 0)
            continue;
        // The first r sharers take one extra pixel each, so rounding leaves no gap at the end.
        sizes[i] = q + (r > 0 ? 1 : 0);
        if (r > 0)
            --r;
    }
    return sizes;
}

// Works on running sums. Sizes 50, 50, 50 with s = 60 and length 50 give sums 50, 100, 150: the
// first above 60 is index 1, the first above 110 is index 2, so the result is {1, 2}. An empty
// list gives {0, -1}, a range that holds no index.
std::pair<int, int> ZBoxUI::VisibleStretch(const std::vector<int>& sizes, int s, int length)
{
    const int count = static_cast<int>(sizes.size());
    int first = -1;
    int last = -1;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += sizes[i];
        // The comparison is strict, so a child ending exactly at the scroll position is already
        // out of view.
        if (first < 0 && sum > s)
            first = i;
        if (last < 0 && sum > s + length)
            last = i;
    }
    return {first < 0 ? 0 : first, last < 0 ? count - 1 : last};
}

// Gives the content a provisional size for measuring, using the bar visibility left by the
// previous layout. The corners are inclusive, hence the - 1: a width of 200 without inset ends at
// x = 199, or at 189 beside a bar.
void ZBoxUI::ResetContentWidgetSize()
{
    const ZQX::RECT& in = m_rcInset;
    int right = width() - 1 - in.right;
    int bottom = height() - 1 - in.bottom;
    if (!m_bScrollBarFloat) {
        if (BarTakesRoom(m_pVScrollBar))
            right -= 10;
        if (BarTakesRoom(m_pHScrollBar))
            bottom -= 10;
    }
    m_pContent->setGeometry(QRect(QPoint(in.left, in.top), QPoint(right, bottom)));
}

// Must run after the bar's visibility is settled and before PlaceChildren, which reads the
// content's final width and height.
void ZBoxUI::ReLayoutContentWidget()
{
    const ZQX::RECT& in = m_rcInset;
    const int R = width() - 1 - in.right;
    const int B = height() - 1 - in.bottom;
    const bool hPlaced = BarTakesRoom(m_pHScrollBar);
    const bool vPlaced = BarTakesRoom(m_pVScrollBar);
    if (hPlaced)
        m_pHScrollBar->setGeometry(QRect(QPoint(in.left, B - 10), QPoint(R, B - 1)));
    // The bar is ten pixels wide: at a width of 200 it covers x = 189 to 198.
    if (vPlaced)
        m_pVScrollBar->setGeometry(QRect(QPoint(width() - 11, in.top), QPoint(width() - 2, hPlaced ? B - 10 : B)));
    QRect content(QPoint(in.left, in.top), QPoint(R, B));
    // A floating bar lies over the content, which then keeps its full size.
    if (!m_bScrollBarFloat) {
        if (vPlaced)
            content.setRight(R - 20);
        if (hPlaced)
            content.setBottom(B - 10);
    }
    m_pContent->setGeometry(content);
    m_pContent->show();
}

void ZBoxUI::Relayout()
{
    // While this is set, eventFilter ignores the resizes caused by the placing itself; otherwise
    // they would ask for another layout at the next paint.
    m_bInRelayout = true;
    ResetContentWidgetSize();

    std::vector<Measure> measures;
    measures.reserve(m_vItems.size());
    for (const sUIItem& item : m_vItems) {
        const bool counted = item.pUI->IsInnerVisible() && !item.pUI->m_bFloat;
        measures.push_back(Measure{counted, counted ? Along(item.pUI->minimumSize(), m_bVertical) : 0});
    }
    int total = 0;
    for (const Measure& m : measures)
        total += m.minLength;
    // A column's bar takes width, not height, so showing it later cannot change this length and
    // one measuring pass is enough.
    const int length = Along(m_pContent->size(), m_bVertical);
    const std::vector<int> sizes = ShareLengths(measures, length);
    for (size_t i = 0; i < m_vItems.size(); ++i)
        m_vItems[i].nSize = sizes[i];

    int s = 0;
    // The overflow is also the largest useful scroll position: minimums of 500 in a content of 300
    // give a range of 200.
    const int d = total - length;
    if (m_bVertical) {
        ZScrollBarUI* bar = m_pVScrollBar;
        if (d > 0) {
            bar->m_nRange = d;
            if (m_bVScroll) {
                // The position may lie past the end after children were removed or the box grew.
                // Writing the field directly emits no ValueChanged, so no nested Relayout starts.
                if (bar->m_nValue > d)
                    bar->m_nValue = d;
                bar->setVisible(true);
            } else {
                // With scrolling switched off the bar stays hidden, but its value still offsets
                // the children.
                bar->setVisible(false);
            }
            s = bar->m_nValue;
        } else {
            bar->setVisible(false);
            // Back to the start, so a later overflow begins at the first child.
            bar->m_nValue = 0;
        }
    } else {
        ZScrollBarUI* bar = m_pHScrollBar;
        if (d > 0) {
            bar->m_nRange = d;
            bar->setVisible(m_bHScroll);
            s = bar->m_nValue;
        } else {
            bar->setVisible(false);
        }
    }
    m_nScrollPos = s;
    ReLayoutContentWidget();
    PlaceChildren(s);
    m_bInRelayout = false;
}

// pos runs along the whole strip, and pos - s is the place inside the content widget. With sizes
// 50, 50, 50 and s = 60, child 1 starts at 50 - 60 = -10 and is cut off by the content's edge.
void ZBoxUI::PlaceChildren(int s)
{
    const int cw = m_pContent->width();
    const int ch = m_pContent->height();
    std::vector<int> sizes;
    for (const sUIItem& item : m_vItems)
        sizes.push_back(item.nSize);
    const auto range = VisibleStretch(sizes, s, m_bVertical ? ch : cw);
    int pos = 0;
    // Children before the range are not placed, but their lengths must be added or the first
    // visible one would start too early.
    for (int i = 0; i < range.first && i < static_cast<int>(sizes.size()); ++i)
        pos += sizes[i];
    for (int i = 0; i < static_cast<int>(m_vItems.size()); ++i) {
        ZControlUI* child = m_vItems[i].pUI;
        const int size = m_vItems[i].nSize;
        const bool inView = i >= range.first && i <= range.second && child->IsInnerVisible();
        if (inView && child->m_bFloat) {
            const int w = child->minimumWidth() ? child->minimumWidth() : cw;
            const int h = child->minimumHeight() ? child->minimumHeight() : ch;
            const QWidget* parent = child->parentWidget();
            child->setGeometry(QRect(FloatPos(child->m_ptFixedXY, w, h, parent->width(), parent->height()), QSize(w, h)));
        } else if (inView && m_bVertical) {
            const ZQX::RECT& m = child->m_rcMargin;
            const int w = child->minimumWidth() ? child->minimumWidth() : cw;
            // Corners are inclusive: w = 200 with margins of 5 runs from x = 5 to 194, 190 pixels
            // wide.
            child->setGeometry(QRect(QPoint(m.left, pos - s), QPoint(w - 1 - m.right, pos - s + size - 1)));
            pos += size;
        } else if (inView) {
            const ZQX::RECT& m = child->m_rcMargin;
            const int h0 = child->minimumHeight();
            int y = 0;
            int h = h0;
            // Without a minimum height the child fills the space between its margins. With one it
            // keeps that height, and the top margin wins over the bottom one: ch = 40, h0 = 20 and
            // only a bottom margin of 5 give y = 15.
            if (h0 <= 0) {
                y = m.top;
                h = ch - m.top - m.bottom;
            } else if (m.top > 0) {
                y = m.top;
            } else if (m.bottom > 0) {
                y = ch - h0 - m.bottom;
            }
            child->setGeometry(QRect(pos - s, y, size, h));
            pos += size;
        } else if (!child->m_bFloat) {
            // Moved away rather than hidden, so its own visibility, which the next measuring
            // depends on, is left alone.
            child->setGeometry(QRect(-20000, -20000, 0, 0));
        }
    }
}

void ZBoxUI::wheelEvent(QWheelEvent* e)
{
    ZScrollBarUI* bar = m_pVScrollBar;
    if (!bar || !bar->IsInnerVisible()) {
        // Ignoring the event lets Qt offer it to the parent, so an outer box can scroll. A row has
        // no vertical bar and always ends up here.
        e->ignore();
        return;
    }
    const int v = bar->m_nValue;
    const int m = bar->m_nRange;
    if (e->angleDelta().y() < 0) {
        // At either end nothing moves, yet the event is still accepted, so the parent does not
        // start scrolling. Otherwise the step is clamped: 190 + 30 with a range of 200 becomes
        // 200.
        if (v < m)
            bar->SetValue(std::min(v + m_nScrollInterval, m), true);
    } else if (v > 0) {
        bar->SetValue(std::max(v - m_nScrollInterval, 0), true);
    }
    e->accept();
}

// Adds minimum widths, not laid out ones, so it works before the first layout; children without a
// minimum add nothing.
int ZHBoxUI::ItemsTotalWidth() const
{
    int total = m_rcBorder.left + m_rcBorder.right + m_rcInset.left + m_rcInset.right;
    for (const sUIItem& item : m_vItems) {
        if (item.pUI->IsInnerVisible() && !item.pUI->m_bFloat)
            total += item.pUI->minimumWidth();
    }
    return total;
}

int ZVBoxUI::ItemsTotalHeight() const
{
    int total = m_rcBorder.top + m_rcBorder.bottom + m_rcInset.top + m_rcInset.bottom;
    for (const sUIItem& item : m_vItems) {
        if (item.pUI->IsInnerVisible() && !item.pUI->m_bFloat)
            total += item.pUI->minimumHeight();
    }
    return total;
}

ZControlUI* ZHBoxUI::AddVLine(unsigned colour, int top, int bottom, int width)
{
    auto* line = new ZControlUI;
    line->m_clrBK = ZGDI::RGBColor(colour);
    line->setFixedWidth(width);
    // The line has no minimum height, so PlaceChildren stretches it between these two margins.
    line->m_rcMargin = ZQX::RECT(0, top, 0, bottom);
    Add(line);
    return line;
}

ZControlUI* ZVBoxUI::AddHLine(unsigned colour, int left, int right, int height)
{
    auto* line = new ZControlUI;
    line->m_clrBK = ZGDI::RGBColor(colour);
    line->setFixedHeight(height);
    line->m_rcMargin = ZQX::RECT(left, 0, right, 0);
    Add(line);
    return line;
}

// Uses minimum heights, so a stretching child ahead of the target adds 0: minimums 20, 0, 30
// before it give 50.
bool ZVBoxUI::GetItemPos(ZControlUI* child, int& pos) const
{
    pos = 0;
    for (const sUIItem& item : m_vItems) {
        if (item.pUI == child)
            return true;
        if (item.pUI->IsInnerVisible() && !item.pUI->m_bFloat)
            pos += item.pUI->minimumHeight();
    }
    return false;
}

bool ZVBoxUI::GetItemPos(const QString& name, int& pos) const
{
    pos = 0;
    for (const sUIItem& item : m_vItems) {
        if (item.pUI->objectName() == name) {
            // This is the current height, not the minimum, so the result depends on the last
            // layout. The first child with the name wins.
            pos += item.pUI->height();
            return true;
        }
        if (item.pUI->IsInnerVisible() && !item.pUI->m_bFloat)
            pos += item.pUI->minimumHeight();
    }
    return false;
}

namespace {

ZControlUI* ColourBar(unsigned colour)
{
    auto* bar = new ZControlUI;
    bar->m_clrBK = ZGDI::RGBColor(colour);
    return bar;
}

// A layout is no widget and cannot be hidden itself, so its widgets are switched one by one,
// through nested layouts as well. Spacer items are neither widget nor layout and keep their room.
void SetLayoutVisible(QLayout* layout, bool visible)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            w->setVisible(visible);
        else if (QLayout* inner = item->layout())
            SetLayoutVisible(inner, visible);
    }
}

} // namespace

ZHBox::ZHBox()
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

void ZHBox::Add(QWidget* w)
{
    // Applied only at this moment, so m_nItemSize has to be set before widgets are added.
    if (m_nItemSize != 0 && w->minimumHeight() == 0)
        w->setFixedHeight(m_nItemSize);
    addWidget(w, 0);
}

void ZHBox::AddVLine(unsigned colour, int top, int bottom, int width) { addLayout(new ZVLine(colour, top, bottom, width), 0); }

void ZHBox::SetVisible(bool visible) { SetLayoutVisible(this, visible); }

ZVBox::ZVBox()
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

void ZVBox::Add(QWidget* w)
{
    if (m_nItemSize != 0 && w->minimumWidth() == 0)
        w->setFixedWidth(m_nItemSize);
    addWidget(w, 0);
}

void ZVBox::AddHLine(unsigned colour, int left, int right, int height) { addLayout(new ZHLine(colour, left, right, height), 0); }

void ZVBox::SetVisible(bool visible) { SetLayoutVisible(this, visible); }

// The bar has no fixed width, so it takes whatever the two spacings leave.
ZHLine::ZHLine(unsigned colour, int left, int right, int height)
{
    addSpacing(left);
    ZControlUI* bar = ColourBar(colour);
    // At least one pixel, so a height of 0 still gives a visible line.
    bar->setFixedHeight(std::max(height, 1));
    addWidget(bar);
    addSpacing(right);
}

ZVLine::ZVLine(unsigned colour, int top, int bottom, int width)
{
    addSpacing(top);
    ZControlUI* bar = ColourBar(colour);
    bar->setFixedWidth(std::max(width, 1));
    addWidget(bar);
    addSpacing(bottom);
}
