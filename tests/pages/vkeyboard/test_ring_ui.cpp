#include "pages/vkeyboard/ZRingUI.h"

#include "tests/support/WaitUntil.h"

#include <QCursor>
#include <QDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A 200 x 200 control with a 40-pixel band (outer radius 100, inner 60) and
// four quarter keys turned by 45 degrees: key 0 at the top, then
// counter-clockwise (1 left, 2 bottom, 3 right).
struct RingFixture : ::testing::Test {
    void SetUp() override
    {
        ring = std::make_unique<ZRingUI>(40);
        ring->setFixedSize(200, 200);
        for (int i = 0; i < 4; ++i) {
            ZRingArc arc(i * 90, 90, QColor(Qt::darkGray), QStringLiteral("key_%1").arg(i));
            arc.m_strText = QStringLiteral("Key %1").arg(i);
            arc.m_clrHotBK = QColor(Qt::gray);
            ring->m_Ring.m_vArcs.push_back(arc);
        }
        ring->m_Ring.Rotate(45);
        ring->move(300, 200);
        ring->show();
    }
    void TearDown() override { QToolTip::hideText(); }

    ZRingArc* Arc(int i) { return ring->m_Ring.GetArc(i); }
    std::vector<int> HotStates()
    {
        std::vector<int> states;
        for (const ZRingArc& arc : ring->m_Ring.m_vArcs)
            states.push_back(arc.m_nStatus);
        return states;
    }
    std::vector<bool> Selection()
    {
        std::vector<bool> selected;
        for (const ZRingArc& arc : ring->m_Ring.m_vArcs)
            selected.push_back(arc.m_bSelected);
        return selected;
    }

    std::unique_ptr<ZRingUI> ring;
};

struct Spot {
    QPoint p;
    int key;  // -1: no key there
    const char* what;
};

const Spot kSpots[] = {
    {{100, 5}, 0, "top, near the outer edge"},
    {{5, 100}, 1, "left"},
    {{100, 195}, 2, "bottom"},
    {{195, 100}, 3, "right"},
    {{100, 40}, 0, "top, on the inner edge"},
    {{100, 100}, -1, "centre of the hole"},
    {{100, 45}, -1, "in the hole, next to the band"},
    {{3, 3}, -1, "corner, outside the band"},
};

} // namespace

TEST_F(RingFixture, PressReportsTheKeyUnderThePointer)
{
    EXPECT_EQ(ring->GetClass(), "ZRingUI");
    QSignalSpy clicked(ring.get(), &ZRingUI::RingArcClicked);
    for (const Spot& s : kSpots) {
        SCOPED_TRACE(s.what);
        clicked.clear();
        EXPECT_EQ(ring->HitTest(s.p), s.key < 0 ? nullptr : Arc(s.key));
        QTest::mousePress(ring.get(), Qt::LeftButton, Qt::NoModifier, s.p);
        QTest::mouseRelease(ring.get(), Qt::LeftButton, Qt::NoModifier, s.p);
        if (s.key < 0) {
            EXPECT_EQ(clicked.count(), 0);
            continue;
        }
        ASSERT_EQ(clicked.count(), 1);
        EXPECT_EQ(clicked[0][0].value<ZRingUI*>(), ring.get());
        EXPECT_EQ(clicked[0][1].value<ZRingArc*>(), Arc(s.key));
    }
}

TEST_F(RingFixture, ReleaseModeReportsOnReleaseOnly)
{
    ring->m_bReleaseMode = true;
    QSignalSpy clicked(ring.get(), &ZRingUI::RingArcClicked);
    QTest::mousePress(ring.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 100));
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseRelease(ring.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 100));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][1].value<ZRingArc*>(), Arc(1));
    // A release in the hole reports nothing.
    QTest::mousePress(ring.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 100));
    QTest::mouseRelease(ring.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 1);
}

// The ring follows the control's size: a wide control centres a ring as
// high as the control.
TEST_F(RingFixture, RingIsFittedIntoTheControl)
{
    ring->setFixedSize(300, 100);
    EXPECT_EQ(ring->HitTest(QPoint(150, 3)), Arc(0));
    EXPECT_EQ(ring->HitTest(QPoint(5, 50)), nullptr) << "left of a ring of radius 50";
    EXPECT_EQ(ring->HitTest(QPoint(102, 50)), Arc(1));
    EXPECT_EQ(ring->m_Ring.m_nRadius, 50);
    EXPECT_EQ(ring->m_Ring.m_ptCenter.x, 150);
}

// A point taken in another widget's coordinates (the window that holds the
// ring) is mapped into the ring before the hit test.
TEST_F(RingFixture, HitTestFromTheHoldingWindow)
{
    QWidget window;
    window.resize(400, 400);
    ring->setParent(&window);
    ring->move(50, 30);
    window.show();
    ring->show();
    struct Case {
        QPoint inWindow;
        int key;
    };
    const Case cases[] = {{{150, 35}, 0}, {{55, 130}, 1}, {{150, 130}, -1}, {{100, 5}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inWindow.x());
        EXPECT_EQ(ring->HitTestFrom(&window, c.inWindow), c.key < 0 ? nullptr : Arc(c.key));
    }
    // Unconverted, the window's point of the left key is in the ring's hole.
    EXPECT_EQ(ring->HitTest(QPoint(55, 130)), nullptr);
    EXPECT_EQ(ring->HitTestFrom(nullptr, QPoint(150, 35)), nullptr);
    ring->setParent(nullptr);
}

