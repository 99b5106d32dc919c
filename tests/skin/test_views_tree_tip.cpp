/*
 * Checks that the scrolling views build only what is in view, that the trees measure, paint and
 * select correctly, and that the tip dialog returns the right result. The flow and list views pull
 * their widgets from a data source, and the sources here log each requested index, so a test can
 * compare the log with the visible range. LoadData() rebuilds a view after its source or model has
 * changed. The dialog tests queue a click before entering the modal loop that waits for it.
 */
#include "skin/ZButton.h"
#include "skin/ZDataViews.h"
#include "skin/ZTipDlg.h"
#include "skin/ZTreeCtrl.h"
#include "skin/ZTreeView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Logs the index of each item the view asks for. The widget is returned without a parent.
struct Flow : ZFlowViewDataSource {
    int count = 0;
    QSize size;
    std::vector<int> built;
    int ItemCount() override { return count; }
    QSize ItemSize() override { return size; }
    QWidget* CreateItem(int index) override
    {
        built.push_back(index);
        return new QWidget;
    }
};

struct Rows : ZListViewDataSource {
    int rows = 0;
    std::vector<int> built;
    int RowCount() override { return rows; }
    int RowHeight(int) override { return 30; }
    int HeaderHeight() override { return 25; }
    ZListCell* CreateCell(int row) override
    {
        built.push_back(row);
        auto* cell = new ZListCell;
        // The offset of 100 keeps the user parameter distinct from the row number, so a lookup by
        // the wrong one fails.
        cell->m_nUserParam = 100 + row;
        return cell;
    }
    QWidget* CreateHeader() override { return new QWidget; }
};

} // namespace

