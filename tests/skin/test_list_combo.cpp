/*
 * Drives the list and the drop-down with synthetic mouse and wheel events and checks scrolling,
 * selection and placement. Item() supplies the entries, while Wheel() and PressAt() deliver their
 * events synchronously, so the resulting state can be read on the next line. The list tests call
 * Relayout() before they read geometry or scroll range. The combo tests open the list by a press
 * or by ExpandList() and follow opening and closing through signal counts.
 */
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "skin/ZScrollBarUI.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// The option is created without a parent and handed to AddItem(); the tests never delete it
// themselves.
ZOptionUI* Item(const QString& text, const QString& group = "test-combo")
{
    auto* option = new ZOptionUI;
    option->SetText(text);
    option->SetGroup(group);
    option->m_clrText = Qt::black;
    option->m_clrSelectedBK = QColor(200, 220, 255);
    return option;
}

void Wheel(QWidget* w, QPoint local, int dy)
{
    const QPoint global = w->mapToGlobal(local);
    // Qt counts the wheel angle in eighths of a degree, so 120 is one notch of a usual wheel, and
    // a negative value scrolls down. The pixel delta stays empty, which leaves the angle as the
    // only input.
    QWheelEvent e(QPointF(local), QPointF(global), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// A press as the window system delivers it: to the widget under the point, through the application filters.
void PressAt(QWidget* window, QPoint inWindow)
{
    // childAt() gives the deepest visible child, or null over bare window area; then the window
    // itself gets the press.
    QWidget* target = window->childAt(inWindow);
    if (!target)
        target = window;
    const QPoint local = target->mapFrom(window, inWindow);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

TEST(List, ScrollingSelectionAndSpaces)
{
    ZListUI list;
    for (int i = 0; i < 3; ++i)
        list.AddItem(Item(QString("item %1").arg(i), "test-list"), 30, true);
    ZControlUI* space = list.AddSpace(10);
    list.AddItem(nullptr, 30, true);
    // Three options and the space make four; the null item is not counted.
    EXPECT_EQ(list.GetItemCount(), 4);
    list.resize(100, 122);  // view 121 of 100: everything fits
    list.show();
    list.Relayout();
    EXPECT_TRUE(list.GetVScrollBar()->isHidden());
    EXPECT_EQ(list.GetItemAt(2)->geometry(), QRect(0, 60, 100, 30));

    for (int i = 3; i < 8; ++i)
        list.AddItem(Item(QString("item %1").arg(i), "test-list"), 30, true);
    list.Relayout();  // 250 of 121
    EXPECT_FALSE(list.GetVScrollBar()->isHidden());
    // The content is 3 x 30 + 10 + 5 x 30 = 250, and the bar's range is only the part that does
    // not fit: 129.
    EXPECT_EQ(list.GetVScrollBar()->m_nRange, 250 - 121);
    EXPECT_EQ(list.ItemsTotalHeight(), 250);

    Wheel(&list, QPoint(5, 5), -120);
    Wheel(&list, QPoint(5, 5), -120);
    // One notch moves the value by 15, so two give 30 and the third gives 45.
    EXPECT_EQ(list.GetVScrollBar()->m_nValue, 30);
    // Running total 30 is not in view: item 1 is the first, drawn from the top.
    EXPECT_FALSE(list.GetItemAt(0)->isVisible());
    EXPECT_EQ(list.GetItemAt(1)->geometry().top(), 0);
    Wheel(&list, QPoint(5, 5), -120);
    EXPECT_EQ(list.GetItemAt(2)->geometry().top(), 60 - 45);  // partly above the next row
    // Twenty more notches ask for 45 + 300 = 345, but the value stops at the range of 129; on the
    // way back it stops at 0.
    for (int i = 0; i < 20; ++i)
        Wheel(&list, QPoint(5, 5), -120);
    EXPECT_EQ(list.GetVScrollBar()->m_nValue, 129);
    for (int i = 0; i < 20; ++i)
        Wheel(&list, QPoint(5, 5), 120);
    EXPECT_EQ(list.GetVScrollBar()->m_nValue, 0);

    // The space occupies an index like an item but refuses selection, and a refused call leaves
    // the current selection at -1.
    EXPECT_FALSE(list.SelectItem(3, true));  // the space
    EXPECT_FALSE(list.IsEnableSelect(space));
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_FALSE(list.SelectItem(-1, true));
    EXPECT_FALSE(list.SelectItem(99, true));
    EXPECT_TRUE(list.SelectItem(2, true));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_TRUE(static_cast<ZOptionUI*>(list.GetItemAt(2))->IsSelected());
    // HitTest() takes global coordinates, hence the mapping; a point outside the list gives -1.
    EXPECT_EQ(list.HitTest(list.GetItemAt(2)->mapToGlobal(QPoint(3, 3))), 2);
    EXPECT_EQ(list.HitTest(list.mapToGlobal(QPoint(-5, -5))), -1);
}

// A list scrolled to its end that loses items (devices unplugged): the last
// item ends at the bottom, no empty space below it; with all in view again
// nothing is scrolled.
TEST(List, FewerItemsKeepNoScrollBeyondTheEnd)
{
    ZListUI list;
    for (int i = 0; i < 8; ++i)
        list.AddItem(Item(QString("item %1").arg(i), "test-list-fewer"), 30, true);
    list.resize(100, 122);  // view 121
    list.show();
    list.Relayout();
    list.GetVScrollBar()->SetValue(250 - 121, false);
    list.Relayout();
    struct Case { int items; int value; };
    // The first case starts with the value at 129, above the new range of 29; the second starts at
    // 29 although everything fits. Each time the old value must be pulled down.
    for (const Case& c : {Case{5, 150 - 121}, Case{3, 0}}) {
        SCOPED_TRACE(c.items);
        list.RemoveAll();
        for (int i = 0; i < c.items; ++i)
            list.AddItem(Item(QString("item %1").arg(i), "test-list-fewer"), 30, true);
        list.Relayout();
        EXPECT_EQ(list.GetVScrollBar()->m_nValue, c.value);
        ZControlUI* last = list.GetItemAt(c.items - 1);
        // An item's geometry is relative to its parent, so its lower edge is mapped up to the list
        // before it is compared with the view height.
        const int bottom = last->mapTo(&list, QPoint(0, last->height())).y();
        EXPECT_EQ(bottom, c.items * 30 > 121 ? 121 : c.items * 30) << "the last item's bottom";
    }
}

// The page owns the combo and also hosts the opened list. The combo's lower edge is at 20 + 30 =
// 50, and five items of 30 exceed the drop height of 100, so the opened list has to scroll.
class ComboFixture : public testing::Test {
protected:
    QWidget page;
    ZCombUI* combo = nullptr;
    void SetUp() override
    {
        page.resize(300, 400);
        combo = new ZCombUI(&page);
        combo->setGeometry(20, 20, 120, 30);
        combo->m_pPopupParent = &page;
        combo->m_clrBK = QColor(230, 230, 230);
        combo->m_clrText = Qt::black;
        combo->m_List.m_nMaxDropHeight = 100;
        combo->m_List.m_clrBK = Qt::white;
        for (int i = 0; i < 5; ++i)
            combo->AddItem(Item(QString("choice %1").arg(i)), 30, true);
        page.show();
        QApplication::processEvents();
    }
};

TEST_F(ComboFixture, OpenSelectAndClose)
{
    QSignalSpy expand(combo, &ZCombUI::ExpandStatuChanged);
    QSignalSpy selected(combo, &ZCombUI::ItemSelected);
    // The point lies inside the combo, which covers x 20 to 139 and y 20 to 49.
    PressAt(&page, QPoint(30, 30));
    ASSERT_TRUE(combo->IsExpand());
    EXPECT_TRUE(combo->m_bExpanded);
    EXPECT_EQ(combo->m_List.parentWidget(), &page);
    EXPECT_EQ(combo->m_List.geometry(), QRect(20, 50, 120, 100));  // 150 of items, at most 100
    EXPECT_FALSE(combo->m_List.GetVScrollBar()->isHidden());

    // Scroll the list, then press a visible item: that item, not one scrolled away.
    combo->m_List.GetVScrollBar()->SetValue(40, true);
    PressAt(&page, QPoint(30, 50 + 25));  // content y 25 + 40 = 65: item 2
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][1].toInt(), 2);
    EXPECT_EQ(combo->m_strText, "choice 2");
    EXPECT_TRUE(combo->IsExpand());  // selecting does not close

    // The wheel outside the open list is swallowed.
    QWidget behind(&page);
    // A child made after its parent was shown stays hidden until its own show().
    behind.setGeometry(200, 300, 50, 50);
    behind.show();
    Wheel(&behind, QPoint(5, 5), -120);

    PressAt(&page, QPoint(250, 380));  // outside
    EXPECT_FALSE(combo->IsExpand());
    EXPECT_FALSE(combo->m_bExpanded);
    // One signal for opening and one for closing; the selection in between adds none.
    EXPECT_EQ(expand.count(), 2);
    // The list is a child of the page only while it is open.
    EXPECT_EQ(combo->m_List.parentWidget(), nullptr);

    // The filter is gone: presses elsewhere change nothing more.
    PressAt(&page, QPoint(250, 380));
    EXPECT_EQ(expand.count(), 2);
}

TEST_F(ComboFixture, PressOnComboTogglesAndHideCloses)
{
    PressAt(&page, QPoint(30, 30));
    ASSERT_TRUE(combo->IsExpand());
    // This press must close the list once, and not close it as an outside press and then open it
    // again as a press on the combo.
    PressAt(&page, QPoint(30, 30));
    EXPECT_FALSE(combo->IsExpand());
    combo->ExpandList(true);
    // The spy starts after the opening, so the single signal counted below is the closing caused
    // by hide().
    QSignalSpy expand(combo, &ZCombUI::ExpandStatuChanged);
    combo->hide();
    EXPECT_FALSE(combo->IsExpand());
    EXPECT_EQ(expand.count(), 1);
    PressAt(&page, QPoint(250, 380));
    EXPECT_EQ(expand.count(), 1);
}

TEST_F(ComboFixture, OpensUpwardsNearTheBottom)
{
    combo->setGeometry(20, 350, 120, 30);
    combo->ExpandList(true);
    // Below the combo the list would end at 380 + 100 = 480, past the page height of 400, so it
    // opens above with a gap of 2.
    EXPECT_EQ(combo->m_List.geometry(), QRect(20, 350 - 100 - 2, 120, 100));
    combo->ExpandList(false);
    combo->m_ptListOffset = QPoint(5, 7);
    combo->setGeometry(20, 20, 120, 30);
    combo->ExpandList(true);
    // The offset is added to the combo's lower left corner: 20 + 5 and 50 + 7.
    EXPECT_EQ(combo->m_List.pos(), QPoint(25, 57));
    combo->ExpandList(false);
}

TEST(Combo, WithoutPopupParentDropsIntoItsOwnWindow)
{
    QWidget window;
    window.resize(200, 200);
    auto* combo = new ZCombUI(&window);
    combo->setGeometry(10, 10, 100, 20);
    combo->m_List.m_nMaxDropHeight = 60;
    combo->AddItem(Item("only", "test-own"), 20, true);
    window.show();
    combo->ExpandList(true);
    EXPECT_EQ(combo->m_List.parentWidget(), &window);
    // A single item of 20 stays under the limit of 60, so the list is only as high as its content.
    EXPECT_EQ(combo->m_List.geometry(), QRect(10, 30, 100, 20));
    combo->SelectItem(0, false);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->GetPropClass(), "ZCombUI");
    EXPECT_EQ(combo->GetClass(), "ZControlUI");
    delete combo;  // open when destroyed: the filter goes with it
    // This press must reach the window without touching the deleted combo or the list it
    // contained.
    PressAt(&window, QPoint(100, 100));
}
