#include "tests/pages/device/PenPageFixture.h"

#include "model/ZShell.h"
#include "pages/device/ZDigitalPenPage.h"
#include "pages/device/ZPenShortcutPage.h"
#include "pages/device/ZPressureControlUI.h"
#include "pages/device/ZPressurePage.h"
#include "pages/device/ZPressureTestUI.h"
#include "skin/ZButton.h"
#include "tests/support/OurModels.h"

#include <QTest>

namespace {

// Puts a real pen page into the window that the base fixture shares with the key editor.
class PenShortcut : public PenPage {
protected:
    void SetUp() override
    {
        PenPage::SetUp();
        m_page = new ZPenShortcutPage(&m_window);
        m_page->setGeometry(0, 60, 1000, 610);
        m_page->show();
        // A child created later lies on top of its siblings, so m_root is raised above the new
        // page again.
        m_root->raise();
        m_root->Relayout();
        sCmdParam none;
        // Has the page build its buttons for the current pen. SendCmd is handled before it
        // returns, so no Deliver is needed here.
        ZCmd::SendCmd(ZMsg::ReLoadPen, none);
    }
    // The curve some handle tests start from: a third and two thirds of 8191.
    static void UseThirdsCurve()
    {
        StoreCurve({0, 0, 2730, 2730, 5460, 5460});
        // The curve was written behind the page's back; this command makes it read the stored
        // points again.
        sCmdParam none;
        ZCmd::SendCmd(ZMsg::DevConfigChanged, none);
    }
    void TearDown() override
    {
        // The page goes first, while the device and the editor of the base fixture still exist.
        delete m_page;
        PenPage::TearDown();
    }
    std::vector<ZOptionUI*> Keys() const
    {
        // The buttons share one object name, and the key they stand for is in m_strUserData. The
        // pointers hold until the next rebuild.
        const QList<ZOptionUI*> keys = m_page->PenArea()->findChildren<ZOptionUI*>(QStringLiteral("COptionUI_PenKey"));
        return std::vector<ZOptionUI*>(keys.begin(), keys.end());
    }
    // Null means that the key has no button, which some tests expect.
    ZOptionUI* Key(const QString& name) const
    {
        for (ZOptionUI* k : Keys())
            if (k->m_strUserData == name)
                return k;
        return nullptr;
    }
    static sUIShortkeyInfo StoredKey(const QString& name)
    {
        // Reads the stored function and not the button, so a check shows what was really saved for
        // the current pen.
        sUIShortkeyInfo info;
        ZShell::GetPKeyInfo(name, info);
        return info;
    }

