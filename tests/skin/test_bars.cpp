/*
 * Checks the geometry, value handling, signals and painting of progress bars, a slider and a
 * scroll bar. The static rectangle functions are called with plain numbers, so the pixel
 * arithmetic is tested without a window. The widget tests send mouse events and then read back
 * public fields, recorded signals or single pixels of a grabbed image. The slider tests share a
 * fixture whose 100 pixel track makes one pixel worth one value. Steps inside a test build on each
 * other: a press meant for the thumb has to land where the previous step left it.
 */
#include "skin/ZProgressBar.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using ZQX::RECT;

namespace {

// A move with the left button held, delivered straight to the widget.
void DragMove(QWidget* w, QPoint pos)
{
    // A move has no button as its cause, so the held button goes into the buttons mask, as in a
    // real Qt drag. The global position is derived from pos so that code reading either one sees
    // the same movement.
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so a check on the next line already sees the result.
    QApplication::sendEvent(w, &move);
}

} // namespace

TEST(ProgressBar, FillRects)
{
    // The order is left, top, right, bottom. For a 100 x 20 bar this leaves 100 - 2 - 4 = 94
    // columns and 20 - 3 - 5 = 12 rows.
    const RECT in(2, 3, 4, 5);
    EXPECT_TRUE(ZHProgressBar::HFillRect(100, 20, in, 100, 0).isEmpty());
    EXPECT_EQ(ZHProgressBar::HFillRect(100, 20, in, 100, 100), QRect(QPoint(2, 3), QPoint(95, 14)));  // 94 columns
    // 94 * 50 / 100 = 47 columns.
    EXPECT_EQ(ZHProgressBar::HFillRect(100, 20, in, 100, 50).width(), 47);
    EXPECT_EQ(ZHProgressBar::HFillRect(100, 20, in, 8191, 8191).width(), 94);
    // Vertical: fill + 1 rows ending at the bottom inset; nothing while the fill is 0.
    EXPECT_TRUE(ZHProgressBar::VFillRect(11, 100, in, 100, 0).isEmpty());
    EXPECT_TRUE(ZHProgressBar::VFillRect(11, 100, in, 100, 1).isEmpty());  // 92 * 1 / 100 = 0
    // The inner height is 100 - 3 - 5 = 92, so half is 46. The last inner row is 99 - 5 = 94 and
    // the first filled row is 94 - 46 = 48, which makes 47 rows.
    EXPECT_EQ(ZHProgressBar::VFillRect(11, 100, in, 100, 50), QRect(QPoint(2, 94 - 46), QPoint(6, 94)));
    // A zero range draws nothing instead of dividing by zero.
    EXPECT_TRUE(ZHProgressBar::HFillRect(100, 20, in, 0, 5).isEmpty());
    EXPECT_TRUE(ZHProgressBar::VFillRect(100, 20, in, 0, 5).isEmpty());
}

TEST(ProgressBar, ValueClampedAndSkinDrawnOverFill)
{
    ZHProgressBar bar;
    bar.SetRange(100);
    // A value above the range is cut to the range, so reading it back gives 100 and not 250.
    bar.SetValue(250);
    EXPECT_EQ(bar.GetValue(), 100u);
    // With a range of 0 the same clamp leaves 0 as the one possible value.
    bar.SetRange(0);
    bar.SetValue(7);
    EXPECT_EQ(bar.GetValue(), 0u);
    bar.SetRange(100);
    bar.SetValue(50);
    bar.resize(100, 10);
    bar.SetProgressColor(0xFF0000);
    QImage frame(100, 10, QImage::Format_ARGB32);
    // The skin is transparent except for its top row. The fill therefore stays visible below that
    // row, while the row itself shows which of the two is painted last.
    frame.fill(Qt::transparent);
    for (int x = 0; x < 100; ++x)
        frame.setPixelColor(x, 0, Qt::blue);  // the skin frames the bar
    bar.SetNormalImage(new QImage(frame));
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::red));
    // 50 of 100 over 100 columns fills columns 0 to 49, so 49 and 50 are the two sides of the
    // edge.
    EXPECT_EQ(image.pixelColor(49, 5), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(50, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(10, 0), QColor(Qt::blue));

    ZVProgressBar vbar;
    vbar.resize(10, 100);
    vbar.SetRange(100);
    vbar.SetValue(30);
    vbar.SetProgressColor(0x00FF00);
    const QImage v = vbar.grab().toImage();
    EXPECT_EQ(v.pixelColor(5, 99), QColor(Qt::green));
    // A value of 30 fills 30 + 1 rows from the bottom, 99 up to 69, so row 68 is the first one
    // left empty.
    EXPECT_EQ(v.pixelColor(5, 69), QColor(Qt::green));
    EXPECT_NE(v.pixelColor(5, 68), QColor(Qt::green));
    EXPECT_EQ(vbar.GetClass(), "ZVProgressBar");
}

