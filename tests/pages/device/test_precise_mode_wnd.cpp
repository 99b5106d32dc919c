/*
 * Checks the precise mode window, which narrows the mapped screen area to a part around the
 * cursor. The first test needs no window and compares computed areas with expected fractions of
 * the screen. The others share a fixture that holds the singleton window and the primary screen's
 * geometry: they place the cursor, call Show, then look at the window and at the parameters of the
 * messages numbered 33. Opening sends an area, closing sends null parameters.
 */
#include "tests/pages/device/PopupFixture.h"

#include "pages/device/ZPreciseModeWnd.h"
#include "platform/sim/SimDisplays.h"
#include "skin/ZButton.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

TEST(PreciseModeArea, ClearWindowKeepsTheCursorsRelativePlace)
{
    // The expected fractions follow left = cursor / size * (1 - factor), right = left + factor.
    // Level 1 has factor 0.8, so x 960 of 1920 gives 0.5 * 0.2 = 0.1 and 0.9. Level 3 has 0.5, so
    // x 1919 gives 0.49974, which the tolerance of 1e-3 accepts as 0.5.
    struct Case {
        int level, cx, cy;
        float l, r, t, b;
    };
    const Case cases[] = {{1, 960, 540, 0.1f, 0.9f, 0.1f, 0.9f},
                          {5, 0, 0, 0.0f, 0.2f, 0.0f, 0.2f},
                          {9, 0, 0, 0.0f, 0.2f, 0.0f, 0.2f},     // above 5 counts as 5
                          {0, 960, 540, 0.1f, 0.9f, 0.1f, 0.9f},  // 0 counts as 1
                          {3, 1919, 1079, 0.5f, 1.0f, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        const sPreciseModeCfg cfg = ZPreciseModeWnd::AreaFor(c.level, 1920, 1080, c.cx, c.cy);
        EXPECT_NEAR(cfg.fScreenMapAreaLeft, c.l, 1e-3) << c.level;
        EXPECT_NEAR(cfg.fScreenMapAreaRight, c.r, 1e-3) << c.level;
        EXPECT_NEAR(cfg.fScreenMapAreaTop, c.t, 1e-3) << c.level;
        EXPECT_NEAR(cfg.fScreenMapAreaBottom, c.b, 1e-3) << c.level;
    }
    EXPECT_FLOAT_EQ(ZPreciseModeWnd::Factor(2), 0.65f);
}

class PreciseMode : public PopupFixture {
protected:
    void SetUp() override
    {
        PopupFixture::SetUp();
        ConnectDevice(QStringLiteral("CUS_A"));
        m_wnd = ZPreciseModeWnd::GetInstance();
        m_screen = QGuiApplication::primaryScreen()->geometry();
    }
    void TearDown() override
    {
        // The singleton would outlive the test, so it is released before the base fixture is taken
        // down. Clearing the simulated displays here keeps one test's layout from reaching the
        // next.
        ZPreciseModeWnd::Release();
        Platform::Displays::ClearSimulated();
        PopupFixture::TearDown();
    }
    ZPreciseModeWnd* m_wnd = nullptr;
    QRect m_screen;
};

TEST_F(PreciseMode, TwoPressesTurnItOnAndOff)
{
    // QRect::center rounds down on even sizes: a 1920x1080 screen at the origin gives (959, 539),
    // and the added pixel puts the cursor at exactly half, (960, 540).
    QCursor::setPos(m_screen.center() + QPoint(1, 1));
    m_wnd->Show(1, QStringLiteral("dev-1"));
    ASSERT_TRUE(m_wnd->isVisible());
    EXPECT_EQ(m_wnd->geometry(), m_screen);
    EXPECT_EQ(m_wnd->ClearWindow()->minimumWidth(), int(m_screen.width() * 0.8f));

    // The same level and device again act as a toggle, so this call closes the window and sends
    // the second message.
    m_wnd->Show(1, QStringLiteral("dev-1"));
    EXPECT_FALSE(m_wnd->isVisible());
    const std::vector<Json::Value> mails = ParamsOf(33);
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NEAR(mails[0]["fScreenMapAreaLeft"].asFloat(), 0.1f, 0.01f);
    EXPECT_NEAR(mails[0]["fScreenMapAreaBottom"].asFloat(), 0.9f, 0.01f);
    EXPECT_EQ(mails[0]["ScreenName"].asString(), m_screen.isNull() ? "" : QGuiApplication::primaryScreen()->name().toStdString());
    EXPECT_TRUE(mails[1].isNull());
    for (const Json::Value& m : m_driver.MailsOf(33))
        EXPECT_EQ(m["UUID"].asString(), "dev-1");
}

TEST_F(PreciseMode, AtTheCornerThePanelsShrinkToOnePixel)
{
    QCursor::setPos(m_screen.topLeft());
    m_wnd->Show(5, QStringLiteral("dev-1"));
    ASSERT_TRUE(m_wnd->isVisible());
    EXPECT_EQ(m_wnd->Level(), 5);
    // With the cursor in the corner nothing is left above or beside the clear area, yet these
    // panels keep a minimum of 1 instead of 0.
    EXPECT_EQ(m_wnd->TopPanel()->minimumHeight(), 1);
    EXPECT_EQ(m_wnd->LeftPanel()->minimumWidth(), 1);
    const std::vector<Json::Value> mails = ParamsOf(33);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NEAR(mails[0]["fScreenMapAreaRight"].asFloat(), 0.2f, 0.01f);
}

TEST_F(PreciseMode, AllScreensNameTheScreenUnderTheCursorByItsIndex)
{
    sUIAreaConfig area;
    DevInterface::GetAreaConfig(area);
    area.ScreenNum = -1;
    DevInterface::UsingConfig(area);
    QCursor::setPos(m_screen.center());
    m_wnd->Show(2, QStringLiteral("dev-1"));
    ASSERT_TRUE(m_wnd->isVisible());
    const std::vector<Json::Value> mails = ParamsOf(33);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["ScreenName"].asString(), "0");
}