    ZPenShortcutPage* m_page = nullptr;
};

TEST_F(PenShortcut, KeysButTheFirstGetButtonsCentredOnTheirRectangles)
{
    EXPECT_EQ(m_page->PenArea()->size(), QSize(60, 300));
    const std::vector<ZOptionUI*> keys = Keys();
    ASSERT_EQ(keys.size(), 2u);
    ASSERT_NE(Key("HKey1"), nullptr);
    ASSERT_NE(Key("HKey2"), nullptr);
    EXPECT_EQ(Key("HKey0"), nullptr);
    // Status image 24 x 60: buttons of 24 x 20 around the centre (30, 110).
    EXPECT_EQ(Key("HKey1")->geometry(), QRect(18, 100, 24, 20));
    // The same column, 50 lower: 30 - 24 / 2 = 18 and 160 - 20 / 2 = 150.
    EXPECT_EQ(Key("HKey2")->geometry(), QRect(18, 150, 24, 20));
    EXPECT_NE(m_page->NoKeyOption(), nullptr);
    // A hidden option that is selected when no key is being edited, so the visible buttons can
    // then be unselected.
    EXPECT_TRUE(m_page->NoKeyOption()->isHidden());
}

TEST_F(PenShortcut, AReservedKeyHasNoButton)
{
    sUIShortkeyInfo reserved;
    reserved.EKFunc = sUIShortkeyInfo::Func_Reserved;
    ZShell::SetPKeyInfo(QStringLiteral("HKey2"), reserved);
    // Builds the buttons again from the stored functions. The reserved key drops out and its
    // neighbour stays.
    m_page->LoadDev();
    EXPECT_NE(Key("HKey1"), nullptr);
    EXPECT_EQ(Key("HKey2"), nullptr);
}

TEST_F(PenShortcut, KeysOpenTheEditorForThePenAndTheEraserAsSuch)
{
    struct Case {
        const char* key;
        ZKeySettingPage::emSettingType type;
    };
    // In this layout HKey1 is the eraser and HKey2 an ordinary key, and the editor has to open in
    // the matching mode.
    for (const Case& c : {Case{"HKey1", ZKeySettingPage::Setting_Eraser}, Case{"HKey2", ZKeySettingPage::Setting_Key}}) {
        ZOptionUI* key = Key(c.key);
        ASSERT_NE(key, nullptr);
        emit key->clicked();
        EXPECT_TRUE(m_editor->isVisible()) << c.key;
        EXPECT_EQ(m_editor->m_nSettingType, c.type) << c.key;
        EXPECT_EQ(m_editor->m_nPageType, ZKeySettingPage::Page_Pen) << c.key;
        EXPECT_EQ(m_editor->Edit().KeyName(), QString::fromLatin1(c.key));
        // The tag goes along with the result. By it the page tells its own edits from those of
        // other callers.
        EXPECT_EQ(m_editor->Edit().CallerTag(), QStringLiteral("ZPenShortcutPage"));
        m_editor->Cancel();
        Deliver();
        // After a cancel the selection goes back to the hidden option, so no button looks as if it
        // were still being edited.
        EXPECT_TRUE(m_page->NoKeyOption()->IsSelected()) << c.key;
    }
}

TEST_F(PenShortcut, TheEditorsHandBackIsStoredAndTheKeysRebuilt)
{
    emit Key("HKey2")->clicked();
    sUIShortkeyInfo right;
    right.EKFunc = sUIShortkeyInfo::Func_Mouse;
    right.MouseKeyFun = 5;
    // Fills the editor as if the user had chosen this function; OnOK then posts the result.
    m_editor->SetUIStatus(right);
    m_editor->OnOK();
    Deliver();
    EXPECT_EQ(StoredKey("HKey2").EKFunc, uint32_t(sUIShortkeyInfo::Func_Mouse));
    EXPECT_EQ(StoredKey("HKey2").MouseKeyFun, 5);
    // Rebuilt with no key selected.
    ASSERT_EQ(Keys().size(), 2u);
    // Fetched anew, because storing the key replaced the buttons.
    for (ZOptionUI* k : Keys())
        EXPECT_FALSE(k->IsSelected());
}

TEST_F(PenShortcut, AnotherCallersOrAHiddenPagesResultIsNotStored)
{
    const sUIShortkeyInfo before = StoredKey("HKey2");
    sUIShortkeyInfo other;
    other.EKFunc = sUIShortkeyInfo::Func_Mouse;
    other.MouseKeyFun = 5;
    // Another page edits a key of the same name. Just the tag differs, so nothing else can keep
    // the pen page from storing the result as its own.
    m_editor->ShowModal(other, ZKeySettingPage::Setting_Key, ZKeySettingPage::Page_Tablet, QStringLiteral("HKey2"));
    m_editor->LoadShortkeyInfo(QStringLiteral("HKey2"), 0, other, QStringLiteral("ZPlateShortcutPage"));
    m_editor->OnOK();
    Deliver();
    EXPECT_TRUE(StoredKey("HKey2") == before);
    for (ZOptionUI* k : Keys())
        EXPECT_FALSE(k->IsSelected());

    emit Key("HKey2")->clicked();
    m_editor->SetUIStatus(other);
    // This time the tag is right, but the page is hidden before the result arrives, and then it
    // must not store it either.
    m_page->hide();
    m_editor->OnOK();
    Deliver();
    EXPECT_TRUE(StoredKey("HKey2") == before);
}

TEST_F(PenShortcut, TheBubbleShowsTheKeysFunctionBesideIt)
{
    ZOptionUI* key = Key("HKey2");
    // Sent directly, so the test does not depend on where the mouse pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(key, &enter);
    ZLabelUI* bubble = m_page->Bubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isHidden());
    // Twenty pixels to the right of the button and level with its top, in the page's coordinates.
    EXPECT_EQ(bubble->pos(), key->mapTo(m_page, QPoint(key->width() + 20, 0)));
    EXPECT_GE(bubble->width(), 152);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(key, &leave);
    EXPECT_TRUE(bubble->isHidden());