TEST(FlowView, BuildsOnlyVisibleItems)
{
    Flow source;
    source.count = 50;
    source.size = QSize(0, 0);  // 30 x 30
    ZFlowView view;
    view.SetDataSource(&source);
    view.resize(20 + 3 * 32, 100);  // 3 columns
    view.show();
    // Drops whatever resize() and show() may already have requested, so the log covers this
    // LoadData() alone.
    source.built.clear();
    view.LoadData();
    ASSERT_FALSE(source.built.empty());
    EXPECT_EQ(source.built.front(), 0);
    EXPECT_EQ(source.built.back(), 11);  // rows at 0, 32, 64, 96: four rows of three
    EXPECT_FALSE(view.GetVScrollBar()->isHidden());
    // 50 / 3 = 16 is the index of the last row, which starts at 16 * 32 = 512. The range allows
    // two item heights from there, one for the row and one left free below it: 572 - 100 = 472.
    EXPECT_EQ(view.GetVScrollBar()->maximum(), (50 / 3) * 32 + 2 * 30 - 100);

    source.built.clear();
    view.GetVScrollBar()->setValue(64);  // the first two rows are gone
    EXPECT_EQ(source.built.front(), 6);

    // A content narrower than one item still has one column; 5 items in 2 columns of 40 + 2.
    source.count = 5;
    source.size = QSize(500, 40);
    view.GetVScrollBar()->setValue(0);
    view.LoadData();
    // In a single column the rows start at 0, 42, 84 and 126; only three begin inside the height
    // of 100. The count also shows that the earlier items have left the content.
    EXPECT_EQ(view.GetContent()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
}

TEST(ListView, RowsHeaderAndLookups)
{
    // Declared before the view, which keeps a pointer to it, so the source is destroyed after the
    // view.
    Rows source;
    source.rows = 3;
    ZListView view(nullptr, &source);
    view.resize(200, 200);  // header 25, content 175: all rows fit
    view.LoadData(true);
    // isHidden() tells whether the bar itself was hidden, so it works although the view was never
    // shown.
    EXPECT_TRUE(view.GetVScrollBar()->isHidden());
    EXPECT_EQ(view.GetHeader()->height(), 25);
    ASSERT_NE(view.CellOfRow(2), nullptr);
    EXPECT_EQ(view.CellOfRow(2)->geometry(), QRect(0, 60, 200, 30));
    EXPECT_EQ(view.FindCellByUserParam(101), view.CellOfRow(1));
    EXPECT_EQ(view.FindCellByUserParam(7), nullptr);

    source.rows = 20;
    source.built.clear();
    view.LoadData(true);
    EXPECT_FALSE(view.GetVScrollBar()->isHidden());
    EXPECT_EQ(view.GetVScrollBar()->maximum(), 600 - 175);
    // The content is 200 - 25 = 175 high: row 5 starts at 150 and is partly visible, row 6 would
    // start at 180.
    EXPECT_EQ(source.built, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(view.CellOfRow(10), nullptr);  // not in view
    // 300 / 30 = 10, so row 10 is now the first one and the cell of row 0 is gone.
    view.GetVScrollBar()->setValue(300);
    ASSERT_NE(view.CellOfRow(10), nullptr);
    EXPECT_EQ(view.CellOfRow(10)->y(), 0);
    EXPECT_EQ(view.CellOfRow(0), nullptr);
    ZViewController controller;
    EXPECT_EQ(controller.m_pView, nullptr);
}

TEST(TreeCtrl, HeightsPaintHitAndSelection)
{
    ZTreeItem item("x");
    // A height of 10 is not accepted and leaves 30, while 11 is taken.
    item.SetHeight(10);
    EXPECT_EQ(item.Height(), 30);
    item.SetHeight(11);
    EXPECT_EQ(item.Height(), 11);

    ZTreeCtrl tree;
    tree.resize(200, 200);
    ZTreeItem* root = tree.AddRootItem("root");
    ZTreeItem* child = root->AddChild("child");
    child->AddChild("grandchild");
    ZTreeItem* second = tree.AddRootItem("second");
    // The root, its child and the grandchild at 30 each; the second root is not included.
    EXPECT_EQ(root->GetExpanedHeight(), 90);
    int part = 0;
    EXPECT_EQ(tree.HitTest(QPoint(50, 10), part), nullptr);  // nothing painted yet

    // Painting stores the item rects that HitTest() searches, so the tree has to be drawn once
    // before any hit can be found.
    const QImage image = tree.grab().toImage();
    EXPECT_EQ(tree.HitTest(QPoint(150, 10), part), root);  // whole row
    EXPECT_EQ(tree.HitTest(QPoint(150, 40), part), child);
    EXPECT_EQ(child->m_rcItem.left(), 35);
    EXPECT_EQ(image.pixelColor(36, 35), QColor(Qt::white));

    QSignalSpy changed(&tree, &ZTreeCtrl::CurrentItemChanged);
    QTest::mousePress(&tree, Qt::LeftButton, Qt::NoModifier, QPoint(150, 40));
    EXPECT_EQ(tree.GetCurrentItem(), child);
    // Status 2 marks the current item and 1, further down, the one under the mouse.
    EXPECT_EQ(child->m_nStatus, 2);
    QTest::mousePress(&tree, Qt::LeftButton, Qt::NoModifier, QPoint(150, 40));  // again: nothing
    EXPECT_EQ(changed.count(), 1);
    // Built by hand as a move without any button held, so that it counts as hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 10), QPointF(150, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&tree, &move);
    EXPECT_EQ(root->m_nStatus, 1);
    EXPECT_EQ(second->m_nStatus, 0);
}

TEST(TreeView, ExpandCollapseAndScrollRange)
{
    ZTreeModel model;
    auto* top = new ZTreeNode(30);
    top->m_UserData = "top";
    auto* a = new ZTreeNode(30);
    a->m_UserData = "a";
    auto* b = new ZTreeNode(30);
    top->AddSubNode(a);
    top->AddSubNode(b);
    model.AddTopNode(top);
    // A null node is ignored, as the total height of 30 shows.
    model.AddTopNode(nullptr);
    EXPECT_EQ(model.TotalHeightOfNode(), 30);  // collapsed: children take no height
    // The search by ID also reaches nodes below a collapsed parent.
    EXPECT_EQ(model.FindNodeWithID(a->m_nID), a);
    EXPECT_EQ(model.FindNodeWithID(-1), nullptr);

    // Model and proxy are declared before the view, so they outlive the pointers it is given.
    ZTreeViewProxy proxy;
    ZTreeView view;
    view.SetTreeModel(&model);
    view.SetProxy(&proxy);
    view.resize(220, 200);
    view.LoadData();
    // A function and not a stored list, because LoadData() changes the set of cells; each call
    // looks at the direct children anew.
    auto cells = [&] { return view.GetContent()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly); };
    ASSERT_EQ(cells().size(), 1);
    EXPECT_EQ(cells()[0]->text(), "top");

    // Setting the flag alone builds nothing; the new cells come with LoadData().
    top->m_bExpanded = true;
    view.LoadData();
    ASSERT_EQ(cells().size(), 3);
    EXPECT_EQ(view.findChild<QLabel*>()->parentWidget(), view.GetContent());
    EXPECT_TRUE(view.GetVScrollBar()->isHidden());
    for (int i = 0; i < 10; ++i)
        top->AddSubNode(new ZTreeNode(30));
    view.LoadData();  // 390 in a 200 view: range ends 50 below the last node
    // The top node, a, b and ten more make 13 x 30 = 390, which gives a range of 240.
    EXPECT_EQ(view.GetVScrollBar()->maximum(), 390 - 200 + 50);

    ZTreeNode copy(10);
    copy = *top;  // children are copied, not shared (both are freed without a double free)
    EXPECT_EQ(copy.m_vSubNodes.size(), top->m_vSubNodes.size());
    EXPECT_NE(copy.m_vSubNodes.front(), top->m_vSubNodes.front());
}

TEST(TipDlg, ButtonsAndEndings)
{
    // The last argument chooses the buttons: 0 shows none, 1 is used below for OK, and 3 shows OK
    // and Cancel.
    ZTipDlg none("Title", "Nothing to choose", 0);
    EXPECT_TRUE(none.GetOKButton()->isHidden());
    EXPECT_TRUE(none.GetCancelButton()->isHidden());
    auto* close = none.findChild<ZButton*>("ZTipDlg_Close");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(close->m_NormalImg.m_pImg, nullptr);
    EXPECT_FALSE(close->m_NormalImg.m_pImg->isNull());  // our own picture from the resources
    none.setFixedSize(400, 200);
    none.show();
    // exec() blocks until the dialog ends, so the click is queued beforehand and runs inside its
    // event loop.
    QTimer::singleShot(0, &none, [&] { QTest::mouseClick(close, Qt::LeftButton); });
    none.exec();
    EXPECT_EQ(none.GetResult(), ZTipDlg::ResultClosed);

    ZTipDlg both("Title", "Choose", 3);
    EXPECT_FALSE(both.GetOKButton()->isHidden());
    EXPECT_LT(both.GetOKButton()->x(), both.GetCancelButton()->x() + 1 + both.GetCancelButton()->width());
    QTimer::singleShot(0, &both, [&] { both.GetCancelButton()->click(); });
    both.exec();
    EXPECT_EQ(both.GetResult(), ZTipDlg::ResultCancel);

    // ShowMsg() creates its dialog internally, so it has to be found among the top-level windows.
    // The two earlier dialogs still exist there, but they have ended and are no longer visible, so
    // the visibility check passes over them.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* tip = qobject_cast<ZTipDlg*>(w); tip && tip->isVisible())
                tip->GetOKButton()->click();
        }
    });
    EXPECT_EQ(ZTipDlg::ShowMsg("Title", "OK?", 1), ZTipDlg::ResultOK);
}