TEST_F(PreciseMode, NothingHappensWhenTheCursorIsOffTheMappedScreen)
{
    // The area maps to a second display that no screen of the desktop shows.
    std::vector<Platform::DisplayDesc> list(2);
    list[0].width = m_screen.width(), list[0].height = m_screen.height();
    // The second display starts where the first one ends, so a cursor in the centre of the first
    // is outside the mapped one.
    list[1].x = m_screen.width(), list[1].width = 1920, list[1].height = 1080;
    Platform::Displays::SetSimulated(list);
    sUIAreaConfig area;
    DevInterface::GetAreaConfig(area);
    area.ScreenNum = 1;
    DevInterface::UsingConfig(area);
    QCursor::setPos(m_screen.center());
    m_wnd->Show(1, QStringLiteral("dev-1"));
    EXPECT_TRUE(m_wnd->isVisible() == false);
    EXPECT_TRUE(ParamsOf(33).empty());
}

TEST_F(PreciseMode, LosingTheDeviceEndsPreciseMode)
{
    QCursor::setPos(m_screen.center());
    m_wnd->Show(1, QStringLiteral("dev-1"));
    ASSERT_TRUE(m_wnd->isVisible());
    sCmdParam p;
    m_wnd->OnCmd(ZMsg::UpDateDevList, p);   // still listed
    EXPECT_TRUE(m_wnd->isVisible());
    m_wnd->OnCmd(ZMsg::DevDisConnected, p);
    EXPECT_FALSE(m_wnd->isVisible());
    const std::vector<Json::Value> mails = ParamsOf(33);
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_TRUE(mails[1].isNull());

    m_wnd->Show(1, QStringLiteral("dev-1"));
    // The new list holds only dev-2, so the same list message that left the window open above now
    // closes it.
    Drive({List({{QStringLiteral("dev-2"), QStringLiteral("CUS_D")}})});
    m_wnd->OnCmd(ZMsg::UpDateDevList, p);
    EXPECT_FALSE(m_wnd->isVisible());
}

} // namespace
