/*
 * Checks the pressure page, its test area and the advanced pop-up against the stored pen
 * configuration. In the page tests, button clicks and bus messages change the stored curve, which
 * the editor handles and the sample stroke then reflect. Strokes get their pressure either from
 * tablet events sent to the page or, for the mouse, from the pressure channel, and a tablet
 * pressure held by the area shuts the mouse out. The pop-up tests work on a singleton that stores
 * its slider value on commit and drops it on cancel.
 */
#include "tests/pages/device/PenPageFixture.h"

#include "common/ipc/PressureChannel.h"
#include "model/ZShell.h"
#include "pages/device/ZPressureControlUI.h"
#include "pages/device/ZPressurePage.h"
#include "pages/device/ZPressureTestUI.h"
#include "pages/device/ZSeniorSettingPage.h"
#include "skin/ZButton.h"
#include "skin/ZProgressBar.h"
#include "skin/ZSliderUI.h"

#include <QCursor>
#include <QTabletEvent>

namespace {

class Pressure : public PenPage {
protected:
    void SetUp() override
    {
        PenPage::SetUp();
        m_page = new ZPressurePage(&m_window);
        m_page->setGeometry(400, 0, 353, 670);
        m_page->show();
        sCmdParam none;
        // The page is created after the base fixture, so this message makes it load the current
        // pen before a test looks at it.
        ZCmd::SendCmd(ZMsg::ReLoadPen, none);
    }
    void TearDown() override
    {
        // The page is a child of m_window, but deleting it here takes it out of its parent, so it
        // is not deleted twice. It has to go before the base fixture is taken down.
        delete m_page;
        ZSeniorSettingPage::Release();
        PenPage::TearDown();
    }
    void Click(const QString& name)
    {
        // Buttons are found by object name and their signal is emitted directly, so visibility and
        // mouse position play no part. A failed ASSERT leaves only this helper, and the calling
        // test goes on.
        auto* b = m_page->findChild<ZButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        emit b->clicked();
    }
    // Pixels of a canvas column that are not the background.
    static int Painted(const QImage& img, int x)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            n += img.pixelColor(x, y) != QColor(92, 92, 92);
        return n;
    }
    QImage Sample() const { return m_page->TestUI()->Canvas()->toImage(); }
    void Tablet(QEvent::Type type, QPoint local, qreal pressure)
    {
        // The point is given in the test area's coordinates while the event goes to the page. The
        // global position and the real cursor are therefore both set to the matching screen point.
        const QPointF global = m_page->TestUI()->mapToGlobal(local);
        QCursor::setPos(global.toPoint());
        QTabletEvent e(type, QPointF(local), global, QTabletEvent::Stylus, QTabletEvent::Pen, pressure, 0, 0, 0, 0, 0,
                       Qt::NoModifier, 1, Qt::LeftButton, type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(m_page, &e);
    }

    ZPressurePage* m_page = nullptr;
};

TEST_F(Pressure, PresetsStoreTheirCurvesInDeviceUnits)
{
    struct Case {
        const char* button;
        std::vector<int> curve;
    };
    // The default handles lie on the diagonal at thirds of the maximum: 8191 / 3 is cut to 2730,
    // and twice that is 5460. A curve is stored as x, y pairs of the three handles.
    const std::vector<int> thirds{0, 0, 2730, 2730, 5460, 5460};
    const Case cases[] = {
        {"ZPressurePage_ZButtonUI_Pressure1", {261, 0, 1394, 6230, 2919, 8016}},
        {"ZPressurePage_ZButtonUI_Pressure2", {261, 0, 3049, 5968, 5446, 7101}},
        {"ZPressurePage_ZButtonUI_Pressure3", thirds},
        {"ZPressurePage_ZButtonUI_Pressure4", {0, 0, 5489, 3136, 6230, 4226}},
        {"ZPressurePage_ZButtonUI_Pressure5", {0, 0, 6404, 1568, 6927, 2527}},
        {"ZPressurePage_ZButtonUI_Pressure1", {261, 0, 1394, 6230, 2919, 8016}},
        {"CButtonUI_DefualtCoefficient", thirds},
    };
    for (const Case& c : cases) {
        Click(QString::fromLatin1(c.button));
        EXPECT_EQ(Curve(Pen()), c.curve) << c.button;
        // The editor shows what was stored.
        const ZQX::POINT h1 = ZPressureControlUI::ToHandle(ZQX::POINT{c.curve[2], c.curve[3]}, 8191, 188, 188);
        EXPECT_EQ(m_page->ControlUI()->Handle(1).x, h1.x) << c.button;
        EXPECT_EQ(m_page->ControlUI()->Handle(1).y, h1.y) << c.button;
    }
    m_page->SetPressureCoefficient(9);
    EXPECT_EQ(Curve(Pen()), thirds);
}

TEST_F(Pressure, TheDefaultCurveOfADeviceWithoutMaximumUsesThirdsOf8191)
{
    sTabletInfo dev = DevInterface::GetCurTabletInfo();
    // A maximum of 0 would put every handle at 0, so 8191 is expected to take its place.
    dev.maxP = 0;
    DevInterface::SetCurTabletInfo(dev);
    m_page->OnDefualtCoefficient();
    EXPECT_EQ(Curve(Pen()), (std::vector<int>{0, 0, 2730, 2730, 5460, 5460}));
}

TEST_F(Pressure, AnEmptyCurveIsRepairedWhenShown)
{
    // The third handle is set, but the first two both lie at 0, and that is enough for the curve
    // to count as empty. Showing it also writes the default back to the pen configuration.
    StoreCurve({0, 0, 0, 0, 4000, 4000});
    sCmdParam none;
    ZCmd::SendCmd(ZMsg::DevConfigChanged, none);
    EXPECT_EQ(Curve(Pen()), (std::vector<int>{0, 0, 2730, 2730, 5460, 5460}));
    EXPECT_TRUE(m_page->TestUI()->IsSampleShown());
}

TEST_F(Pressure, TabletEventsDriveTheBarAndTheStroke)
{
    ZPressureTestUI* area = m_page->TestUI();
    ZVProgressBar* bar = m_page->ProBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(area->IsSampleShown());

    // A press of no pressure does nothing.
    Tablet(QEvent::TabletPress, QPoint(40, 40), 0);
    EXPECT_FALSE(area->IsDrawing());
    EXPECT_EQ(bar->GetValue(), 0u);

    // Pressure from 0 to 1 is scaled by 8191 and truncated: 0.5 gives 4095.5 and so 4095. The
    // first real press also replaces the sample with the user's own stroke.
    Tablet(QEvent::TabletPress, QPoint(40, 40), 0.5);
    EXPECT_TRUE(area->IsDrawing());
    EXPECT_FALSE(area->IsSampleShown());
    EXPECT_EQ(area->GetPressValue(), 4095);
    EXPECT_EQ(bar->GetValue(), 4095u);
    Tablet(QEvent::TabletMove, QPoint(120, 60), 1.0);
    EXPECT_EQ(bar->GetValue(), 8191u);
    // The width is the pressure value divided by 800, so full pressure draws about 10.2 pixels.
    // Column 80 lies between the two pen points and must show that stroke.
    EXPECT_NEAR(area->PenWidth(), 8191 / 800.0, 1e-6);
    EXPECT_GT(Painted(Sample(), 80), 5);

    // Mouse moves that come with the pen are left to the tablet road.
    Mouse(area, QEvent::MouseMove, QPoint(150, 150));
    EXPECT_EQ(Painted(Sample(), 150), 0);

    // Outside the area the bar drops and the area keeps its value.
    Tablet(QEvent::TabletMove, QPoint(300, 60), 0.7);
    EXPECT_EQ(bar->GetValue(), 0u);
    EXPECT_EQ(area->GetPressValue(), 8191);

    // The release sets the area's value back to 0. Without that the value would stay at 8191 and
    // keep blocking mouse strokes.
    Tablet(QEvent::TabletRelease, QPoint(120, 60), 0);
    EXPECT_FALSE(area->IsDrawing());
    EXPECT_EQ(area->GetPressValue(), 0);

    sCmdParam none;
    Tablet(QEvent::TabletPress, QPoint(40, 40), 0.5);
    // A device lost in the middle of a stroke sends no release, so the disconnect message has to
    // end the stroke and reset both the bar and the value.
    ZCmd::SendCmd(ZMsg::DevDisConnected, none);
    EXPECT_FALSE(area->IsDrawing());
    EXPECT_EQ(bar->GetValue(), 0u);
    EXPECT_EQ(area->GetPressValue(), 0);
}

TEST_F(Pressure, TheSampleStrokeFollowsTheStoredCurve)
{
    // The default curve is not applied: the width grows from thin to about 10 pixels.
    const QImage linear = Sample();
    EXPECT_LE(Painted(linear, 12), 3);
    EXPECT_GE(Painted(linear, 150), 9);
    EXPECT_EQ(Painted(linear, 170), 0);

    // The softest preset widens the stroke early.
    Click(QStringLiteral("ZPressurePage_ZButtonUI_Pressure1"));
    EXPECT_GT(Painted(Sample(), 50), Painted(linear, 50) + 2);

    Click(QStringLiteral("CButtonUI_Clear"));
    EXPECT_FALSE(m_page->TestUI()->IsSampleShown());
    EXPECT_EQ(Painted(Sample(), 100), 0);
}

// ---- the test area on its own ----

class PressureArea : public PenPage {
protected:
    void SetUp() override
    {
        PenPage::SetUp();
        // PaintedPixels counts whatever differs from this colour, so the two must stay equal, or
        // an empty canvas would count as painted.
        m_area.m_clrBK = QColor(92, 92, 92);
        m_area.resize(188, 188);
        m_area.SetProBar(&m_bar);
        m_bar.SetRange(8191);
        m_area.show();
    }
    static int PaintedPixels(const QPixmap* canvas)
    {
        const QImage img = canvas->toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) != QColor(92, 92, 92);
        return n;
    }
    ZPressureTestUI m_area;
    ZVProgressBar m_bar;
};