    // The width is the text plus 40, kept between 152 and 500. A text of 111 needs 151 and gets
    // 152, 120 gives 160, and 460 just fits into 500. At 461 the bubble would need 501, so it
    // stays at 500 and the text is shortened.
    struct Case {
        int text, width;
        bool elide;
    };
    for (const Case& c : {Case{0, 152, false}, Case{111, 152, false}, Case{120, 160, false}, Case{460, 500, false},
                          Case{461, 500, true}, Case{600, 500, true}}) {
        bool elide = false;
        EXPECT_EQ(ZPenShortcutPage::BubbleWidth(c.text, elide), c.width) << c.text;
        EXPECT_EQ(elide, c.elide) << c.text;
    }
}

TEST_F(PenShortcut, ReloadCommandsRebuildTheKeysForTheCurrentPen)
{
    DevInterface::SetCurPen(99, false);   // a pen without a layout
    sCmdParam none;
    ZCmd::SendCmd(ZMsg::ReLoadPen, none);
    // A pen without a layout leaves no buttons behind from the pen before.
    EXPECT_TRUE(Keys().empty());
    DevInterface::SetCurPen(5, false);
    // The other command this time, as both have to rebuild the buttons.
    ZCmd::SendCmd(ZMsg::DevConfigChanged, none);
    EXPECT_EQ(Keys().size(), 2u);
}


// The curve editor's gesture, stored by this page and redrawn after the store.
TEST_F(PenShortcut, DraggingAHandleStoresTheCurveInDeviceUnits)
{
    UseThirdsCurve();
    ZPressureControlUI* editor = m_page->PressurePage()->ControlUI();
    ZPressureTestUI* area = m_page->PressurePage()->TestUI();
    // 2730 * 188 / 8191 is 62.7, cut to 62. The widget's y runs downwards, so the same pressure
    // lies at 188 - 62 = 126.
    EXPECT_EQ(editor->Handle(1).x, 62);
    EXPECT_EQ(editor->Handle(1).y, 126);
    BusLog log;

    Mouse(editor, QEvent::MouseButtonPress, QPoint(62, 126));
    // 32 pixels to the right and up, to the middle of the 188 wide field.
    Mouse(editor, QEvent::MouseMove, QPoint(94, 94));
    Mouse(editor, QEvent::MouseButtonRelease, QPoint(94, 94));
    // Empties the test area, so the sample seen at the end must have been drawn after the store.
    area->Clear();
    Deliver();
    const BusLog::Seen* posted = log.Last(ZMsg::PressureControlPointChanged);
    ASSERT_NE(posted, nullptr);
    const Json::Value& v = posted->param.vParam;
    EXPECT_EQ(v["Width"].asInt(), 188);
    // The command carries y counted from the bottom: the second handle lies at 63 from the top and
    // is reported as 188 - 63 = 125.
    EXPECT_EQ(v["PtX1"].asInt(), 94);
    EXPECT_EQ(v["PtY1"].asInt(), 94);
    EXPECT_EQ(v["PtX2"].asInt(), 125);
    EXPECT_EQ(v["PtY2"].asInt(), 125);
    // 94 * (8191 / 188) = 4095.5 and 125 * 43.57 = 5446.2.
    EXPECT_EQ(Curve(Pen()), (std::vector<int>{0, 0, 4095, 4095, 5446, 5446}));
    EXPECT_TRUE(area->IsSampleShown());
}

