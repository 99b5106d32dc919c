#include "tests/app/PageFixture.h"

#include "common/bus/ZMsgNames.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "skin/ZBoxUI.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class TouchToast : public PageFixture {
protected:
    void TearDown() override
    {
        ZShowTouchStatusDlg::GetInstance(nullptr)->hide();
        PageFixture::TearDown();
    }
    static QImage Shown(ZShowTouchStatusDlg* dlg) { return *dlg->Box()->m_NormalImg.m_pImg; }
    static QImage Half(bool on)
    {
        const QImage all = ZResLoader::GetImg(QStringLiteral("ScreenTouch.png"));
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
    EXPECT_EQ(dlg->pos(), QPoint(g.right() - 248, g.bottom()));
    EXPECT_EQ(Shown(dlg), Half(true));
    EXPECT_TRUE(dlg->Timer().isActive());
    EXPECT_EQ(dlg->Timer().interval(), 30);

    dlg->Timer().stop();   // ticked by hand
    for (int i = 0; i < 67; ++i)
        dlg->OnTimeOut_Updata();
    EXPECT_EQ(dlg->y(), g.bottom() - 134);
    for (int i = 0; i < ZShowTouchStatusDlg::kHoldTicks - 1; ++i)
        dlg->OnTimeOut_Updata();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->y(), g.bottom() - 134);
    dlg->OnTimeOut_Updata();
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(TouchToast, ASecondMessageSwapsThePictureAndStartsAgain)
{
    ZShowTouchStatusDlg* dlg = ZShowTouchStatusDlg::GetInstance(nullptr);
    dlg->ShowModal(nullptr, true);
    dlg->Timer().stop();
    for (int i = 0; i < 20; ++i)
        dlg->OnTimeOut_Updata();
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
