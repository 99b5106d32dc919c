/*
 * Checks the nine-point calibration dialog: where its targets lie, how driver points advance it,
 * and what is stored and mailed when it ends. The fixture connects one device, CUS_A as dev-1, and
 * posts points through the message queue. A test has to let the layout request run first, because
 * points that come before the layout are ignored. Results are read from the CalibrateParam array
 * in the key settings and from the mails that m_driver recorded, where 6 is expected at the start
 * and 7 at the end of calibration.
 */
#include "tests/pages/device/PopupFixture.h"

#include "model/ScreenCalibrat.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"

namespace {

using ZQX::POINT;

TEST(CalibrateTargets, RowsAndColumnsFollowTheRotation)
{
    struct Case {
        int rotation;
        int xs[3], ys[3];
    };
    const Case cases[] = {{0, {159, 959, 1759}, {149, 539, 929}},
                          {180, {159, 959, 1759}, {149, 539, 929}},
                          {90, {267, 960, 1653}, {89, 539, 989}},
                          {270, {267, 960, 1653}, {89, 539, 989}}};
    for (const Case& c : cases) {
        const std::vector<POINT> t = ZScreenCalibrateDlg::Targets(1920, 1080, c.rotation);
        ASSERT_EQ(t.size(), 9u);
        // Targets run row by row: k % 3 is the column and k / 3 the row, so target 5 at rotation 0
        // is (xs[2], ys[1]) = (1759, 539).
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(t[k], POINT(c.xs[k % 3], c.ys[k / 3])) << c.rotation << " target " << k;
    }
    // An angle that is no quarter turn leaves the points at the origin.
    for (const POINT& p : ZScreenCalibrateDlg::Targets(1920, 1080, 45))
        EXPECT_EQ(p, POINT(0, 0));
}

class CalibrateDlg : public PopupFixture {
protected:
    void SetUp() override
    {
        PopupFixture::SetUp();
        ConnectDevice(QStringLiteral("CUS_A"), {"bMonitor"});
        m_dlg = ZScreenCalibrateDlg::GetInstance();
    }
    void TearDown() override
    {
        // The dialog answers device messages even hidden: it goes with the test.
        delete m_dlg;
        PopupFixture::TearDown();
    }
    void Open()
    {
        m_dlg->ShowModal(nullptr, QRect(0, 0, 800, 600), QStringLiteral("dev-1"));
        Deliver();   // the layout request
        Flush();
        // Mails from opening are dropped, so that SentFor later counts just what the test itself
        // causes.
        m_driver.Clear();
    }
    // A driver point, as the driver link posts it.
    void Point(int x, int y)
    {
        ZCmd::PostCmd(ZMsg::CalibrateData, sCmdParam(x, y), false);
        Deliver();
    }
    // The device point of target k: a display that needs no correction.
    void PointAt(int k)
    {
        const POINT t = ScreenCalibrat::Target(32000, 20000, k);
        Point(t.x, t.y);
    }
    ZButton* Button(const char* name) { return m_dlg->findChild<ZButton*>(QString::fromLatin1(name)); }
    // A missing member reads as a null value, and empty() is true for null, so an empty result
    // covers both "never stored" and "removed".
    static const Json::Value& Stored() { return IEKeySetting::Root()["CUS_A"]["CalibrateParam"]; }

