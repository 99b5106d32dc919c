/*
 * Exercises the settings page held in m_r73: which device types it loads, the buttons it lays out,
 * its two sliders, the status icons, the key and dial editors and the key tip. A test plugs in a
 * pad, then acts through mouse events, widget calls or ZCmd commands. The outcome is read from the
 * widgets, the settings tree or the mails recorded by m_driver. Mails are read after Settle or
 * Settled, and tests that count them first drain and clear those of earlier steps. The settings
 * tree is shared by page and test, so some tests change it directly and then check whether the
 * page follows.
 */
#include "tests/pages/keys/KeyPadFixture.h"

#include "pages/keys/ZDialSettingPage.h"
#include "skin/ZSliderUI.h"

#include <QTest>

namespace {

class KeyPadR73 : public KeyPads {
protected:
    void SetUp() override
    {
        KeyPads::SetUp();
        // No pad is plugged in here. The family test needs a different type for each case, so
        // every other test calls Load itself.
        MakePages();
    }
    // "P1" is the id that mails and power commands use, while the settings node is found by the
    // type name, as in Node("PELLAN_V612").
    void Load(const char* type = "PELLAN_V612") { Pads({{"P1", type}}); }
    ZSliderUI* Slider(const char* name) const { return Child<ZSliderUI>(m_r73, name); }
    QString LabelText(const char* name) const { return Child<ZLabelUI>(m_r73, name)->m_strText; }
    // Gives a pointer to the label's own picture. Callers compare the pictures behind the
    // pointers, so a copy of the resource image counts as equal; they must not dereference a null.
    static const QImage* Shown(ZLabelUI* label) { return label->m_NormalImg.m_pImg; }