namespace {

// A horizontal slider 0..100 over a 100 px track starting at x 10.
struct SliderFixture : testing::Test {
    ZSliderUI slider{ZSliderUI::Horizontal, false};
    SliderFixture()
    {
        slider.resize(120, 20);
        // 120 - 10 - 10 leaves a track of 100 columns, 10 to 109, and 20 - 5 - 5 leaves rows 5 to
        // 14. The expected numbers in the slider tests depend on this.
        slider.m_rcInset = RECT(10, 5, 10, 5);
    }
};

} // namespace

// The value is the distance from the track start, scaled by the range over the track length.
// Positions before or behind the track give the end values, so x = -50 is 0 and x = 500 is 100.
TEST_F(SliderFixture, ValueFromPosition)
{
    struct Case { int x; bool round; int value; };
    const Case cases[] = {
        {10, false, 0}, {0, false, 0}, {-50, false, 0}, {110, false, 100}, {119, false, 100}, {500, false, 100},
        {60, false, 50}, {60, true, 50},
    };
    for (const Case& c : cases) {
        slider.m_bRoundValue = c.round;
        EXPECT_EQ(slider.ValueAtPos(QPoint(c.x, 10)), c.value) << c.x << " " << c.round;
    }
    // 41.9 truncates to 41 and rounds to 42: range 0..419 over 100 px, x = 10 pixels in.
    slider.m_nMax = 419;
    // (20 - 10) * 419 / 100 = 41.9, a fraction large enough to tell the two modes apart.
    slider.m_bRoundValue = false;
    EXPECT_EQ(slider.ValueAtPos(QPoint(20, 10)), 41);
    slider.m_bRoundValue = true;
    EXPECT_EQ(slider.ValueAtPos(QPoint(20, 10)), 42);

    // A vertical slider counts upwards from the bottom, so the lowest row is 0 and smaller y means
    // a larger value.
    ZSliderUI vertical(ZSliderUI::Vertical, true);
    vertical.resize(20, 101);
    EXPECT_EQ(vertical.ValueAtPos(QPoint(5, 100)), 0);
    EXPECT_EQ(vertical.ValueAtPos(QPoint(5, 0)), 99);  // (100 - 0) / 101 of the range
    // (100 - 50) / 101 of 100 is 49.5 and comes out as 50, so this slider rounds without
    // m_bRoundValue being set here.
    EXPECT_EQ(vertical.ValueAtPos(QPoint(5, 50)), 50);
}

TEST_F(SliderFixture, ThumbRectAndRangeRepair)
{
    QRect fill, thumb, track;
    // A new slider holds -1, which lies outside its range. GetThumbRect is not a pure query: it
    // corrects m_nValue before it computes the rectangles.
    EXPECT_EQ(slider.m_nValue, -1);
    slider.GetThumbRect(fill, thumb, track);
    EXPECT_EQ(slider.m_nValue, 0);  // brought into range
    EXPECT_EQ(track, QRect(QPoint(10, 5), QPoint(109, 14)));
    // The track starts at 10, so a right edge of 9 means an empty fill.
    EXPECT_EQ(fill.right(), 9);
    // The thumb is 10 x 10 and is placed around the last filled column, 9, and the middle row of
    // the track, also 9. Both directions therefore run from 4 to 13.
    EXPECT_EQ(thumb, QRect(QPoint(9 - 5, 9 - 5), QPoint(9 + 4, 9 + 4)));
    slider.SetValue(50, false);
    slider.GetThumbRect(fill, thumb, track);
    // 50 filled columns starting at 10 end at 59, and the thumb moves along to 54 to 63.
    EXPECT_EQ(fill.right(), 59);
    EXPECT_EQ(thumb, QRect(QPoint(54, 4), QPoint(63, 13)));
    // Maximum equal to minimum: no division, the thumb stays at the start.
    slider.m_nMax = 0;
    slider.GetThumbRect(fill, thumb, track);
    // The stored 50 is now above the maximum and is pulled down to 0 by the same repair.
    EXPECT_EQ(slider.m_nValue, 0);
    EXPECT_EQ(fill.right(), 9);
    EXPECT_EQ(slider.ValueAtPos(QPoint(60, 10)), 0);
}