    ZScreenCalibrateDlg* m_dlg = nullptr;
};

TEST_F(CalibrateDlg, NinePointsAreStoredAndEndTheCalibration)
{
    m_dlg->ShowModal(nullptr, QRect(0, 0, 800, 600), QStringLiteral("dev-1"));
    sCmdParam early(1, 1);
    m_dlg->OnCmd(ZMsg::CalibrateData, early);   // before the layout: ignored
    EXPECT_EQ(m_dlg->Received(), 0);
    EXPECT_FALSE(m_dlg->IsReady());
    // IsReady is false before this call and true after it: the queued layout request runs while
    // SentFor collects the mails.
    EXPECT_EQ(SentFor(6), std::vector<QString>{"dev-1"});
    ASSERT_TRUE(m_dlg->IsReady());
    EXPECT_EQ(m_dlg->TargetPoints()[0], POINT(66, 83));   // 799 / 12, trunc(599 / 7.2)
    m_driver.Clear();

    for (int k = 0; k < 3; ++k)
        PointAt(k);
    EXPECT_EQ(m_dlg->Received(), 3);
    EXPECT_FALSE(Button("ZScreenCalibrateDlg_ButtonUI_Restart")->isHidden());

    for (int k = 3; k < 9; ++k)
        PointAt(k);
    EXPECT_FALSE(m_dlg->isVisible());
    ASSERT_EQ(Stored().size(), 7u);
    EXPECT_EQ(Stored()[0].asInt64(), 65536);
    EXPECT_EQ(Stored()[4].asInt64(), 65536);
    EXPECT_EQ(SentFor(7).size(), 2u);   // ended, then hidden

    Point(5, 5);   // a tenth point after the dialog hid itself
    EXPECT_EQ(m_dlg->Received(), 9);
}

TEST_F(CalibrateDlg, RestartBeginsAgainAtTheFirstTarget)
{
    Open();
    for (int k = 0; k < 5; ++k)
        PointAt(k);
    ZButton* restart = Button("ZScreenCalibrateDlg_ButtonUI_Restart");
    emit restart->Clicked(restart);
    EXPECT_EQ(m_dlg->Received(), 0);
    // Going back to zero points hides the button, and the first new point brings it back.
    EXPECT_TRUE(restart->isHidden());
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_TRUE(SentFor(7).empty());   // the driver stays in calibration mode
    PointAt(0);
    EXPECT_FALSE(restart->isHidden());
    EXPECT_EQ(m_dlg->Received(), 1);
}

TEST_F(CalibrateDlg, EveryWayOutEndsCalibrationMode)
{
    struct Way {
        const char* what;
        std::function<void()> act;
        // Expected number of 7 mails. Hiding sends one itself, so a way that ends the calibration
        // first gives 2, and a plain close gives 1.
        size_t mails;
    };
    sCmdParam none;
    const Way ways[] = {
        {"cancel", [this] { ZButton* b = Button("ZScreenCalibrateDlg_ButtonUI_Close"); emit b->Clicked(b); }, 2},
        {"display change", [&] { m_dlg->OnCmd(ZMsg::LumivexChanged, none); }, 2},
        {"unplugged", [&] { m_dlg->OnCmd(ZMsg::DevDisConnected, none); }, 2},
        {"gone from the list", [&] {
             Drive({List({{QStringLiteral("dev-2"), QStringLiteral("CUS_D")}})});
             m_dlg->OnCmd(ZMsg::UpDateDevList, none);
         }, 4},   // the proxy's own "DevDisConnected" and "UpDateDevList" end it first
        {"closed", [this] { m_dlg->close(); }, 1},
    };
    for (const Way& w : ways) {
        // Connected again for each row, because an earlier one may have dropped dev-1 from the
        // list.
        ConnectDevice(QStringLiteral("CUS_A"), {"bMonitor"});
        Open();
        w.act();
        EXPECT_FALSE(m_dlg->isVisible()) << w.what;
        EXPECT_EQ(SentFor(7).size(), w.mails) << w.what;
        EXPECT_TRUE(Stored().empty()) << w.what;
    }
}

TEST_F(CalibrateDlg, FactoryButtonDropsTheStoredCalibration)
{
    Open();
    for (int k = 0; k < 9; ++k)
        PointAt(k);
    // Without a stored calibration here, the empty check below would pass even if the button did
    // nothing.
    ASSERT_EQ(Stored().size(), 7u);
    Open();
    ZButton* factory = Button("ZScreenCalibrateDlg_CButtonUI_DefaultCalibrate");
    emit factory->Clicked(factory);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(SentFor(7).size(), 2u);
}

TEST_F(CalibrateDlg, WhileHiddenDeviceMessagesStillEndCalibration)
{
    Open();   // the dialog knows its device from then on
    m_dlg->hide();
    Flush();
    m_driver.Clear();
    sCmdParam p;
    m_dlg->OnCmd(ZMsg::CORE_MONITOR_CHANGED, p);
    m_dlg->OnCmd(ZMsg::UpDateDevList, p);   // dev-1 is listed: nothing
    // One mail and not two: the dialog is hidden already, so no second mail follows from hiding
    // it.
    EXPECT_EQ(SentFor(7).size(), 1u);
    PointAt(0);   // hidden: ignored
    EXPECT_EQ(m_dlg->Received(), 0);
}

} // namespace
