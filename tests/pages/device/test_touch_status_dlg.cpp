/*
 * Follows the touch on/off toast as it rises from the bottom of the screen, holds and hides. Its
 * position depends on the time passed and not on the number of ticks, so the tests hold the
 * program's clock, stop the toast's timer and tick by hand through After(). One instance serves
 * all tests, so TearDown hides it before the clock runs again.
 */
#include "tests/app/PageFixture.h"

#include "common/bus/ZMsgNames.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "platform/sim/ZPlatClock.h"
#include "skin/ZBoxUI.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class TouchToast : public PageFixture {
protected:
    // The toast keeps the program's clock, held still here and moved by hand.
    void SetUp() override
    {
        PageFixture::SetUp();
        ZPlatClock::SetFixed(1000000);
    }
    void TearDown() override
    {
        ZShowTouchStatusDlg::GetInstance(nullptr)->hide();
        ZPlatClock::UseRealTime();
        PageFixture::TearDown();
    }
    // The clock moved on and one tick of the toast's timer.
    static void After(ZShowTouchStatusDlg* dlg, int ms)
    {
        // The clock moves first, because the tick works out the position from the current time.
        ZPlatClock::Advance(ms);
        dlg->OnTimeOut_Updata();
    }
    static QImage Shown(ZShowTouchStatusDlg* dlg) { return *dlg->Box()->m_NormalImg.m_pImg; }
    static QImage Half(bool on)
    {
        const QImage all = ZResLoader::GetImg(QStringLiteral("ScreenTouch.png"));
        // The picture holds both states, one above the other: the upper half is on, the lower half
        // is off.
        return all.copy(0, on ? 0 : all.height() / 2, all.width(), all.height() / 2);
    }
};

TEST_F(TouchToast, RisesHoldsAndHides)
{
    ZShowTouchStatusDlg* dlg = ZShowTouchStatusDlg::GetInstance(nullptr);
    EXPECT_EQ(ZShowTouchStatusDlg::GetInstance(nullptr), dlg);
    EXPECT_TRUE(dlg->isModal());
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    dlg->ShowModal(nullptr, true);
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->size(), QSize(238, 72));
    // QRect::bottom() is the last row inside the screen, so just the toast's top row of pixels
    // shows at the start.
    EXPECT_EQ(dlg->pos(), QPoint(g.right() - 248, g.bottom()));
    EXPECT_EQ(Shown(dlg), Half(true));
    EXPECT_TRUE(dlg->Timer().isActive());
    EXPECT_EQ(dlg->Timer().interval(), 30);

    dlg->Timer().stop();   // ticked by hand
    After(dlg, 10 * ZShowTouchStatusDlg::kTickMs);
    EXPECT_EQ(dlg->y(), g.bottom() - 20) << "2 pixels a tick";
    // Ticks missed: it stands where the time says.
    After(dlg, ZShowTouchStatusDlg::kRiseMs - 10 * ZShowTouchStatusDlg::kTickMs);
    EXPECT_EQ(dlg->y(), g.bottom() - 134);
    After(dlg, ZShowTouchStatusDlg::kHoldMs - 1);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->y(), g.bottom() - 134);
    // The hold ends exactly at kHoldMs: one millisecond earlier the toast was still in place.
    After(dlg, 1);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(TouchToast, ASecondMessageSwapsThePictureAndStartsAgain)
{
    ZShowTouchStatusDlg* dlg = ZShowTouchStatusDlg::GetInstance(nullptr);
    dlg->ShowModal(nullptr, true);
    dlg->Timer().stop();
    // Moved up first, so that the return to the bottom edge below shows a real restart.
    After(dlg, 20 * ZShowTouchStatusDlg::kTickMs);
    sCmdParam p;
    dlg->OnCmd(ZMsg::TouchOFF, p);
    EXPECT_EQ(Shown(dlg), Half(false));
    dlg->ShowModal(nullptr, false);
    EXPECT_EQ(dlg->y(), QGuiApplication::primaryScreen()->geometry().bottom());
    dlg->OnCmd(ZMsg::TouchON, p);
    EXPECT_EQ(Shown(dlg), Half(true));
    dlg->OnCmd(ZMsg::MsgType_Exit, p);
    EXPECT_FALSE(dlg->isVisible());
}

} // namespace
