/*
 * Checks the scrolling boxes that place their children themselves, and the plain boxes built on Qt
 * layouts. The static helpers ShareLengths and VisibleStretch are tested first with bare numbers:
 * one divides the free length, the other picks the children in view. The later tests see both at
 * work in real boxes, where children are added, the box is resized, Relayout is called and the
 * resulting geometry is read. Children that are hidden or scrolled out of view are moved far
 * outside the box, so their position tells whether they were placed.
 */
#include "skin/ZBoxUI.h"
#include "skin/ZScrollBarUI.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// The minimum size is what the boxes read as the wanted size. A 0 means no wish: along the box the
// child then stretches, across it the child fills the box.
ZControlUI* Child(int minW, int minH)
{
    auto* c = new ZControlUI;
    c->setMinimumSize(minW, minH);
    return c;
}

void Wheel(QWidget* w, int dy)
{
    // Only the angle delta is set, and 120 is one notch of a usual wheel. A negative value scrolls
    // towards the end.
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(BoxLayout, ShareLengths)
{
    using M = ZBoxUI::Measure;
    // Each item is a flag for taking part and a fixed length, where 0 marks a stretch. In the
    // first case 101 - 20 = 81 is split into 41 and 40. With 2 pixels for three stretches the
    // remainder goes out one pixel at a time from the front, giving 1, 1, 0.
    struct Case { std::vector<M> items; int length; std::vector<int> sizes; };
    const Case cases[] = {
        {{{true, 20}, {true, 0}, {true, 0}}, 101, {20, 41, 40}},       // leftover shared, first gets the rest
        {{{true, 50}, {true, 51}}, 101, {50, 51}},                      // exact fit: no stretch
        {{{true, 80}, {true, 0}, {true, 30}}, 100, {80, 0, 30}},        // longer than the view: nothing shared
        {{{false, 0}, {true, 0}, {true, 10}}, 50, {0, 40, 10}},         // hidden or floating: no room
        {{{true, 0}, {true, 0}, {true, 0}}, 2, {1, 1, 0}},
        {{}, 100, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZBoxUI::ShareLengths(c.items, c.length), c.sizes);
}

TEST(BoxLayout, VisibleStretch)
{
    const std::vector<int> sizes = {30, 30, 30, 30, 30};
    // The result is the first and last index in view. Item 1 covers 30 to 60 and is only partly
    // inside 0 to 50, but it counts.
    EXPECT_EQ(ZBoxUI::VisibleStretch(sizes, 0, 50), std::make_pair(0, 1));
    EXPECT_EQ(ZBoxUI::VisibleStretch(sizes, 30, 50), std::make_pair(1, 2));  // running total 30 is not in view
    // The view covers 100 to 150. Item 3 spans 90 to 120, so it still reaches in.
    EXPECT_EQ(ZBoxUI::VisibleStretch(sizes, 100, 50), std::make_pair(3, 4));
    EXPECT_EQ(ZBoxUI::VisibleStretch(sizes, 0, 1000), std::make_pair(0, 4));
    // A last index below the first lets a loop from first to last run zero times.
    EXPECT_EQ(ZBoxUI::VisibleStretch({}, 0, 10), std::make_pair(0, -1));
}

TEST(BoxLayout, VerticalStretchAndMargins)
{
    ZVBoxUI box;
    auto* fixed = Child(0, 20);
    // The side margins are taken from the content width: 100 - 4 - 6 = 90, starting at x = 4.
    fixed->m_rcMargin = ZQX::RECT(4, 0, 6, 0);
    box.Add(fixed);
    ZControlUI* a = Child(0, 0);
    ZControlUI* b = Child(0, 0);
    box.Add(a);
    box.Add(b);
    auto* hidden = Child(0, 15);
    box.Add(hidden);
    hidden->setVisible(false);
    box.SetInset(ZQX::RECT(5, 5, 5, 5));
    box.resize(110, 111);
    box.Relayout();
    EXPECT_EQ(box.GetContent()->geometry(), QRect(5, 5, 100, 101));
    EXPECT_EQ(fixed->geometry(), QRect(4, 0, 90, 20));
    // The content is 111 - 5 - 5 = 101 high. After the fixed 20, the other 81 are shared as 41 and
    // 40, and the hidden child takes no part.
    EXPECT_EQ(a->geometry(), QRect(0, 20, 100, 41));
    EXPECT_EQ(b->geometry(), QRect(0, 61, 100, 40));
    EXPECT_EQ(hidden->pos(), QPoint(-20000, -20000));
    EXPECT_FALSE(box.GetScrollBar()->IsInnerVisible());
    // The total counts fixed heights and the inset, but neither stretches nor hidden children.
    EXPECT_EQ(box.ItemsTotalHeight(), 20 + 5 + 5);
    int pos = 0;
    EXPECT_TRUE(box.GetItemPos(b, pos));
    // The position is summed from the wanted heights, so the stretch a counts as 0. That is why b
    // is reported at 20 although it was placed at 61.
    EXPECT_EQ(pos, 20);
    EXPECT_FALSE(box.GetItemPos(static_cast<ZControlUI*>(nullptr), pos));
}

TEST(BoxLayout, VerticalScrollWithWheelAndParking)
{
    ZVBoxUI box;
    box.EnableScroll(true, false);
    std::vector<ZControlUI*> rows;
    for (int i = 0; i < 5; ++i) {
        rows.push_back(Child(0, 30));
        box.Add(rows.back());
    }
    box.resize(100, 100);  // 150 long: 50 to scroll
    box.Relayout();
    ZScrollBarUI* bar = box.GetScrollBar();
    EXPECT_TRUE(bar->IsInnerVisible());
    EXPECT_EQ(bar->m_nRange, 50);
    // A bar that does not float takes 20 columns from the content. The bar itself is 10 wide and
    // ends one column before the edge.
    EXPECT_EQ(box.GetContent()->width(), 80);  // narrowed by 20
    EXPECT_EQ(bar->geometry(), QRect(QPoint(89, 0), QPoint(98, 99)));
    // Row 4 starts at 120, below the 100 visible pixels. Row 3, from 90 to 120, is partly visible
    // and stays in place.
    EXPECT_EQ(rows[4]->pos(), QPoint(-20000, -20000));  // beyond the view: parked

    QSignalSpy spy(bar, &ZScrollBarUI::ValueChanged);
    Wheel(&box, -120);
    // One notch moves the box by 30 here. Row 0 then ends exactly at the upper edge and is no
    // longer in view.
    EXPECT_EQ(box.VScrollPos(), 30);
    EXPECT_EQ(rows[0]->pos(), QPoint(-20000, -20000));
    EXPECT_EQ(rows[1]->geometry(), QRect(0, 0, 80, 30));
    Wheel(&box, -120);
    // 30 + 30 would be 60, but the range ends at 50. The third notch changes nothing.
    EXPECT_EQ(box.VScrollPos(), 50);
    Wheel(&box, -120);
    EXPECT_EQ(box.VScrollPos(), 50);
    EXPECT_EQ(rows[4]->geometry(), QRect(0, 70, 80, 30));
    Wheel(&box, 120);
    Wheel(&box, 120);
    EXPECT_EQ(box.VScrollPos(), 0);
    // The positions were 30, 50, 20 and 0. The notch at the end of the range gave no signal.
    EXPECT_EQ(spy.count(), 4);

    // Children shrink: a value above the new maximum is lowered without a signal.
    box.VScrollTo(50);
    spy.clear();
    // The new length is 4 * 30 + 10 = 130.
    rows[4]->setMinimumHeight(10);  // 130 long: 30 to scroll
    box.Relayout();
    EXPECT_EQ(bar->m_nRange, 30);
    EXPECT_EQ(box.VScrollPos(), 30);
    EXPECT_EQ(spy.count(), 0);
    // Content shorter than the view: bar hidden, value back to 0.
    rows[3]->setVisible(false);
    rows[4]->setVisible(false);
    box.Relayout();
    EXPECT_FALSE(bar->IsInnerVisible());
    EXPECT_EQ(box.VScrollPos(), 0);
    // A negative interval is stored as 0.
    box.SetScrollInterval(-3);
    EXPECT_EQ(box.GetScrollInterval(), 0);
}

TEST(BoxLayout, HorizontalRowPlacement)
{
    ZHBoxUI row;
    auto* bottom = Child(30, 20);
    // With a bottom margin and no top margin the child is aligned to the lower edge: 40 - 4 - 20 =
    // 16.
    bottom->m_rcMargin = ZQX::RECT(0, 0, 0, 4);
    auto* top = Child(30, 20);
    top->m_rcMargin = ZQX::RECT(0, 6, 0, 0);
    auto* plain = Child(30, 20);
    row.Add(bottom);
    row.Add(top);
    row.Add(plain);
    // The line keeps 5 pixels free above and below, so it is 40 - 5 - 5 = 30 high and 1 wide.
    ZControlUI* line = row.AddVLine(0x112233, 5, 5, 1);
    row.AddStretch();
    auto* last = Child(9, 0);
    row.Add(last);
    auto* floating = Child(10, 10);
    floating->SetFloat(true);
    floating->m_ptFixedXY = ZQX::POINT(-1, 2);
    row.Add(floating);
    row.resize(200, 40);
    row.Relayout();
    EXPECT_EQ(bottom->geometry(), QRect(0, 16, 30, 20));
    EXPECT_EQ(top->geometry(), QRect(30, 6, 30, 20));
    EXPECT_EQ(plain->geometry(), QRect(60, 0, 30, 20));
    EXPECT_EQ(line->geometry(), QRect(90, 5, 1, 30));
    // The fixed widths add up to 90 + 1 + 9 = 100, so the stretch gets the other 100 and the last
    // child starts at 91 + 100 = 191.
    EXPECT_EQ(last->geometry(), QRect(191, 0, 9, 40));  // after the stretch's 100 pixels
    EXPECT_EQ(floating->geometry(), QRect(188, 2, 10, 10));  // -1 leaves 2 pixels to the far edge
    // Neither the stretch nor the floating child adds to the total.
    EXPECT_EQ(row.ItemsTotalWidth(), 100);
}

TEST(BoxLayout, HorizontalScrollWithoutBar)
{
    ZHBoxUI row;
    auto* a = Child(80, 0);
    auto* b = Child(80, 0);
    row.Add(a);
    row.Add(b);
    row.resize(100, 20);
    row.Relayout();
    EXPECT_FALSE(row.GetScrollBar()->IsInnerVisible());
    // The position can be set by code even though EnableScroll was not called, and the children
    // move without another Relayout. 60 is the full range, 160 - 100.
    row.HScrollTo(60);
    EXPECT_EQ(row.HScrollPos(), 60);
    EXPECT_EQ(a->geometry(), QRect(-60, 0, 80, 20));
    EXPECT_EQ(b->geometry(), QRect(20, 0, 80, 20));
    EXPECT_EQ(row.VScrollPos(), 0);
    row.VScrollTo(5);  // a row has no vertical bar
    Wheel(&row, -120);
    EXPECT_EQ(row.HScrollPos(), 60);
}

TEST(BoxLayout, KeepSpaceAndFloatingBar)
{
    ZVBoxUI box;
    box.Add(Child(0, 10));
    box.GetScrollBar()->m_bKeepSpace = true;
    box.resize(100, 100);
    box.Relayout();
    // The 10 high content needs no bar, but m_bKeepSpace reserves the 20 columns, so the width
    // does not jump when a bar appears.
    EXPECT_EQ(box.GetContent()->width(), 80);
    box.EnableScroll(true, true);
    box.Relayout();
    // A floating bar lies over the content, and this wins over m_bKeepSpace.
    EXPECT_EQ(box.GetContent()->width(), 100);
}

// A child taken out keeps living and its parent; the layout forgets it.
TEST(BoxLayout, DetachForgetsTheChildWithoutDeletingIt)
{
    ZVBoxUI box;
    box.resize(100, 100);
    ZControlUI* kept = Child(0, 20);
    ZControlUI* other = Child(0, 30);
    box.Add(kept);
    box.Add(other);
    box.Detach(kept);
    EXPECT_EQ(box.GetItemCount(), 1);
    // The indices close up, so the second child becomes index 0.
    EXPECT_EQ(box.GetItemIndex(other), 0);
    EXPECT_EQ(kept->parentWidget(), box.GetContent());
    delete kept;          // deleting it now leaves nothing dangling
    box.Relayout();
    EXPECT_EQ(other->geometry().top(), 0);
    box.Remove(nullptr);  // unknown children are ignored
    EXPECT_EQ(box.GetItemCount(), 1);
}

TEST(PlainBoxes, ItemSizeLinesAndVisibility)
{
    QWidget host;
    auto* column = new ZVBox;
    host.setLayout(column);
    column->m_nItemSize = 50;
    auto* free = new QWidget;
    auto* wide = new QWidget;
    wide->setMinimumWidth(70);
    column->Add(free);
    column->Add(wide);
    // The item size becomes the maximum width of a child without a minimum. The child with a
    // minimum of 70 keeps its own limits.
    EXPECT_EQ(free->maximumWidth(), 50);
    EXPECT_EQ(wide->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(column->contentsMargins(), QMargins());
    EXPECT_EQ(column->spacing(), 0);

    ZHLine thin(0xFF0000, 3, 4, 0);
    // A line is a layout of three items with the line widget in the middle. A thickness of 0 still
    // gives 1 pixel.
    ASSERT_EQ(thin.count(), 3);
    EXPECT_EQ(thin.itemAt(1)->widget()->maximumHeight(), 1);
    ZVLine wideLine(0xFF0000, 3, 4, 2);
    EXPECT_EQ(wideLine.itemAt(1)->widget()->minimumWidth(), 2);
    // These two layouts sit in no widget, so the line widgets have no parent that would delete
    // them.
    delete thin.itemAt(1)->widget();
    delete wideLine.itemAt(1)->widget();

    auto* inner = new ZHBox;
    column->Add(inner);
    auto* nested = new QWidget;
    inner->Add(nested);
    // Qt counts a widget that was not shown yet as hidden. Without this call the checks below
    // would pass even if SetVisible did nothing.
    host.show();
    // A layout has no visibility of its own, so the call has to reach the widgets, including those
    // in nested boxes.
    column->SetVisible(false);
    EXPECT_TRUE(nested->isHidden());
    EXPECT_TRUE(free->isHidden());
}