TEST_F(PressureArea, MouseStrokesTakeTheirPressureFromTheChannel)
{
    // The test writes through its own channel object and the area still reads the values, so the
    // two are linked by the channel alone. The 5000 reaches the bar unscaled although the maximum
    // is 16383, and gives a width of 5000 / 800 = 6.25.
    PressureChannel driverSide;
    driverSide.WitePressure(5000, 16383);
    Mouse(&m_area, QEvent::MouseButtonPress, QPoint(10, 10));
    Mouse(&m_area, QEvent::MouseMove, QPoint(100, 10));
    EXPECT_EQ(m_bar.GetValue(), 5000u);
    EXPECT_NEAR(m_area.PenWidth(), 5000 / 800.0, 1e-6);
    EXPECT_GT(PaintedPixels(m_area.Canvas()), 0);

    // A channel without a maximum reads as no pressure.
    driverSide.WitePressure(5000, 0);
    Mouse(&m_area, QEvent::MouseMove, QPoint(120, 10));
    EXPECT_EQ(m_bar.GetValue(), 0u);
    EXPECT_EQ(m_area.PenWidth(), 0);
    Mouse(&m_area, QEvent::MouseButtonRelease, QPoint(120, 10));
    EXPECT_FALSE(m_area.IsDrawing());
}