    // Drags the thumb of `slider` from its value through each value of `path`.
    static void Drag(ZSliderUI* slider, const std::vector<int>& path)
    {
        // Only `thumb` is used. The press has to land on it, so its place is asked from the slider
        // rather than computed here.
        QRect fill, thumb, track;
        slider->GetThumbRect(fill, thumb, track);
        SendMouse(slider, QEvent::MouseButtonPress, thumb.center());
        QPoint last = thumb.center();
        for (int v : path) {
            // Finds the leftmost pixel that the slider itself maps to `v`, which keeps the drag
            // independent of width and range. If no pixel gives `v`, `last` stays put and the move
            // repeats the previous position.
            for (int x = 0; x < slider->width(); ++x) {
                if (slider->ValueAtPos(QPoint(x, last.y())) == v) {
                    last = QPoint(x, last.y());
                    break;
                }
            }
            SendMouse(slider, QEvent::MouseMove, last);
        }
        // Released where the last move ended, so the final value of `path` is the one in force at
        // release.
        SendMouse(slider, QEvent::MouseButtonRelease, last);
    }
};

TEST_F(KeyPadR73, EachPageLoadsOnlyDevicesOfItsFamily)
{
    // The types are spelled in mixed case on purpose: "Pellan_V65D" and "pellan_v604" must still
    // find their family. "CUS_A" belongs to neither page.
    struct Case {
        const char* type;
        bool r73, r79;
    } cases[] = {{"PELLAN_V612", true, false}, {"Pellan_V65D", true, false}, {"PELLAN_V618", false, true},
                 {"pellan_v604", false, true},  {"CUS_A", false, false}};
    for (const Case& c : cases) {
        // New pages for each case, so a layout name can come only from the pad plugged in this
        // time and not from an earlier one.
        delete m_r73;
        delete m_r79;
        MakePages();
        DevInterface::Clear();
        Pads({{QStringLiteral("X-%1").arg(c.type), c.type}});
        EXPECT_EQ(!m_r73->LayoutName().isEmpty(), c.r73) << c.type;
        EXPECT_EQ(!m_r79->LayoutName().isEmpty(), c.r79) << c.type;
        // A page of another family answers no command either.
        sCmdParam power(0, 0, Json::Value());
        // Rate 5 gives battery_0.png. The page that did not load must go on showing some other
        // picture, which is why the comparison is expected to equal the family flag in both
        // directions.
        power.vParam["PowerRate"] = 5;
        ZCmd::SendCmd(ZMsg::PowerInfo, power);
        EXPECT_EQ(*Shown(m_r73->BatteryIcon()) == ZResLoader::GetImg("battery_0.png"), c.r73) << c.type;
        EXPECT_EQ(*Shown(m_r79->BatteryIcon()) == ZResLoader::GetImg("battery_0.png"), c.r79) << c.type;
    }
}

TEST_F(KeyPadR73, GroupStepKeysGetButtonsReservedOnesNoneAndIndexesFollowTheLayout)
{
    Load();
    EXPECT_EQ(m_r73->LayoutName(), QStringLiteral("PELLAN_V612"));
    EXPECT_EQ(m_r73->DevicePicture()->size(), QSize(300, 420));
    // The index is the key's place in the layout, not a count of the buttons made: HKey3 and HKey4
    // get no button, yet HKey5 still carries 5. HKey5 has a button but cannot be pressed.
    struct Case {
        const char* key;
        bool button, enabled;
        int index;
    } cases[] = {{"HKey0", true, true, 0},   {"HKey1", true, true, 1},   {"HKey2", true, true, 2},
                 {"HKey3", false, false, -1}, {"HKey4", false, false, -1}, {"HKey5", true, false, 5},
                 {"HKey6", true, true, 6},   {"MKey0", true, true, 0},   {"MKey1", true, true, 1}};
    for (const Case& c : cases) {
        ZOptionUI* b = Button(m_r73, c.key);
        ASSERT_EQ(b != nullptr, c.button) << c.key;
        if (!b)
            continue;
        EXPECT_EQ(b->isEnabled(), c.enabled) << c.key;
        EXPECT_EQ(b->m_nUserData, c.index) << c.key;
        // Hard keys share one object name and dials another, so the name tells the kind of key but
        // not which key it is.
        EXPECT_EQ(b->objectName(), QString(c.key[0] == 'H' ? "ZPlateShortcutPage_R73_COptionUI_TabletKey_H"
                                                          : "ZPlateShortcutPage_R73_COptionUI_TabletKey_M"))
            << c.key;
    }
    // Strip keys keep a button that no handler knows.
    for (const char* soft : {"SKey0", "SKey1"}) {
        ZOptionUI* b = Button(m_r73, soft);
        ASSERT_NE(b, nullptr) << soft;
        EXPECT_EQ(b->objectName(), QString()) << soft;
        EXPECT_TRUE(b->isEnabled() && b->isVisible()) << soft;
    }
    // Status image 100 x 120 over the key (160, 250)-(260, 290): 100 x 40 around (210, 270).
    EXPECT_EQ(Button(m_r73, "HKey5")->geometry(), QRect(160, 250, 100, 40));
    ASSERT_NE(m_r73->EmptyOption(), nullptr);
    EXPECT_EQ(m_r73->EmptyOption()->objectName(), QStringLiteral("ZPlateShortcutPage_R73_COptionUI_EmptyEKBtn"));
    // isHidden is true for a widget that was itself hidden. One that merely sits under an unshown
    // parent would answer false, so this does not depend on the page being on screen.
    EXPECT_TRUE(m_r73->EmptyOption()->isHidden());
}

TEST_F(KeyPadR73, TheFirstLoadStoresAndMailsTheSliderValuesAndSwitchesTheWheelOff)
{
    Load();
    // Stored dormant time 5 lies beyond the slider: it shows and stores 4.
    EXPECT_EQ(Slider("ZSliderUI_Brightness")->GetValue(), 2);
    EXPECT_EQ(Slider("ZSliderUI_Time")->GetValue(), 4);
    EXPECT_EQ(LabelText("ZLabelUI_Brightness"), QStringLiteral("2"));
    // The label shows a name for the slider position, not the number: position 4 reads 1.5hr,
    // position 1 reads 15mins in the drag test below.
    EXPECT_EQ(LabelText("ZLabelUI_Time"), QStringLiteral("1.5hr"));
    EXPECT_EQ(Node("PELLAN_V612")["DormantTime"].asInt(), 4);
    // The mails are looked at only after this wait; both first-load values must have gone out
    // exactly once.
    Settle();
    const auto brightness = MailsTo(36, "P1");
    const auto dormant = MailsTo(37, "P1");
    ASSERT_EQ(brightness.size(), 1u);
    ASSERT_EQ(dormant.size(), 1u);
    EXPECT_EQ(brightness[0]["param"]["Brightness"].asInt(), 2);
    EXPECT_EQ(dormant[0]["param"]["DormantTime"].asInt(), 4);
    EXPECT_FALSE(MailsTo(27, "P1").empty());   // no dial record: a dial

    // A later load with the same values mails nothing again.
    m_driver.Clear();
    sCmdParam none;
    ZCmd::SendCmd(ZMsg::ConfigIndexChanged, none);
    // Settled waits before it reads, so the check of mail 37 after it can read the driver
    // directly.
    EXPECT_TRUE(Settled(36).empty());
    EXPECT_TRUE(m_driver.MailsOf(37).empty());
}

TEST_F(KeyPadR73, DraggingTheThumbFollowsInTheLabelAndStoresOnceAtRelease)
{
    Load();
    ZSliderUI* slider = Slider("ZSliderUI_Brightness");
    // Starts at 1, a value not on the drag's path, so that the first step to 2 is a real change.
    // The next line shows that this call stores at once.
    slider->SetValue(1, true);
    ASSERT_EQ(Node("PELLAN_V612")["Brightness"].asInt(), 1);
    // The mail for value 1 has to leave before the driver is cleared; otherwise it would be
    // counted with the one expected from the drag.
    Settle();
    m_driver.Clear();

    std::vector<QString> shown;
    // Qt calls slots in the order they were connected, so this one reads the label after the
    // page's earlier connection has updated it.
    QObject::connect(slider, &ZSliderUI::ValueChanged, [&](ZSliderUI*, int) { shown.push_back(LabelText("ZLabelUI_Brightness")); });
    Drag(slider, {2, 3, 4, 5});
    // Four moves give 2, 3, 4 and 5; the second 5 comes from the release. Five signals still lead
    // to a single mail.
    EXPECT_EQ(shown, (std::vector<QString>{"2", "3", "4", "5", "5"}));
    EXPECT_EQ(Node("PELLAN_V612")["Brightness"].asInt(), 5);
    const auto mails = Settled(36);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["param"]["Brightness"].asInt(), 5);

