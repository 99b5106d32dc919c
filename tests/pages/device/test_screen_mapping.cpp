/*
 * Exercises the picture that maps displays to the tablet, with the displays on top, the device
 * below, and a screen area and a tablet area that the mouse can change. Widget() stores a
 * configuration, shows the picture at 800 x 600 and loads the device, so the expected pixel
 * rectangles hold for that size. Mouse events go straight to the widget, and results are read from
 * its rectangles, from GetConfig and from the messages that a BusLog records. Area and selection
 * messages are posted, so a test calls Deliver() before it looks at the log.
 */
#include "tests/pages/device/AreaFixture.h"

#include "pages/device/ZScreenMappingUI.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

using ZQX::RECT;

class ScreenMapping : public AreaFixture {
protected:
    std::unique_ptr<ZScreenMappingUI> Widget(const sUIAreaConfig& cfg)
    {
        Store(cfg);
        auto w = std::make_unique<ZScreenMappingUI>();
        w->resize(800, 600);
        w->show();
        w->LoadDev();
        // Messages queued while the widget was set up would otherwise land in the test's BusLog at
        // its first Deliver().
        ZCmd::DropPending();
        return w;
    }

    static void Mouse(QWidget* w, QEvent::Type type, QPoint p) { SendMouse(w, type, p); }
    static void Drag(QWidget* w, QPoint from, std::vector<QPoint> moves)
    {
        Mouse(w, QEvent::MouseButtonPress, from);
        for (QPoint p : moves)
            Mouse(w, QEvent::MouseMove, p);
        // With no moves the release falls on the press point, which makes the drag a plain click.
        Mouse(w, QEvent::MouseButtonRelease, moves.empty() ? from : moves.back());
    }

    // (LButtonUp, IndexOfSelectedRect) of every "TabletMapAreaChanged".
    static std::vector<std::pair<int, int>> AreaPosts(const BusLog& log)
    {
        std::vector<std::pair<int, int>> out;
        for (const BusLog::Seen& s : log.seen)
            if (s.name == ZMsg::TabletMapAreaChanged)
                out.push_back({s.param.vParam["LButtonUp"].asInt(), s.param.vParam["IndexOfSelectedRect"].asInt()});
        return out;
    }
};

TEST_F(ScreenMapping, DisplaysSitAboveTheDevicePictureInTheUnionsProportions)
{
    auto w = Widget(sUIAreaConfig());
    // Ten pixels stay free on each side, which leaves 780. Two 1920 x 1080 displays side by side
    // are 3840 wide, so the height is 780 * 1080 / 3840 = 219.
    EXPECT_EQ(w->AllScreenRect(), RECT(10, 0, 790, 219));
    ASSERT_EQ(w->Screens().size(), 2u);
    EXPECT_EQ(w->Screens()[0].rc, RECT(10, 0, 400, 219));
    EXPECT_EQ(w->Screens()[1].rc, RECT(400, 0, 790, 219));
    // The 300 x 200 device picture is centred, (800 - 300) / 2 = 250, and ends two pixels above
    // the widget's bottom.
    EXPECT_EQ(w->DevRect(), RECT(250, 398, 550, 598));
    EXPECT_EQ(w->ScreenArea(), w->Screens()[0].rc);
    // The work area (30, 20) .. (270, 180) of the layout, whole tablet mapped.
    EXPECT_NEAR(w->TabletArea().left, 280, 1);
    EXPECT_NEAR(w->TabletArea().bottom, 578, 1);

    // A display left of the primary one: the union starts left of the origin.
    Displays({{-1280, 0, 1280, 1024}, {0, 0, 1920, 1080}});
    w->CaptureScreen();
    ASSERT_EQ(w->Screens().size(), 2u);
    // The two pixels of slack allow for rounding where the displays meet.
    EXPECT_LT(w->Screens()[0].rc.right, w->Screens()[1].rc.left + 2);
    EXPECT_EQ(w->Screens()[0].rc.left, w->AllScreenRect().left);
}