TEST_F(SliderFixture, SetValueClampsAndNotifies)
{
    // The second argument of SetValue decides whether ValueChanged is emitted. Of the three calls
    // below only the first both changes the value and asks for the signal.
    QSignalSpy spy(&slider, &ZSliderUI::ValueChanged);
    slider.SetValue(150, true);
    EXPECT_EQ(slider.m_nValue, 100);
    slider.SetValue(-5, false);
    EXPECT_EQ(slider.m_nValue, 0);
    slider.SetValue(0, true);  // unchanged: nothing
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the clamped value, not the 150 that was asked for.
    EXPECT_EQ(spy[0][1].toInt(), 100);

    QWidget parent;
    auto* inner = new QWidget(&parent);
    auto* named = new ZSliderUI(ZSliderUI::Horizontal, true, inner);
    named->setObjectName("s");
    // The slider is found by object name although it sits one level deeper, inside inner.
    ZSliderUI::SafeSetValue(&parent, "s", 30, false);
    EXPECT_EQ(named->m_nValue, 30);
    // A null parent and an unknown name are both ignored, so callers need no check of their own.
    ZSliderUI::SafeSetValue(nullptr, "s", 40, false);
    ZSliderUI::SafeSetValue(&parent, "none", 40, false);
    EXPECT_EQ(named->m_nValue, 30);
}

TEST_F(SliderFixture, ClickOnTrackAndDragThumb)
{
    slider.SetValue(0, false);
    slider.show();
    QSignalSpy spy(&slider, &ZSliderUI::ValueChanged);
    // At value 0 the thumb covers columns 4 to 13, so x = 80 hits the bare track. That starts no
    // drag, and the move that follows changes nothing.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(80, 10));
    EXPECT_FALSE(slider.m_bDragging);
    DragMove(&slider, QPoint(90, 10));
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(70, 10));
    ASSERT_EQ(spy.count(), 1);
    // The release position decides: 70 - 10 = 60, whatever the press at 80 would have given.
    EXPECT_EQ(spy[0][1].toInt(), 60);

    spy.clear();
    // Value 60 puts the thumb at columns 64 to 73.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(69, 10));  // on the thumb
    EXPECT_TRUE(slider.m_bDragging);
    DragMove(&slider, QPoint(75, 10));
    // Repeating a position leaves the value at 65 and emits nothing. The release emits 75 once
    // more although the value is unchanged, so listeners get a final signal.
    DragMove(&slider, QPoint(75, 10));
    DragMove(&slider, QPoint(85, 10));
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(85, 10));
    ASSERT_EQ(spy.count(), 3);  // two changes, then the release
    EXPECT_EQ(spy[0][1].toInt(), 65);
    EXPECT_EQ(spy[2][1].toInt(), 75);

    spy.clear();
    // With m_bSilentDrag the value still follows the mouse, but listeners hear of it only on
    // release.
    slider.m_bSilentDrag = true;
    // Value 75 put the thumb at columns 79 to 88, so 84 still grabs it.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(84, 10));
    DragMove(&slider, QPoint(20, 10));
    EXPECT_EQ(slider.m_nValue, 10);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    ASSERT_EQ(spy.count(), 1);  // only the release
}

TEST_F(SliderFixture, PaintsFillTicksAndThumb)
{
    slider.SetValue(50, false);
    slider.m_clrFore = Qt::blue;
    slider.m_clrBK = Qt::lightGray;
    slider.m_nTicks = 4;
    slider.m_dwThumbColor = 0xFF0000;
    const QImage image = slider.grab().toImage();
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(59, 10), QColor(Qt::red));   // thumb centre
    EXPECT_EQ(image.pixelColor(90, 10), QColor(Qt::lightGray));
    // Four ticks divide the 100 pixel track into steps of 25, so one stands at 10 + 25 = 35,
    // inside the filled half. Comparing rgb() leaves the alpha of the pixel out.
    EXPECT_EQ(image.pixelColor(35, 3).rgb(), QColor(Qt::blue).rgb());  // tick above the track in the fill colour

    slider.m_clrDisabledBK = Qt::darkGray;
    slider.setEnabled(false);
    // When disabled, the former thumb centre shows the disabled background instead of the thumb.
    EXPECT_EQ(slider.grab().toImage().pixelColor(59, 10), QColor(Qt::darkGray));
}