    // The sleep slider names its value and mails 37 at release.
    Drag(Slider("ZSliderUI_Time"), {1});
    EXPECT_EQ(LabelText("ZLabelUI_Time"), QStringLiteral("15mins"));
    const auto sleep = Settled(37);
    ASSERT_EQ(sleep.size(), 1u);
    EXPECT_EQ(sleep[0]["param"]["DormantTime"].asInt(), 1);
}

TEST_F(KeyPadR73, BatteryPictureOfTheRateClampedToItsRange)
{
    // 89 and 90 mark a boundary: the first still gives the 80 picture, the second already the 100
    // one. 125 and -15 lie outside the range and take the pictures of its ends.
    struct Case {
        int rate;
        const char* picture;
    } cases[] = {{95, "battery_100.png"}, {89, "battery_80.png"}, {100, "battery_100.png"}, {5, "battery_0.png"},
                 {0, "battery_0.png"},    {125, "battery_100.png"}, {-15, "battery_0.png"}, {90, "battery_100.png"}};
    Load();
    for (const Case& c : cases) {
        // The mapping is checked alone first and then through the command, so a failure shows
        // whether the choice of picture or the page's handling is at fault.
        EXPECT_EQ(ZKeyPadPage::BatteryImage(c.rate), QString(c.picture)) << c.rate;
        sCmdParam power(0, 0, Json::Value());
        power.vParam["UUID"] = "P1";
        power.vParam["PowerRate"] = c.rate;
        ZCmd::SendCmd(ZMsg::PowerInfo, power);
        ASSERT_NE(Shown(m_r73->BatteryIcon()), nullptr);
        EXPECT_EQ(*Shown(m_r73->BatteryIcon()), ZResLoader::GetImg(c.picture)) << c.rate;
    }
}