TEST_F(ScreenMapping, DisplaysAreGrabbedWhenThePictureShows)
{
    // Whether each display was grabbed (this platform's grabs hold no pixels).
    auto grabbed = [](const ZScreenMappingUI& w) {
        std::vector<bool> out;
        for (const ZScreenMappingUI::Screen& s : w.Screens())
            out.push_back(s.grab != nullptr);
        return out;
    };
    Store(sUIAreaConfig());
    ZScreenMappingUI w;
    // Built by hand and not with Widget(), because the device has to be loaded while the picture
    // is still hidden.
    w.resize(800, 600);
    w.LoadDev();
    EXPECT_EQ(grabbed(w), std::vector<bool>({false, false}));   // hidden: nothing asked of the window server
    w.show();
    EXPECT_EQ(grabbed(w), std::vector<bool>({true, true}));

    // Displays changed while shown: grabbed again at once.
    Displays({{0, 0, 1280, 1024}});
    w.CaptureScreen();
    ASSERT_EQ(grabbed(w), std::vector<bool>({true}));

    // ... and while hidden: grabbed when it shows again.
    w.hide();
    Displays({{0, 0, 1920, 1080}, {1920, 0, 1024, 768}});
    // The list is rebuilt at once, from one display to two, but the grabs stay null until the next
    // show.
    ZCmd::SendCmd(ZMsg::CaptureScreen);
    EXPECT_EQ(grabbed(w), std::vector<bool>({false, false}));
    w.show();
    ASSERT_EQ(grabbed(w), std::vector<bool>({true, true}));
    // The source rectangle is in desktop coordinates, so the second display starts at x = 1920 and
    // not at 0.
    EXPECT_EQ(w.Screens()[1].source, QRect(1920, 0, 1024, 768));
}

TEST_F(ScreenMapping, ADisplayRightOfTheOriginLeavesTheOriginInTheUnion)
{
    Displays({{100, 0, 1000, 500}});
    auto w = Widget(sUIAreaConfig());
    ASSERT_EQ(w->Screens().size(), 1u);
    // The union runs from x = 0 to 1100, so the band takes 100 / 1100 of its width, about one
    // eleventh.
    EXPECT_GT(w->Screens()[0].rc.left, w->AllScreenRect().left + 10);   // empty band on the left
}

TEST_F(ScreenMapping, ANumberBeyondTheDisplaysShowsDisplayZeroAndIsKept)
{
    sUIAreaConfig cfg;
    cfg.ScreenNum = 5;
    auto w = Widget(cfg);
    EXPECT_EQ(w->ScreenArea(), w->Screens()[0].rc);
    sUIAreaConfig copy;
    w->GetConfig(copy);
    // Display 0 is a stand-by for drawing only: writing the copy back would not lose the stored
    // number.
    EXPECT_EQ(copy.ScreenNum, 5);
}

TEST_F(ScreenMapping, AQuarterTurnKeepsThePictureHeightAndNarrowsIt)
{
    sUIAreaConfig cfg;
    cfg.RotateAngle = 90;
    cfg.AreaModel = sUIAreaConfig::Area_Custom;
    cfg.Left = 0, cfg.Right = 0.5f, cfg.Top = 0, cfg.Bottom = 1;   // the left half of the device
    auto w = Widget(cfg);
    const RECT dev = w->RotatedDevRect();
    EXPECT_NEAR(dev.Height(), 200, 2);
    // Turned, the 300 x 200 picture would be 300 high. It is scaled by 200 / 300 to keep its
    // height of 200, which makes the width 200 * 200 / 300 = 133.
    EXPECT_NEAR(dev.Width(), 200 * 200 / 300, 2);
    // Turned clockwise, the device's left half is the picture's top half.
    const RECT work = w->RotatedWorkArea(), tablet = w->TabletArea();
    EXPECT_NEAR(tablet.top, work.top, 1);
    EXPECT_NEAR(tablet.bottom, (work.top + work.bottom) / 2, 2);
    EXPECT_NEAR(tablet.left, work.left, 1);
    EXPECT_NEAR(tablet.right, work.right, 1);
    // These fractions follow the turned picture: the device's left 0 to right 0.5 reads here as
    // top 0 to bottom 0.5.
    const ZQX::RECTF pic = w->GetRatioRectF();
    EXPECT_NEAR(pic.top, 0.0, 1e-6);
    EXPECT_NEAR(pic.bottom, 0.5, 1e-6);
}