TEST(ScrollBar, ThumbSizes)
{
    const RECT in(2, 2, 2, 2);
    // The thumb is as long as the bar minus the range: 300 - 100 = 200. The insets narrow it
    // across the bar, to columns 2 to 7, but do not shorten it along the bar.
    EXPECT_EQ(ZScrollBarUI::ThumbRect(true, 10, 300, 100, 0, in), QRect(QPoint(2, 0), QPoint(7, 199)));
    EXPECT_EQ(ZScrollBarUI::ThumbRect(true, 10, 300, 280, 0, in).height(), 50);   // minimum 50
    // 300 - 249 = 51 is just above the minimum, while 300 - 280 = 20 in the line before is raised
    // to 50.
    EXPECT_EQ(ZScrollBarUI::ThumbRect(true, 10, 300, 249, 0, in).height(), 51);
    // At the highest value the thumb touches the end of the bar, also when the minimum length
    // applies as in the horizontal case below.
    EXPECT_EQ(ZScrollBarUI::ThumbRect(true, 10, 300, 100, 100, in).bottom(), 299);
    EXPECT_EQ(ZScrollBarUI::ThumbRect(false, 300, 10, 400, 0, in).width(), 20);   // horizontal minimum 20
    EXPECT_EQ(ZScrollBarUI::ThumbRect(false, 300, 10, 400, 400, in).right(), 299);
    EXPECT_TRUE(ZScrollBarUI::ThumbRect(true, 10, 300, 0, 0, in).isNull());
    // The inverse of ThumbRect: start / travel * range, here 50 / 100 * 200 = 100. Starts outside
    // the travel are held to 0 and the range.
    EXPECT_EQ(ZScrollBarUI::ValueForStart(50, 100, 200), 100);
    EXPECT_EQ(ZScrollBarUI::ValueForStart(500, 100, 200), 200);
    EXPECT_EQ(ZScrollBarUI::ValueForStart(-5, 100, 200), 0);
    EXPECT_EQ(ZScrollBarUI::ValueForStart(5, 0, 200), -1);  // no travel: ignored
}

TEST(ScrollBar, DragAndNoRange)
{
    ZScrollBarUI bar(ZScrollBarUI::Vertical);
    bar.resize(10, 300);
    bar.show();
    QSignalSpy spy(&bar, &ZScrollBarUI::ValueChanged);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));  // range 0: no thumb
    EXPECT_FALSE(bar.m_bDragging);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));

    bar.m_nRange = 100;  // thumb 200 px, travel 100
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_TRUE(bar.m_bDragging);
    // The thumb was grabbed at y = 10, so y = 60 moves its start to 50, and with a travel of 100
    // for a range of 100 that is value 50.
    DragMove(&bar, QPoint(5, 60));
    EXPECT_EQ(bar.m_nValue, 50);
    DragMove(&bar, QPoint(5, 400));
    // Both positions lie past the end and give 100, so the second one emits nothing. Unlike the
    // slider, the release adds no signal.
    DragMove(&bar, QPoint(5, 500));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 500));
    EXPECT_EQ(bar.m_nValue, 100);
    ASSERT_EQ(spy.count(), 2);  // 50, then the end once
    EXPECT_EQ(spy[1][1].toInt(), 100);
    EXPECT_FALSE(bar.m_bDragging);

    bar.m_clrThumb = Qt::red;
    // At value 100 the thumb covers rows 100 to 299, so row 200 is inside it.
    EXPECT_EQ(bar.grab().toImage().pixelColor(5, 200), QColor(Qt::red));
    bar.m_nRange = 0;
    EXPECT_NE(bar.grab().toImage().pixelColor(5, 200), QColor(Qt::red));
    EXPECT_EQ(bar.GetClass(), "ZScrollBarUI");
}

TEST(ScrollBar, ForwardedDragUsesScreenPositions)
{
    ZScrollBarUI bar(ZScrollBarUI::Horizontal);
    bar.resize(300, 10);
    bar.m_nRange = 100;
    // The local position stays at 0, 0 in both events and only the screen position moves, by 50. A
    // drag measured in local coordinates would not move at all.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(1000, 500), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The handlers are called directly, as a widget forwarding its own mouse events would do, and
    // the drag starts wherever the press was.
    bar.DoMousePressEvent(&press);  // no hit test
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(1050, 500), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    bar.DoMouseMoveEvent(&move);
    EXPECT_EQ(bar.m_nValue, 50);
    bar.DoMouseReleaseEvent(&move);
    EXPECT_FALSE(bar.m_bDragging);
}