TEST_F(PenShortcut, APressBesideTheHandlesChangesNothing)
{
    UseThirdsCurve();
    ZPressureControlUI* editor = m_page->PressurePage()->ControlUI();
    BusLog log;
    // The handles lie at (0, 188), (62, 126) and (125, 63), so this press catches none of them and
    // the move that follows must not drag one.
    Mouse(editor, QEvent::MouseButtonPress, QPoint(150, 160));
    Mouse(editor, QEvent::MouseMove, QPoint(30, 30));
    Mouse(editor, QEvent::MouseButtonRelease, QPoint(30, 30));
    Deliver();
    EXPECT_EQ(log.Count(ZMsg::PressureControlPointChanged), 0);
    EXPECT_EQ(editor->Handle(2).x, 125);

    // A click on a handle without moving still reports it.
    Mouse(editor, QEvent::MouseButtonPress, QPoint(125, 63));
    Mouse(editor, QEvent::MouseButtonRelease, QPoint(125, 63));
    Deliver();
    ASSERT_EQ(log.Count(ZMsg::PressureControlPointChanged), 1);
    EXPECT_EQ(log.Last(ZMsg::PressureControlPointChanged)->param.vParam["PtX2"].asInt(), 125);
}

TEST_F(PenShortcut, WithoutAMaximumPressureTheHandlesKeepTheirPlaces)
{
    sTabletInfo dev = DevInterface::GetCurTabletInfo();
    // The scale is taken from the maximum pressure, and zero would mean a division by zero. The
    // handles must come out at 62 and 125, as they do with 8191.
    dev.maxP = 0;
    DevInterface::SetCurTabletInfo(dev);
    ZPressureControlUI editor;
    editor.setFixedSize(188, 188);
    editor.SetPoint(ZQX::POINT{0, 0}, ZQX::POINT{2730, 2730}, ZQX::POINT{5460, 5460});
    // Pressure 0 lies at the lower edge, which is y = 188.
    EXPECT_EQ(editor.Handle(0).y, 188);
    EXPECT_EQ(editor.Handle(1).x, 62);
    EXPECT_EQ(editor.Handle(2).x, 125);
    editor.grab();   // paints without a fault
}

// The pen page of one of our tablets, described as the driver describes it,
// with our pen layouts, pictures and factory settings.
class OurPens : public KeyEditor {
protected:
    void SetUp() override
    {
        KeyEditor::SetUp();
        ASSERT_TRUE(OurModels::Install());
        ASSERT_TRUE(m_driver.IsValid());
        CReqPack pack(ZVirtualDevice::kHeartbeatType);
        DevInterface::Instance()->HandlePack(pack);   // mails go to the stand-in from now on
        // The device has to be listed and described before it can be fetched by its id and made
        // the current one.
        Drive({List({{"T1", "CUS31_V633"}}), OurModels::Description("CUS31_V633", "T1")});
        sTabletInfo tablet;
        ASSERT_TRUE(DevInterface::GetDevInfo("T1", tablet));
        DevInterface::SetCurTabletInfoEx(tablet);
        m_page = new ZPenShortcutPage(&m_window);
        m_page->setGeometry(0, 60, 1000, 610);
        m_page->show();
        m_root->raise();
        m_root->Relayout();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the page never outlives the models it
        // draws.
        delete m_page;
        OurModels::Uninstall();
        KeyEditor::TearDown();
    }
    // The pen of that layout in use, as choosing it in the pen list does.
    void UsePen(const QString& layout)
    {
        // The layout's code is turned into the pen's id first. The command afterwards makes the
        // page follow the change.
        DevInterface::SetCurPen(IDevLayout::GetPenIDByRDCode(layout), false);
        sCmdParam none;
        ZCmd::SendCmd(ZMsg::ReLoadPen, none);
        Deliver();
    }
    ZOptionUI* Key(const QString& name) const
    {
        for (ZOptionUI* k : m_page->PenArea()->findChildren<ZOptionUI*>(QStringLiteral("COptionUI_PenKey")))
            if (k->m_strUserData == name)
                return k;
        return nullptr;
    }
    int KeyCount() const
    {
        return m_page->PenArea()->findChildren<ZOptionUI*>(QStringLiteral("COptionUI_PenKey")).size();
    }
    QString EditedKey() const
    {
        QString name, tag;
        int index = 0;
        sUIShortkeyInfo info;
        m_editor->GetShortkeyInfo(name, index, info, tag);
        // Gives the key's name only if the editor is open and was opened by this page. One
        // comparison thus checks visibility, caller and key together.
        return m_editor->isVisible() && tag == QLatin1String("ZPenShortcutPage") ? name : QString();
    }
    // Chooses the mouse panel in the open editor.
    void ChooseMouse() { UserClick(m_editor->findChild<ZOptionUI*>("ZKeySettingPage_COptionUI_MouseKeyPage")); }
    static uint32_t Stored(const QString& name)
    {
        sUIShortkeyInfo info;
        ZShell::GetPKeyInfo(name, info);
        return info.EKFunc;
    }