TEST_F(ScreenMapping, DraggingATabletEdgeStopsFivePixelsShortAndPostsOnRelease)
{
    sUIAreaConfig cfg;
    cfg.AreaModel = sUIAreaConfig::Area_Custom;
    auto w = Widget(cfg);
    const RECT t = w->TabletArea();
    BusLog log;
    // The press lands one pixel inside the top edge, so it takes hold of the edge. The second move
    // goes 30 pixels past the opposite edge to force the limit.
    Drag(w.get(), QPoint((t.left + t.right) / 2, t.top + 1), {QPoint((t.left + t.right) / 2, t.top + 40),
                                                             QPoint((t.left + t.right) / 2, t.bottom + 30)});
    Deliver();
    EXPECT_EQ(w->TabletArea().top, t.bottom - 5);
    const auto posts = AreaPosts(log);
    // One post for each of the two moves and one for the release.
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0], std::make_pair(0, 1));
    EXPECT_EQ(posts[2], std::make_pair(1, 1));
    sUIAreaConfig copy;
    w->GetConfig(copy);
    // The work area is about 160 pixels high, so stopping 5 short of the bottom gives a top of
    // about 155 / 160 = 0.97.
    EXPECT_GT(copy.Top, 0.9f);
    EXPECT_EQ(copy.Bottom, 1.0f);
    // The mode is custom already, so no change of mode is asked for.
    EXPECT_EQ(log.Count(ZMsg::SetTabAreaModelToCustomArea), 0);
}

TEST_F(ScreenMapping, DraggingTheWholeTabletAskForTheCustomMode)
{
    auto w = Widget(sUIAreaConfig());   // whole tablet
    const RECT t = w->TabletArea();
    BusLog log;
    // Fifty pixels in from both edges, the press takes hold of the whole area and not of an edge.
    Drag(w.get(), QPoint(t.left + 50, t.top + 50), {QPoint(t.left + 40, t.top + 50)});
    Deliver();
    // The request is made even though the area ends where it began.
    EXPECT_EQ(log.Count(ZMsg::SetTabAreaModelToCustomArea), 1);
    EXPECT_EQ(w->TabletArea(), t);   // the whole area cannot move inside itself
}

TEST_F(ScreenMapping, InScreenRatioModeAnEdgeThatCannotKeepTheRatioIsDropped)
{
    sUIAreaConfig cfg;
    ZShell::SetScreenRatio(cfg);   // 1920 x 1080 on a 1.6 device: a band across the full width
    auto w = Widget(cfg);
    const RECT before = w->TabletArea();
    sUIAreaConfig copyBefore;
    w->GetConfig(copyBefore);
    BusLog log;
    // Pulling the top edge up needs a wider area than the work area has.
    Drag(w.get(), QPoint((before.left + before.right) / 2, before.top + 1),
         {QPoint((before.left + before.right) / 2, before.top - 6)});
    Deliver();
    EXPECT_EQ(w->TabletArea(), before);
    sUIAreaConfig copy;
    w->GetConfig(copy);
    // Compared exactly: a dropped move must not shift the fractions even by rounding.
    EXPECT_EQ(copy.Top, copyBefore.Top);
    // The release posts nothing either, since no move was accepted.
    EXPECT_TRUE(AreaPosts(log).empty());

    // Pulling it down keeps the ratio: the area narrows about its centre.
    Drag(w.get(), QPoint((before.left + before.right) / 2, before.top + 1),
         {QPoint((before.left + before.right) / 2, before.top + 30)});
    Deliver();
    const RECT after = w->TabletArea();
    EXPECT_LT(after.Width(), before.Width());
    EXPECT_NEAR(float(after.Width()) / after.Height(), 1920.0f / 1080.0f, 0.05f);
}