TEST_F(RingFixture, HotKeyFollowsTheMouse)
{
    EXPECT_EQ(ring->mouseMoveEvent_pt(QPoint(100, 5)), Arc(0));
    EXPECT_EQ(HotStates(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(ring->toolTip(), "Key 0");

    QEvent enter(QEvent::Enter);  // switches tracking on: moves without a button arrive
    QCoreApplication::sendEvent(ring.get(), &enter);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 100), ring->mapToGlobal(QPoint(5, 100)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ring.get(), &move);
    EXPECT_EQ(HotStates(), (std::vector<int>{0, 1, 0, 0})) << "one hot key at a time";
    EXPECT_EQ(ring->toolTip(), "Key 1");
    // Staying on the key keeps it.
    EXPECT_EQ(ring->mouseMoveEvent_pt(QPoint(8, 100)), Arc(1));
    EXPECT_EQ(HotStates(), (std::vector<int>{0, 1, 0, 0}));

    // Into the hole: no key is hot, and the tooltip showing the key's text goes.
    QToolTip::showText(ring->mapToGlobal(QPoint(8, 100)), ring->toolTip(), ring.get());
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(ring->mouseMoveEvent_pt(QPoint(100, 100)), nullptr);
    EXPECT_EQ(HotStates(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(ring->toolTip().isEmpty());
    EXPECT_TRUE(TestHelper::WaitUntil([] { return !QToolTip::isVisible(); }));
}

// A tooltip of another control is left alone when the mouse is in the hole.
TEST_F(RingFixture, ForeignTooltipStays)
{
    ring->mouseMoveEvent_pt(QPoint(100, 5));
    QWidget other;
    other.show();
    QToolTip::showText(QPoint(10, 10), QStringLiteral("elsewhere"), &other);
    ring->mouseMoveEvent_pt(QPoint(100, 100));
    EXPECT_EQ(ring->toolTip(), "Key 0");
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "elsewhere");
}

TEST_F(RingFixture, LeavingClearsEveryHotKey)
{
    ring->mouseMoveEvent_pt(QPoint(100, 5));
    Arc(2)->m_nStatus = 1;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(ring.get(), &leave);
    EXPECT_EQ(HotStates(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(ring->toolTip().isEmpty());
    EXPECT_FALSE(ring->hasMouseTracking());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(ring.get(), &enter);
    EXPECT_TRUE(ring->hasMouseTracking()) << "moves without a button reach the control";
}

TEST_F(RingFixture, SelectArcMarksOneKey)
{
    ring->SelectArc(Arc(2));
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, false}));
    ring->SelectArc(Arc(0));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false, false}));
    ZRingArc foreign(0, 90, Qt::red, QStringLiteral("foreign"));
    ring->SelectArc(&foreign);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(foreign.m_bSelected);
    ring->SelectArc(Arc(3));
    ring->SelectArc(nullptr);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false}));
}

// The owner that gets no hover events of its own drives the hover from the
// cursor position.
TEST_F(RingFixture, HoverDrivenFromOutside)
{
    const QPoint onLeftKey = ring->mapToGlobal(QPoint(5, 100));
    QCursor::setPos(onLeftKey);
    ring->UpdateMouseEnterAndLeaveStatus(false);
    EXPECT_EQ(HotStates(), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Key 1");

    // The same key again while its tip was closed: it shows again.
    QToolTip::hideText();
    ASSERT_TRUE(TestHelper::WaitUntil([] { return !QToolTip::isVisible(); }));
    ring->UpdateMouseEnterAndLeaveStatus(false);
    EXPECT_TRUE(QToolTip::isVisible());

    // Over the hole nothing is hot; outside the control everything is left.
    QCursor::setPos(ring->mapToGlobal(QPoint(100, 100)));
    ring->UpdateMouseEnterAndLeaveStatus(false);
    EXPECT_EQ(HotStates(), (std::vector<int>{0, 0, 0, 0}));
    QCursor::setPos(ring->mapToGlobal(QPoint(195, 100)));
    ring->UpdateMouseEnterAndLeaveStatus(false);
    EXPECT_EQ(HotStates(), (std::vector<int>{0, 0, 0, 1}));
    QCursor::setPos(ring->mapToGlobal(QPoint(250, 100)));
    ring->UpdateMouseEnterAndLeaveStatus(false);
    EXPECT_EQ(HotStates(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(ring->toolTip().isEmpty());
}

TEST_F(RingFixture, PaintsTheKeysBandAroundAClearHole)
{
    Arc(1)->m_nStatus = 1;
    ring->SelectArc(Arc(3));
    const QImage shot = ring->grab().toImage();
    // Hole and corners stay clear; the band carries the keys' colours.
    EXPECT_EQ(shot.pixelColor(100, 100).alpha(), 0);
    EXPECT_EQ(shot.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(shot.pixelColor(60, 30), QColor(Qt::darkGray));
    EXPECT_EQ(shot.pixelColor(30, 60), QColor(Qt::gray));
}
