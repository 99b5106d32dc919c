/*
 * Tests the work area page against the stored record of device CUS_A: an action or message has to
 * leave the record, the options, the number fields and the mapping picture in agreement. Page()
 * builds and shows the page over the store, has it load through DevConnected and then empties the
 * queue. Most messages go directly to OnCmd, so their effect can be checked without Deliver(). The
 * record keeps the area's fractions in device directions, while the fields and the picture show
 * them turned by the rotation angle.
 */
#include "tests/pages/device/AreaFixture.h"

#include "pages/device/ZScreenMappingUI.h"
#include "pages/device/ZWorkAreaPage.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZListUI.h"

namespace {

class WorkAreaPage : public AreaFixture {
protected:
    std::unique_ptr<ZWorkAreaPage> Page(const sUIAreaConfig& cfg)
    {
        Store(cfg);
        return Page();
    }
    // Over the store as it is.
    static std::unique_ptr<ZWorkAreaPage> Page()
    {
        auto page = std::make_unique<ZWorkAreaPage>();
        page->resize(1000, 560);
        page->show();
        // The page reads the store on this message, so a test has to write its record before
        // calling Page().
        Cmd(*page, ZMsg::DevConnected);
        ZCmd::DropPending();
        return page;
    }
    static void Cmd(ZWorkAreaPage& page, const QString& name, const Json::Value& v = Json::Value())
    {
        sCmdParam p(0, 0, v);
        page.OnCmd(name, p);
    }
    // The second argument makes the choice count as a user's pick, so the page stores the new
    // mode.
    static void ChooseMode(ZWorkAreaPage& page, int index) { page.AreaModeCombo()->SelectItem(index, true); }
    static ZOptionUI* Option(ZWorkAreaPage& page, const QString& name) { return page.findChild<ZOptionUI*>(name); }
    static QStringList Edits(ZWorkAreaPage& page)
    {
        QStringList out;
        // The order is top, bottom, left, right, and the expected lists below follow it: index 2
        // is the left field.
        for (const char* n : {"ZEditUI_Top", "ZEditUI_Bottom", "ZEditUI_Left", "ZEditUI_Right"})
            out << page.findChild<ZEditUI*>(QString::fromLatin1(n))->GetEdit()->text();
        return out;
    }
    static bool EditsShown(ZWorkAreaPage& page)
    {
        // isHidden() reads the box's own state, so the answer does not depend on whether its
        // parents are visible.
        return !page.findChild<QWidget*>(QStringLiteral("ZHBoxUI_Edits"))->isHidden();
    }
    void SetMonitor(bool on)
    {
        sTabletInfo info = DevInterface::GetCurTabletInfo();
        info.dwFlags = on ? (info.dwFlags | sTabletInfo::bMonitor) : (info.dwFlags & ~sTabletInfo::bMonitor);
        DevInterface::SetCurTabletInfo(info);
        // The page does not hear of the change from the queue; a test that wants a refresh sends
        // DevConfigChanged itself.
        ZCmd::DropPending();
    }
};

TEST_F(WorkAreaPage, AreaModesStoreTheirRecordAndShowFieldsOnlyForCustom)
{
    auto page = Page(sUIAreaConfig());
    EXPECT_FALSE(EditsShown(*page));

    ChooseMode(*page, 1);   // proportional to the 1920 x 1080 display, device 32000 x 20000
    sUIAreaConfig cfg = Stored();
    EXPECT_EQ(cfg.AreaModel, sUIAreaConfig::Area_ScreenRatio);
    EXPECT_NEAR(cfg.Left, 0.0f, 1e-5);
    EXPECT_NEAR(cfg.Right, 1.0f, 1e-5);
    // The device's ratio is 1.6 and the display's 1.778. At full width the height is 1.6 / 1.778 =
    // 0.9, centred from 0.05 to 0.95.
    EXPECT_NEAR(cfg.Top, 0.05f, 1e-4);
    EXPECT_NEAR(cfg.Bottom, 0.95f, 1e-4);
    EXPECT_FALSE(EditsShown(*page));
    const ZQX::RECT work = page->MappingUI()->RotatedWorkArea(), tablet = page->MappingUI()->TabletArea();
    EXPECT_LT(tablet.Height(), work.Height());

    ChooseMode(*page, 2);
    cfg = Stored();
    EXPECT_EQ(cfg.AreaModel, sUIAreaConfig::Area_Custom);
    EXPECT_NEAR(cfg.Top, 0.05f, 1e-4);   // fractions kept
    EXPECT_TRUE(EditsShown(*page));
    EXPECT_EQ(Edits(*page), (QStringList{"0.050", "0.950", "0.000", "1.000"}));

    ChooseMode(*page, 0);
    cfg = Stored();
    EXPECT_EQ(cfg.AreaModel, sUIAreaConfig::Area_Whole);
    // Unlike the change to custom, the whole tablet resets the fractions.
    EXPECT_EQ(cfg.Top, 0.0f);
    EXPECT_EQ(cfg.Bottom, 1.0f);
    EXPECT_FALSE(EditsShown(*page));
}

TEST_F(WorkAreaPage, CustomModeOfTheWholeAreaShowsZeroesAndOnes)
{
    auto page = Page(sUIAreaConfig());
    // The mapping picture posts this message when a drag starts on the whole tablet.
    Cmd(*page, ZMsg::SetTabAreaModelToCustomArea);
    EXPECT_EQ(Stored().AreaModel, sUIAreaConfig::Area_Custom);
    EXPECT_EQ(Edits(*page), (QStringList{"0.000", "1.000", "0.000", "1.000"}));
    EXPECT_EQ(page->AreaModeCombo()->GetCurSel(), 2);
}

// A mode other than the whole tablet and the display's proportions, also a
// whole one spelled as a real, is the custom area of the stored fractions,
// shown in the fields; an angle of no quarter turn selects no rotation and
// turns nothing: the page shows the area that the driver maps, and leaves the
// record as it is.
TEST_F(WorkAreaPage, AModeOrAngleOfNoOptionShowsTheStoredFractions)
{
    const struct {
        Json::Value mode;   // as the file spells it
        int angle;
        ZQX::RECTF shown;
        QStringList fields;   // top, bottom, left, right
    } rows[] = {
        {3, 0, {0.25f, 0.1f, 0.75f, 0.9f}, {"0.100", "0.900", "0.250", "0.750"}},
        {3, 45, {0.25f, 0.1f, 0.75f, 0.9f}, {"0.100", "0.900", "0.250", "0.750"}},
        {-1, 90, {0.1f, 0.25f, 0.9f, 0.75f}, {"0.250", "0.750", "0.100", "0.900"}},
        {2, 360, {0.25f, 0.1f, 0.75f, 0.9f}, {"0.100", "0.900", "0.250", "0.750"}},
        {2.0, 90, {0.1f, 0.25f, 0.9f, 0.75f}, {"0.250", "0.750", "0.100", "0.900"}},
        {3.0, 0, {0.25f, 0.1f, 0.75f, 0.9f}, {"0.100", "0.900", "0.250", "0.750"}},
        {2147483647, 2147483647, {0.25f, 0.1f, 0.75f, 0.9f}, {"0.100", "0.900", "0.250", "0.750"}},
        {-2147483647 - 1, -2147483647 - 1, {0.25f, 0.1f, 0.75f, 0.9f}, {"0.100", "0.900", "0.250", "0.750"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode.toStyledString() + std::to_string(row.angle));
        sUIAreaConfig cfg;
        cfg.RotateAngle = row.angle;
        cfg.Left = 0.25f, cfg.Top = 0.1f, cfg.Right = 0.75f, cfg.Bottom = 0.9f;
        Store(cfg);
        {
            // The mode goes straight into the tree, so that a real such as 2.0 reaches the page as
            // spelled. The inner block releases the lock before the page is built.
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root()["CUS_A"]["AreaModel"] = row.mode;
        }
        auto page = Page();
        EXPECT_EQ(page->AreaModeCombo()->GetCurSel(), 2);
        EXPECT_TRUE(EditsShown(*page));
        EXPECT_EQ(Edits(*page), row.fields);
        // For 45, 360 and the extreme angles none of the four may be selected.
        for (int angle : {0, 90, 180, 270})
            EXPECT_EQ(Option(*page, QStringLiteral("COptionUI_Rotate%1").arg(angle))->IsSelected(), angle == row.angle)
                << angle;
        const ZQX::RECTF shown = page->MappingUI()->GetRatioRectF();
        EXPECT_NEAR(shown.left, row.shown.left, 1e-6);
        EXPECT_NEAR(shown.top, row.shown.top, 1e-6);
        EXPECT_NEAR(shown.right, row.shown.right, 1e-6);
        EXPECT_NEAR(shown.bottom, row.shown.bottom, 1e-6);
        const sUIAreaConfig stored = Stored();
        EXPECT_EQ(stored.AreaModel, row.mode.asInt());
        EXPECT_EQ(stored.RotateAngle, row.angle);
        // Still the device's own fractions, also in the rows where the fields showed turned ones.
        EXPECT_EQ(stored.Left, 0.25f);
        EXPECT_EQ(stored.Bottom, 0.9f);
    }
}

TEST_F(WorkAreaPage, RotatingInScreenRatioModeRefitsAndTurnsThePicture)
{
    sUIAreaConfig cfg;
    cfg.AreaModel = sUIAreaConfig::Area_ScreenRatio;
    auto page = Page(cfg);
    Option(*page, QStringLiteral("COptionUI_Rotate90"))->Selected(true, true);
    const sUIAreaConfig stored = Stored();
    EXPECT_EQ(stored.RotateAngle, 90);
    // For a quarter turn the area's ratio on the device is 1080 / 1920 = 0.5625. At full height
    // its width is 0.5625 / 1.6 = 0.3516, centred from 0.3242 to 0.6758.
    EXPECT_NEAR(stored.Left, 0.3242f, 1e-3);
    EXPECT_NEAR(stored.Right, 0.6758f, 1e-3);
    EXPECT_EQ(stored.Top, 0.0f);
    EXPECT_EQ(stored.Bottom, 1.0f);
    const ZQX::RECT dev = page->MappingUI()->RotatedDevRect();
    EXPECT_LT(dev.Width(), dev.Height());
}

TEST_F(WorkAreaPage, DisplayHotKeyStepsThroughDisplaysAndAllOfThemOnATablet)
{
    Displays({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {3840, 0, 1920, 1080}});
    sUIAreaConfig cfg;
    cfg.ScreenNum = 2;
    cfg.ScreenMapAreaRight = 0.5f;
    auto page = Page(cfg);
    Cmd(*page, ZMsg::HotKeySwitchDisplay);
    // Display 2 is the last of three, so the next step is -1, all displays, and the one after that
    // is display 0.
    EXPECT_EQ(Stored().ScreenNum, -1);
    // All displays go with the full screen area, so the stored 0.5 is widened.
    EXPECT_EQ(Stored().ScreenMapAreaRight, 1.0f);
    Cmd(*page, ZMsg::HotKeySwitchDisplay);
    EXPECT_EQ(Stored().ScreenNum, 0);
    EXPECT_EQ(page->MappingUI()->SelectedScreen(), 0);

    SetMonitor(true);
    cfg.ScreenNum = 2;
    Store(cfg);
    Cmd(*page, ZMsg::HotKeySwitchDisplay);
    // A pen display skips the step for all displays. The result also shows that the step starts
    // from the stored 2: from the earlier 0 it would have led to 1.
    EXPECT_EQ(Stored().ScreenNum, 0);
}

TEST_F(WorkAreaPage, AllScreensOptionOnlyForTabletsWithSeveralDisplays)
{
    auto page = Page(sUIAreaConfig());
    ZOptionUI* all = Option(*page, QStringLiteral("COptionUI_AllScreen"));
    EXPECT_FALSE(all->isHidden());
    SetMonitor(true);
    Cmd(*page, ZMsg::DevConfigChanged);
    EXPECT_TRUE(all->isHidden());
    // The tablet flag is put back first, so that the single display alone accounts for the hidden
    // option.
    SetMonitor(false);
    Displays({{0, 0, 1920, 1080}});
    Cmd(*page, ZMsg::DevConfigChanged);
    EXPECT_TRUE(all->isHidden());
}

TEST_F(WorkAreaPage, AllScreensStoresTheFullScreenAreaAndBackToDisplayZero)
{
    sUIAreaConfig cfg;
    cfg.ScreenNum = 1;
    cfg.ScreenMapAreaLeft = 0.2f;
    auto page = Page(cfg);
    ZOptionUI* all = Option(*page, QStringLiteral("COptionUI_AllScreen"));
    all->Selected(true, true);
    EXPECT_EQ(Stored().ScreenNum, -1);
    EXPECT_EQ(Stored().ScreenMapAreaLeft, 0.0f);
    EXPECT_EQ(page->MappingUI()->ScreenArea(), page->MappingUI()->AllScreenRect());

    cfg = Stored();
    cfg.ScreenMapAreaRight = 0.7f;
    // Written behind the page's back: turning the option off has to start from the record in the
    // store and change just the display number.
    Store(cfg);
    all->Selected(false, true);
    EXPECT_EQ(Stored().ScreenNum, 0);
    EXPECT_EQ(Stored().ScreenMapAreaRight, 0.7f);   // the fractions stay
}

TEST_F(WorkAreaPage, ARecordForAllDisplaysWithAPartialAreaIsWidenedByTheFirstRefresh)
{
    sUIAreaConfig cfg;
    cfg.ScreenNum = -1;
    cfg.ScreenMapAreaLeft = 0.3f;
    cfg.ScreenMapAreaBottom = 0.6f;
    auto page = Page(cfg);
    // No option was touched: loading the page is enough to rewrite the record.
    const sUIAreaConfig stored = Stored();
    EXPECT_EQ(stored.ScreenNum, -1);
    EXPECT_EQ(stored.ScreenMapAreaLeft, 0.0f);
    EXPECT_EQ(stored.ScreenMapAreaBottom, 1.0f);
    EXPECT_TRUE(Option(*page, QStringLiteral("COptionUI_AllScreen"))->IsSelected());
}

TEST_F(WorkAreaPage, ClickedDisplayIsStoredAndRefitInScreenRatioMode)
{
    Displays({{0, 0, 1920, 1080}, {1920, 0, 1080, 1920}});
    sUIAreaConfig cfg;
    ZShell::SetScreenRatio(cfg);
    auto page = Page(cfg);
    Cmd(*page, ZMsg::SelectedScreenChanged, Json::Value(1));
    const sUIAreaConfig stored = Stored();
    EXPECT_EQ(stored.ScreenNum, 1);
    EXPECT_EQ(stored.Top, 0.0f);   // the portrait display gives a band across the height
    // The portrait ratio 0.5625 on the 1.6 device takes 0.5625 / 1.6 = 0.35 of the width.
    EXPECT_LT(stored.Right - stored.Left, 0.5f);
    EXPECT_EQ(page->MappingUI()->SelectedScreen(), 1);
}

TEST_F(WorkAreaPage, DragsRefreshTheFieldsAndAreStoredOnRelease)
{
    sUIAreaConfig cfg;
    cfg.AreaModel = sUIAreaConfig::Area_Custom;
    auto page = Page(cfg);
    sUIAreaConfig moved = cfg;
    moved.Left = 0.25f;
    // Loading a changed configuration into the picture alone stands for a drag: the picture is
    // ahead of the store until the release.
    page->MappingUI()->LoadConfig(moved);

    Json::Value v;
    v["LButtonUp"] = 0;
    v["IndexOfSelectedRect"] = 1;
    Cmd(*page, ZMsg::TabletMapAreaChanged, v);
    EXPECT_EQ(Edits(*page)[2], "0.250");
    // The button is still held, so the fields follow but the record keeps its old value.
    EXPECT_EQ(Stored().Left, 0.0f);

    v["LButtonUp"] = 1;
    Cmd(*page, ZMsg::TabletMapAreaChanged, v);
    EXPECT_EQ(Stored().Left, 0.25f);
}

TEST_F(WorkAreaPage, DriverStartChangesNothing)
{
    sUIAreaConfig cfg;
    cfg.Left = 0.1f;
    cfg.AreaModel = sUIAreaConfig::Area_Custom;
    auto page = Page(cfg);
    BusLog log;
    // A custom area with a left of 0.1 would show a reset or a refit, and the empty log shows that
    // nothing was announced.
    Cmd(*page, ZMsg::DriverHasOpen);
    Deliver();
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(Stored().Left, 0.1f);
}

TEST_F(WorkAreaPage, EveryDisplayChangeIsAnnouncedAndEachAnnouncementHandled)
{
    auto page = Page(sUIAreaConfig());
    BusLog log;
    Displays({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});   // one display changed
    Deliver();
    const std::vector<QString> names = log.Names();
    // More messages may follow the first three, so just a minimum is asked for and the order of
    // the first ones is checked.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], ZMsg::LumivexChanged);
    EXPECT_EQ(names[1], ZMsg::DPIChanged);
    EXPECT_EQ(names[2], ZMsg::UpdateVKeyWndPosition);
    // Each "LumivexChanged" reloads the page and asks for a new grab.
    EXPECT_EQ(log.Count(ZMsg::CaptureScreen), log.Count(ZMsg::LumivexChanged));
    // The second display still ends at the union's right edge, now with the proportions of the new
    // size.
    EXPECT_EQ(page->MappingUI()->Screens()[1].rc.right, page->MappingUI()->AllScreenRect().right);

    page.reset();   // the callback goes with the page
    BusLog after;
    Displays({{0, 0, 1920, 1080}});
    Deliver();
    // DPIChanged came from the page's own callback, so its absence shows that no callback outlives
    // the page.
    EXPECT_EQ(after.Count(ZMsg::DPIChanged), 0);
}

} // namespace