TEST_F(ScreenMapping, APressSelectsAnotherDisplayOnceAndTheSelectedOneNever)
{
    auto w = Widget(sUIAreaConfig());
    const RECT other = w->Screens()[1].rc;
    BusLog log;
    Drag(w.get(), QPoint(other.left + 20, other.top + 20), {});
    Deliver();
    // A press and a release make one message, not two.
    ASSERT_EQ(log.Count(ZMsg::SelectedScreenChanged), 1);
    EXPECT_EQ(log.Last(ZMsg::SelectedScreenChanged)->param.vParam.asInt(), 1);

    BusLog again;
    const RECT own = w->Screens()[0].rc;
    // The screen area fills display 0, so it has no room to move, and display 0 is selected
    // already.
    Drag(w.get(), QPoint(own.left + 50, own.top + 50), {});   // inside the screen area: no move
    Deliver();
    EXPECT_TRUE(again.seen.empty());
}

TEST_F(ScreenMapping, WithAllDisplaysTheScreenAreaOnlySelectsTheDisplayUnderThePointer)
{
    sUIAreaConfig cfg;
    cfg.ScreenNum = -1;
    auto w = Widget(cfg);
    EXPECT_EQ(w->ScreenArea(), w->AllScreenRect());
    const RECT area = w->ScreenArea();
    Mouse(w.get(), QEvent::MouseMove, QPoint(area.left + 1, area.top + 50));   // on the left edge
    // An edge that could be dragged would show a sizing cursor, so the arrow tells that the area
    // is fixed.
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);

    BusLog log;
    const RECT second = w->Screens()[1].rc;
    Drag(w.get(), QPoint(second.left + 30, second.top + 30), {});
    Deliver();
    ASSERT_EQ(log.Count(ZMsg::SelectedScreenChanged), 1);
    EXPECT_EQ(log.Last(ZMsg::SelectedScreenChanged)->param.vParam.asInt(), 1);
    // Only the selection is announced; the area still spans all displays.
    EXPECT_EQ(w->ScreenArea(), area);
}

TEST_F(ScreenMapping, DraggingTheScreenAreaEdgeSetsTheScreenFractions)
{
    auto w = Widget(sUIAreaConfig());
    const RECT s = w->ScreenArea();
    // A move without a button pressed: the cursor has to change on hovering alone.
    Mouse(w.get(), QEvent::MouseMove, QPoint(s.right - 1, s.top + 50));   // hovering the right edge
    EXPECT_EQ(w->cursor().shape(), Qt::SizeHorCursor);
    BusLog log;
    Drag(w.get(), QPoint(s.right - 1, s.top + 50), {QPoint((s.left + s.right) / 2, s.top + 50)});
    Deliver();
    sUIAreaConfig copy;
    w->GetConfig(copy);
    // The right edge is dragged to the middle of the display, hence half of its width.
    EXPECT_NEAR(copy.ScreenMapAreaRight, 0.5f, 0.01f);
    EXPECT_EQ(copy.ScreenMapAreaLeft, 0.0f);
    const auto posts = AreaPosts(log);
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.front(), std::make_pair(0, 0));
    // The last post carries LButtonUp = 1, the mark by which the page knows when to store.
    EXPECT_EQ(posts.back(), std::make_pair(1, 0));
}

TEST_F(ScreenMapping, WithoutDisplaysOrDeviceNothingReacts)
{
    Displays({});
    auto w = Widget(sUIAreaConfig());
    EXPECT_TRUE(w->Screens().empty());
    BusLog log;
    // With displays present, a press here could select one or start a drag; without them it must
    // post nothing.
    Drag(w.get(), QPoint(300, 100), {QPoint(310, 120)});
    Deliver();
    EXPECT_TRUE(log.seen.empty());

    DevInterface::Clear();
    w->LoadDev();   // no device: the picture stays as it is
    EXPECT_TRUE(w->Screens().empty());
}

} // namespace