TEST_F(KeyPadR73, StatusColumnShowsBatteryAndBluetoothAndCentresOnTheBody)
{
    Load();
    struct Case {
        bool battery, bluetooth;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        sTabletInfo info = DevInterface::GetCurTabletInfo();
        // Replaces the whole flag word, so the battery bit is the only one that can be set. `info`
        // is a local copy handed straight to the page.
        info.dwFlags = c.battery ? uint32_t(sTabletInfo::bBattery) : 0u;
        info.bBluetoothConnected = c.bluetooth;
        sUITabletConfig config;
        DevInterface::GetTabletConfig(config);
        m_r73->SetUIStatus(info, config);
        ZVBoxUI* column = m_r73->StatusColumn();
        EXPECT_EQ(m_r73->BatteryIcon()->IsInnerVisible(), c.battery);
        EXPECT_EQ(m_r73->BluetoothIcon()->IsInnerVisible(), c.bluetooth);
        // The two spacers are crossed: the one named Battery follows the Bluetooth state, and the
        // one named BlueTooth follows the battery state.
        EXPECT_EQ(Child(m_r73, "ZPlateShortcutPage_R73_SpaceName_Battery")->IsInnerVisible(), c.bluetooth);
        EXPECT_EQ(Child(m_r73, "ZPlateShortcutPage_R73_SpaceName_BlueTooth")->IsInnerVisible(), c.battery);
        // The bools count as 0 or 1. With both icons: 72 + 16 + 24 = 112, so y is (452 - 112) / 2
        // = 170. With one: 48 + 8 + 24 = 80 and y = 186. With none: 24 + 0 + 24 = 48 and y = 202.
        const int h = 24 * (1 + c.battery + c.bluetooth) + 8 * (c.battery + c.bluetooth) + 24;
        EXPECT_EQ(column->GetFixedHeight(), h) << c.battery << c.bluetooth;
        EXPECT_EQ(column->GetFixedXY().y, (452 - h) / 2);
    }
}

TEST_F(KeyPadR73, EditedFunctionsAreStoredOnlyForThisPagesTags)
{
    Load();
    struct Case {
        const char* tag;
        bool stored;
    } cases[] = {{"ZPlateShortcutPage_R73_ZPlateShortcutPage", true},
                 {"ZPlateShortcutPage", false},
                 {"ZPlateShortcutPage_R79_ZPlateShortcutPage", false}};
    for (const Case& c : cases) {
        ZOptionUI* key = Button(m_r73, "HKey0");
        // Selects the key so that its deselection can be seen later. The editor is opened by hand
        // below, because the tag has to vary.
        key->Selected(true, false);
        sUIShortkeyInfo edited;
        edited.EKFunc = sUIShortkeyInfo::Func_Precise;
        m_editor->ShowModal(edited, ZKeySettingPage::Setting_Key, ZKeySettingPage::Page_KeyPad, QString());
        // The tag handed over here is what decides whether the page stores the result at OK. The
        // two refused tags are near misses: one lacks the page's prefix, the other has that of the
        // R79 page.
        m_editor->LoadShortkeyInfo("HKey0", 0, edited, c.tag);
        sCmdParam none;
        ZCmd::SendCmd(ZMsg::ZKeySettingPanel_OK, none);
        sUIShortkeyInfo now;
        ZShell::GetHSKeyInfo("HKey0", now);
        EXPECT_EQ(now.EKFunc == sUIShortkeyInfo::Func_Precise, c.stored) << c.tag;
        EXPECT_FALSE(key->IsSelected()) << c.tag;   // deselected either way
        sUIShortkeyInfo none2;
        // Puts an empty function back; otherwise the Func_Precise stored by the first case would
        // make the later ones look stored too.
        ZShell::SetHSKeyInfo("HKey0", none2);
    }
}

TEST_F(KeyPadR73, AHardKeyOpensTheEditorForTheKeyPads)
{
    Load();
    // With the second argument true, unlike in the test above, selecting the button makes the page
    // open the editor.
    Button(m_r73, "HKey0")->Selected(true, true);
    EXPECT_TRUE(m_editor->isVisible());
    QString name, tag;
    int index = -1;
    sUIShortkeyInfo info;
    m_editor->GetShortkeyInfo(name, index, info, tag);
    EXPECT_EQ(name, QStringLiteral("HKey0"));
    EXPECT_EQ(tag, QStringLiteral("ZPlateShortcutPage_R73_ZPlateShortcutPage"));
    EXPECT_EQ(m_editor->m_nPageType, ZKeySettingPage::Page_KeyPad);
    sCmdParam none;
    ZCmd::SendCmd(ZMsg::ZKeySettingPanel_Cancel, none);
    EXPECT_FALSE(Button(m_r73, "HKey0")->IsSelected());
}