TEST_F(PressureArea, StrokesStayInsideAndOnlyWithoutATabletPressure)
{
    PressureChannel driverSide;
    driverSide.WitePressure(8000, 16383);
    // A tablet value other than 0 means the pen is at work, so the mouse press must not start a
    // second stroke, even with pressure waiting in the channel.
    m_area.SetPressValue(300);
    Mouse(&m_area, QEvent::MouseButtonPress, QPoint(10, 10));
    EXPECT_FALSE(m_area.IsDrawing());
    m_area.SetPressValue(0);

    Mouse(&m_area, QEvent::MouseButtonPress, QPoint(200, 10));
    EXPECT_FALSE(m_area.IsDrawing());
    Mouse(&m_area, QEvent::MouseButtonPress, QPoint(10, 10));
    ASSERT_TRUE(m_area.IsDrawing());
    // x 190 is outside the 188-pixel area. The move draws nothing but does not end the stroke, so
    // the next move inside can carry on.
    m_area.OnMouseMove(QPoint(190, 10));
    EXPECT_EQ(PaintedPixels(m_area.Canvas()), 0);
    // A step on the spot draws a dash from the last point kept.
    m_area.OnMouseMove(QPoint(10, 10));
    EXPECT_GT(PaintedPixels(m_area.Canvas()), 0);
    m_area.OnLButtonUp();
    EXPECT_FALSE(m_area.IsDrawing());
}

TEST_F(PressureArea, AResizeKeepsTheDrawingOnlyAtTheSameSize)
{
    m_area.DrawSinLine();
    ASSERT_TRUE(m_area.IsSampleShown());
    const int painted = PaintedPixels(m_area.Canvas());
    EXPECT_GT(painted, 100);
    m_area.resize(188, 188);
    EXPECT_EQ(PaintedPixels(m_area.Canvas()), painted);
    // A new size gives an empty canvas of that size, and the sample is not drawn again by the
    // resize itself.
    m_area.resize(150, 150);
    EXPECT_EQ(PaintedPixels(m_area.Canvas()), 0);
    EXPECT_EQ(m_area.Canvas()->size(), QSize(150, 150));
}

// ---- the advanced pop-up ----