    DriverStandIn m_driver;
    ZPenShortcutPage* m_page = nullptr;
};

TEST_F(OurPens, EveryButtonOurPenLayoutsDrawOpensTheEditorAndKeepsItsFunction)
{
    for (const char* pen : {"PELLAN_P01", "PELLAN_P02", "PELLAN_P03", "PELLAN_P05"}) {
        SCOPED_TRACE(pen);
        UsePen(pen);
        sDevLayout layout;
        ASSERT_TRUE(DevInterface::GetPenMarkInfo(layout));
        ASSERT_FALSE(layout.HKeys.empty());   // the tip, then the buttons
        EXPECT_EQ(Key(layout.HKeys[0].KeyName), nullptr);   // the tip is no button
        // One button less than the layout has keys, because the tip gets none.
        EXPECT_EQ(KeyCount(), int(layout.HKeys.size()) - 1);
        for (size_t i = 1; i < layout.HKeys.size(); ++i) {
            const sDevKey& drawn = layout.HKeys[i];
            SCOPED_TRACE(drawn.KeyName.toStdString());
            // Fetched inside the loop: confirming the edit below rebuilds the buttons and makes
            // this pointer stale.
            ZOptionUI* key = Key(drawn.KeyName);
            ASSERT_NE(key, nullptr);
            EXPECT_FALSE(key->size().isEmpty());
            QTest::mouseClick(key, Qt::LeftButton);
            EXPECT_EQ(EditedKey(), drawn.KeyName);
            // The layout marks the eraser with function type 3; other types open the ordinary key
            // mode.
            EXPECT_EQ(m_editor->m_nSettingType,
                      drawn.FuncType == 3 ? ZKeySettingPage::Setting_Eraser : ZKeySettingPage::Setting_Key);
            ChooseMouse();
            QTest::mouseClick(m_page, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));   // outside: confirms
            Deliver();
            EXPECT_FALSE(m_editor->isVisible());
            EXPECT_EQ(Stored(drawn.KeyName), uint32_t(sUIShortkeyInfo::Func_Mouse));
        }
    }
}

TEST_F(OurPens, PressingAnotherButtonWhileOneIsEditedStoresTheFirstAndOpensTheOther)
{
    UsePen("PELLAN_P03");
    ASSERT_NE(Key("HKey1"), nullptr);
    ASSERT_NE(Key("HKey2"), nullptr);
    // Taken before the edit, to show later that the rebuild neither lost nor doubled a button.
    const int keys = KeyCount();
    QTest::mouseClick(Key("HKey1"), Qt::LeftButton);
    ASSERT_EQ(EditedKey(), "HKey1");
    ChooseMouse();

    // The press confirms the first key's edit; its hand-back rebuilds the buttons.
    QTest::mouseClick(Key("HKey2"), Qt::LeftButton);
    // Brings in the result of the first key, which rebuilds the buttons while the editor is
    // already on the second. That new edit has to survive the rebuild.
    Deliver();
    EXPECT_EQ(Stored("HKey1"), uint32_t(sUIShortkeyInfo::Func_Mouse));
    EXPECT_EQ(EditedKey(), "HKey2");
    EXPECT_EQ(KeyCount(), keys);

    // Rebuilt, the buttons still open the editor.
    m_editor->Cancel();
    Deliver();
    // Works on a button made by the rebuild, so it also shows that the new ones are connected to
    // the editor.
    QTest::mouseClick(Key("HKey1"), Qt::LeftButton);
    EXPECT_EQ(EditedKey(), "HKey1");
}

} // namespace