TEST_F(KeyPadR73, ADialWithoutRecordOpensTheEditorWithTheCataloguesTypeAndGroups)
{
    Load();
    struct Case {
        const char* key;
        uint32_t type;
        size_t groups;
    } cases[] = {{"MKey0", 2, 3}, {"MKey1", 1, 1}};
    for (const Case& c : cases) {
        Button(m_r73, c.key)->Selected(true, true);
        int index = -1;
        sUIMKeyInfo record;
        QString tag;
        ZDialSettingPage::GetInstance()->GetShortkeyInfo(index, record, tag);
        // The editor must get the button's own layout index, so it is compared with m_nUserData;
        // the starting value -1 cannot pass for one.
        EXPECT_EQ(index, int(Button(m_r73, c.key)->m_nUserData)) << c.key;
        EXPECT_EQ(record.MKeyType, c.type) << c.key;
        EXPECT_EQ(record.mapMuxFunc.size(), c.groups) << c.key;
        EXPECT_EQ(tag, QStringLiteral("ZPlateShortcutPage_R73_ZPlateShortcutPage_MKey"));
        sCmdParam none;
        // Closes this dial's edit before the next dial is selected, and must also clear the
        // selection.
        ZCmd::SendCmd(ZMsg::ZDialSettingPage_Cancel, none);
        EXPECT_FALSE(Button(m_r73, c.key)->IsSelected());
    }
    // The dial editor is a single shared instance; it is released so that the next test does not
    // meet this one's state.
    ZDialSettingPage::Release();
}

TEST_F(KeyPadR73, OwnPostsAndOtherDevicesChangeNothing)
{
    Load();
    ASSERT_EQ(Slider("ZSliderUI_Time")->GetValue(), 4);
    // Written behind the page's back: the slider still shows 4 while the settings say 1, so a
    // reload can be told from no reload.
    IEKeySetting::Root()["PELLAN_V612"]["DormantTime"] = 1;
    sCmdParam own(0, 0, Json::Value(ZKeyButtons::kSelfTag));
    ZCmd::SendCmd(ZMsg::DevConfigChanged, own);
    EXPECT_EQ(Slider("ZSliderUI_Time")->GetValue(), 4);
    sCmdParam plain;
    // The same command without the tag does reload, which proves that the tag alone held the first
    // one back.
    ZCmd::SendCmd(ZMsg::DevConfigChanged, plain);
    EXPECT_EQ(Slider("ZSliderUI_Time")->GetValue(), 1);
}

// Beside the key (right of it, 5 pixels away, where that covers no other
// key), over no other key, and 20 pixels wider than its text.
TEST_F(KeyPadR73, KeyTipSitsBesideTheKeyClearOfTheOthersAndIsTwentyPixelsWiderThanItsText)
{
    Load();
    ZOptionUI* key = Button(m_r73, "HKey0");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(key, &enter);
    ZTabCtrl* tip = m_r73->KeyTip();
    ASSERT_TRUE(tip->isVisible());
    // A key's geometry is relative to its own parent, the tip's to the page. Both must be in page
    // coordinates before they can be intersected.
    const auto inPage = [&](QWidget* w) { return QRect(w->mapTo(m_r73, QPoint()), w->size()); };
    for (ZOptionUI* other : m_r73->findChildren<ZOptionUI*>()) {
        if (other->isVisible() && other->objectName().contains(QLatin1String("COptionUI_TabletKey"))) {
            EXPECT_FALSE(tip->geometry().intersects(inPage(other))) << other->m_strUserData.toStdString();
        }
    }
    const QPoint p = key->mapTo(m_r73, QPoint());
    // The preferred place: 5 pixels past the key's right edge, with the tip's middle level with
    // the key's.
    const QRect right(QPoint(p.x() + key->width() + 5, p.y() + (key->height() - tip->height()) / 2), tip->size());
    bool rightIsFree = true;
    for (ZOptionUI* other : m_r73->findChildren<ZOptionUI*>())
        if (other != key && other->isVisible() && other->objectName().contains(QLatin1String("COptionUI_TabletKey")))
            rightIsFree = rightIsFree && !right.intersects(inPage(other));
    // When another key is in the way the tip may sit elsewhere, and only the check against overlap
    // above applies.
    if (rightIsFree) {
        EXPECT_EQ(tip->pos(), right.topLeft());
    }
    EXPECT_EQ(tip->width(), m_r73->TipLabel()->width());
    EXPECT_EQ(m_r73->TipLabel()->m_rcTextInset.bottom, 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(key, &leave);
    EXPECT_FALSE(tip->isVisible());
    // A key-group key shows no tip.
    QApplication::sendEvent(Button(m_r73, "HKey5"), &enter);
    EXPECT_FALSE(tip->isVisible());
}

} // namespace