class SeniorPopup : public PenPage {
protected:
    void SetUp() override
    {
        PenPage::SetUp();
        m_popup = ZSeniorSettingPage::GetInstance();
        // The singleton is put into the root as a floating child and hidden, so each test starts
        // with it closed and opens it itself.
        m_root->Add(m_popup);
        m_popup->SetFloat(true);
        m_popup->hide();
    }
    void TearDown() override
    {
        ZSeniorSettingPage::Release();
        PenPage::TearDown();
    }
    static void StoreSensitivity(int v)
    {
        // The whole configuration is read, changed in one field and written back, so the pen's
        // other settings survive.
        sUIPenConfig c = Pen();
        c.MaxPressSensitivity = v;
        DevInterface::ModifyPenCfg(c);
    }
    ZSeniorSettingPage* m_popup = nullptr;
};

TEST_F(SeniorPopup, OpensOnTheStoredValueClampedToTheSlider)
{
    // The slider runs from 1 to 8, so a stored 0 shows as 1 and a stored 9 as 8. Cancelling after
    // each round closes the pop-up before the next value is stored.
    for (auto [stored, shown] : {std::pair{1, 1}, {5, 5}, {0, 1}, {9, 8}}) {
        StoreSensitivity(stored);
        m_popup->ShowModal();
        EXPECT_TRUE(m_popup->isVisible());
        EXPECT_EQ(m_popup->Slider()->GetValue(), shown) << stored;
        m_popup->Cancel();
    }
    // The clamped value is what a commit stores.
    StoreSensitivity(9);
    m_popup->ShowModal();
    m_popup->OnOK();
    EXPECT_EQ(Pen().MaxPressSensitivity, 8);
}

TEST_F(SeniorPopup, APressOutsideCommitsAndAnswersAsTheDialEditor)
{
    m_popup->ShowModal();
    m_popup->Slider()->SetValue(6, false);
    BusLog log;
    // Messages still queued from the setup and from opening are delivered and dropped, so the
    // counts below cover only what the press causes.
    Deliver();
    log.seen.clear();
    QWidget* outside = m_root;
    Mouse(outside, QEvent::MouseButtonPress, QPoint(900, 600));
    EXPECT_FALSE(m_popup->isVisible());
    EXPECT_EQ(Pen().MaxPressSensitivity, 6);
    EXPECT_EQ(log.Count(ZMsg::ZDialSettingPage_OK), 1);
    // The configuration message is counted only after another delivery, whereas the OK answer was
    // already there before it.
    Deliver();
    EXPECT_EQ(log.Count(ZMsg::UIConfigChanged), 1);
    EXPECT_EQ(log.Count(ZMsg::ZDialSettingPage_Cancel), 0);
}

TEST_F(SeniorPopup, DeviceMessagesCancelWithoutStoring)
{
    StoreSensitivity(2);
    m_popup->ShowModal();
    // The slider is moved away from the stored 2, so a commit by mistake would show up as 7.
    m_popup->Slider()->SetValue(7, false);
    BusLog log;
    sCmdParam none;
    ZCmd::SendCmd(ZMsg::UpDateDevList, none);
    EXPECT_FALSE(m_popup->isVisible());
    Deliver();
    EXPECT_EQ(log.Count(ZMsg::ZDialSettingPage_Cancel), 1);
    EXPECT_EQ(Pen().MaxPressSensitivity, 2);
    // A press after closing reaches nobody's filter.
    Mouse(m_root, QEvent::MouseButtonPress, QPoint(900, 600));
    EXPECT_EQ(Pen().MaxPressSensitivity, 2);
}

TEST_F(SeniorPopup, TheAdvancedButtonOpensAndClosesIt)
{
    ZPressurePage page(&m_window);
    auto* button = page.findChild<ZButton*>(QStringLiteral("CButtonUI_SeniorSetting"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isHidden());
    // Each click must flip the state, and going round twice shows that the page still knows the
    // pop-up is closed after closing it itself. The button is hidden, but emitting its signal
    // works all the same.
    for (bool open : {true, false, true, false}) {
        emit button->clicked();
        EXPECT_EQ(m_popup->isVisible(), open);
    }
    // Closing it by a press elsewhere leaves the next click to open it.
    emit button->clicked();
    // This press closes the pop-up without the button. If the page kept its own open flag, the
    // next click would try to close it again instead of opening it.
    Mouse(m_root, QEvent::MouseButtonPress, QPoint(900, 600));
    EXPECT_FALSE(m_popup->isVisible());
    emit button->clicked();
    EXPECT_TRUE(m_popup->isVisible());
    m_popup->Cancel();
}

} // namespace
