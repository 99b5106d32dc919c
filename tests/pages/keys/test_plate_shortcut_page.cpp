// The express-key page: key buttons per device, the editors opened from them
// and what is stored from their answers, the key tip and the device commands.
#include "tests/pages/keys/ExpressPageFixture.h"

#include "model/ZShell.h"
#include "skin/ZMenuBar.h"

#include <QTabWidget>
#include <algorithm>

namespace {

// Returns int, not the signed difference type of std::count, so results compare directly with int
// literals.
int Count(const std::vector<int>& v, int x) { return int(std::count(v.begin(), v.end(), x)); }

} // namespace

// Goes through the models twice over: once counting buttons against the layout's key lists, then
// with assigned functions that take a button away or disable it.
TEST_F(ExpressPage, OneButtonPerEligibleKeyForEachDevice)
{
    for (const QString& model : Models()) {
        SCOPED_TRACE(model.toStdString());
        PlugModel(model);
        sDevLayout layout;
        ASSERT_TRUE(DevInterface::GetDevMarkInfo(layout));
        EXPECT_EQ(m_page->LayoutName(), model);
        EXPECT_EQ(m_page->DevicePicture()->size(), QSize(layout.width, layout.height));
        EXPECT_EQ(Keys("COptionUI_TabletKey_H").size(), int(layout.HKeys.size()));
        EXPECT_EQ(Keys("COptionUI_TabletKey_M").size(), int(layout.MKeys.size()));
        EXPECT_EQ(Keys("COptionUI_TabletKey_S").size(), int(layout.SKeys.size()));
        // Direct children are enough because the key buttons sit on the picture itself. The empty
        // option is left out, as it has no status image to size it.
        for (ZOptionUI* b : m_page->DevicePicture()->findChildren<ZOptionUI*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (b->objectName() != "COptionUI_EmptyEKBtn") {
                EXPECT_FALSE(b->size().isEmpty()) << b->m_strUserData.toStdString() << ": status image missing";
            }
        }
        ASSERT_TRUE(m_page->EmptyOption());
        EXPECT_TRUE(m_page->EmptyOption()->isHidden());
    }

    // Keys of the functions without a button lose theirs when the layout is built.
    PlugModel("CUS31_V633");
    // Three cases in one layout: the functions of HKey1 and HKey2 cost them their buttons, while
    // HKey3 keeps a disabled one.
    SetKeys({{"HKey1", Func(0x10000)}, {"HKey2", Func(0x80000000)}, {"HKey3", Func(0x20000000, 1)}});
    PlugModel("PELLAN_M160");   // another layout, then back: rebuilt
    PlugModel("CUS31_V633");
    QStringList hard;
    for (ZOptionUI* b : Keys("COptionUI_TabletKey_H"))
        hard << b->m_strUserData + "/" + QString::number(b->m_nUserData) + (b->isEnabled() ? "" : "/off");
    // Each entry reads name/number, with /off when disabled. The numbers keep their gaps: HKey3
    // carries 3 although it is the second button, so a button's number is the key's and not its
    // position.
    EXPECT_EQ(hard, QStringList({"HKey0/0", "HKey3/3/off", "HKey4/4", "HKey5/5", "HKey6/6", "HKey7/7"}));
}

TEST_F(ExpressPage, SwitchingApplicationsKeepsTheButtons)
{
    PlugModel("CUS31_V633");
    // A QPointer turns null when its button is deleted, so a rebuilt button cannot pass for the
    // old one by landing at the same address.
    QPointer<ZOptionUI> first = Key("HKey0");
    ASSERT_TRUE(first);
    DevInterface::CreateAppConfig("/Applications/Paint.app");
    DevInterface::SetCurCfg("/Applications/Paint.app");
    Command(ZMsg::ConfigIndexChanged);
    EXPECT_EQ(Key("HKey0"), first.data());
}

TEST_F(ExpressPage, KeyAssignedThroughTheEditorIsStoredInTheCurrentGroupAndMailed)
{
    PlugModel("CUS31_V633");
    // Group 1 is chosen so that a store into group 0 by mistake would show in the check of group 0
    // further down.
    DevInterface::SelectKeyGroup(1);
    Deliver();
    // Takes out what plugging and the group change sent, so that the mail 4 counted later belongs
    // to the edit.
    Sent();
    m_driver.Clear();

    ZOptionUI* key = Key("HKey2");
    Click(key);
    ASSERT_TRUE(m_keyEditor->isVisible());
    EXPECT_TRUE(key->IsSelected());
    QString name, tag;
    int index = -1;
    sUIShortkeyInfo loaded;
    m_keyEditor->GetShortkeyInfo(name, index, loaded, tag);
    EXPECT_EQ(name, "HKey2");
    EXPECT_EQ(tag, "ZPlateShortcutPage");
    // The editor does not cover the key: it opens left of it when it would.
    const QPoint p = key->mapTo(m_page, QPoint(0, 0));
    // Either the editor starts at least 50 pixels right of the key's right edge, or its own right
    // edge ends 10 pixels before the key's left edge.
    EXPECT_TRUE(m_keyEditor->GetFixedXY().x >= p.x() + key->width() + 50 ||
                m_keyEditor->GetFixedXY().x == p.x() - m_keyEditor->GetFixedWidth() - 10);

    // Picks a mouse function in the editor, a value that the checks can tell apart from what group
    // 0 holds for the same key.
    Click(m_keyEditor->findChild<ZOptionUI*>("ZKeySettingPage_COptionUI_MouseKeyPage"));
    m_keyEditor->OnOK();
    Deliver();

    sUIShortkeyInfo stored;
    ASSERT_TRUE(Config().GetShortkeyInfo(QStringLiteral("HKey2"), stored));
    EXPECT_EQ(stored.EKFunc, sUIShortkeyInfo::Func_Mouse);
    EXPECT_FALSE(key->IsSelected()) << "the empty option deselects the key";
    // At least one, since the test does not fix how often the reload is asked for.
    EXPECT_GE(Count(Sent(), 4), 1) << "the driver reloads";
    // Group 0 keeps its own function.
    DevInterface::SelectKeyGroup(0);
    sUIShortkeyInfo other;
    Config().GetShortkeyInfo(QStringLiteral("HKey2"), other);
    EXPECT_NE(other.EKFunc, sUIShortkeyInfo::Func_Mouse);

    // Once deselected, the key opens the editor again.
    Click(key);
    EXPECT_TRUE(m_keyEditor->isVisible());
    m_keyEditor->Cancel();
    Deliver();
    EXPECT_FALSE(key->IsSelected());
}

// An answer is stored when both conditions hold: it carries the page's own tag and the page is
// visible. Each case breaks one of them. The key is deselected in all three, whether or not the
// answer was meant for this page.
TEST_F(ExpressPage, AnswersForOtherCallersOrAHiddenPageStoreNothing)
{
    PlugModel("CUS31_V633");
    struct Case {
        const char* what;
        const char* tag;
        bool visible;
    };
    const Case cases[] = {
        {"key-pad page's tag", "ZPlateShortcutPage_R73_ZPlateShortcutPage", true},
        {"pen page's tag", "ZPenShortcutPage", true},
        {"own tag, page hidden", "ZPlateShortcutPage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_page->setVisible(c.visible);
        ZOptionUI* key = Key("HKey0");
        // Selected by hand, because the editor is opened here without a click on the key;
        // otherwise the last check would have nothing to clear.
        key->Selected(true, false);
        sUIShortkeyInfo record = Func(sUIShortkeyInfo::Func_Tool);
        m_keyEditor->ShowModal(record, ZKeySettingPage::Setting_Key, ZKeySettingPage::Page_KeyPad, "HKey0");
        // Loads the same record again, this time with the tag under test, which the editor's
        // answer then carries.
        m_keyEditor->LoadShortkeyInfo("HKey0", 0, record, QLatin1String(c.tag));
        m_keyEditor->OnOK();
        Deliver();
        sUIShortkeyInfo stored;
        Config().GetShortkeyInfo(QStringLiteral("HKey0"), stored);
        EXPECT_NE(stored.EKFunc, sUIShortkeyInfo::Func_Tool);
        EXPECT_FALSE(key->IsSelected());
    }
}

// Covers the way from click to stored record for a dial, first with a catalogue entry for it and
// then without one.
TEST_F(ExpressPage, DialKeyOpensTheDialEditorAndStoresItsRecord)
{
    PlugModel("CUS31_V633");   // catalogue: MKey0 is a dial with three function groups
    ZOptionUI* dial = Key("MKey0");
    Click(dial);
    ASSERT_TRUE(m_dialEditor->isVisible());
    int index = -1;
    sUIMKeyInfo record;
    QString tag;
    m_dialEditor->GetShortkeyInfo(index, record, tag);
    EXPECT_EQ(index, 0);
    // The dial editor answers under a tag of its own, with _MKey added, so its answers can be told
    // from those of the key editor.
    EXPECT_EQ(tag, "ZPlateShortcutPage_MKey");
    EXPECT_EQ(record.MKeyType, 4u);
    EXPECT_EQ(record.mapMuxFunc.size(), 3u);

    m_dialEditor->OnOK();
    Deliver();
    sUIMKeyInfo stored;
    ASSERT_TRUE(Config().GetMKeyInfo(QStringLiteral("MKey0"), stored));
    EXPECT_EQ(stored.mapMuxFunc.size(), 3u);
    EXPECT_FALSE(dial->IsSelected());

    // A model the catalogue has no dial entry for: a strip with one group.
    IDevCfg::LoadFromMemory(R"({"CUS31_V633":{"mkeyNum":1,"skeyNum":4}})");
    // The record stored by OnOK above has three groups and would hide the default one, so the
    // settings are emptied as well.
    IEKeySetting::Root() = Json::Value(Json::objectValue);
    DevInterface::IsValidDev("CUS31_V633");
    // This is still the button built under the old catalogue, so the new key type has to be looked
    // up at the click.
    Click(dial);
    m_dialEditor->GetShortkeyInfo(index, record, tag);
    EXPECT_EQ(record.MKeyType, 1u);
    EXPECT_EQ(record.mapMuxFunc.size(), 1u);
    m_dialEditor->Cancel();
    Deliver();
    EXPECT_FALSE(dial->IsSelected());
}

TEST_F(ExpressPage, TipNamesTheHoveredKeyButNotAKeyGroupKey)
{
    PlugModel("CUS31_V633");
    sUIShortkeyInfo copy;
    copy.EKFunc = sUIShortkeyInfo::Func_KeyComb;
    copy.Keys = {0x11, 0x43};   // Ctrl+C
    SetKeys({{"HKey0", copy}, {"HKey1", Func(0x20000000, 1)}});
    Deliver();
    ZKeyButtons::KeyTip& tip = m_page->KeyTip();
    ASSERT_TRUE(tip.Exists());

    // Enter and leave are sent straight to the buttons, so the test does not depend on where the
    // real pointer is.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    ZOptionUI* key = Key("HKey0");
    QApplication::sendEvent(key, &enter);
    EXPECT_TRUE(tip.tab->isVisible());
    EXPECT_EQ(tip.label->m_strText, copy.GetFuncText(QStringLiteral("CUS31_V633"), false));
    EXPECT_EQ(tip.key.data(), key);
    QApplication::sendEvent(key, &leave);
    EXPECT_FALSE(tip.tab->isVisible());

    // The tip is hidden at this point, so entering a key-group key must not bring it up.
    QApplication::sendEvent(Key("HKey1"), &enter);
    EXPECT_FALSE(tip.tab->isVisible());

    ZOptionUI* dial = Key("MKey0");
    QApplication::sendEvent(dial, &enter);
    // No dial record was set for MKey0, so the tip is expected to carry the text of the default
    // record.
    sUIMKeyInfo record = ZPlateShortcutPage::DefaultDial();
    EXPECT_EQ(tip.label->m_strText, record.GetText());
    // No leave event is sent here: the command alone has to hide the tip.
    Command("Hide_LabAndComb");
    EXPECT_FALSE(tip.tab->isVisible());
}

// Showing a device must stay free of side effects. A write, a UIConfigChanged or a reload mail in
// answer to a device command would turn each plug-in or application switch into a change of
// configuration.
TEST_F(ExpressPage, DeviceCommandsShowTheKeysAndWriteNothing)
{
    PlugModel("CUS31_V633");
    Sent();
    const QString commands[] = {ZMsg::DevConnected, ZMsg::DevConfigChanged, ZMsg::ConfigIndexChanged};
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        m_driver.Clear();
        m_bus->seen.clear();
        // The counter is not reset, so the value before the command is kept and compared.
        const int writes = IEKeySetting::SettingsFileWrites();
        Command(command);
        EXPECT_EQ(IEKeySetting::SettingsFileWrites(), writes) << "no write";
        EXPECT_EQ(m_bus->Count(ZMsg::UIConfigChanged), 0);
        const std::vector<int> sent = Sent();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 4), 0) << "no reload asked for";
        EXPECT_EQ(m_page->LayoutName(), "CUS31_V633");
    }
}

TEST_F(ExpressPage, KeyPadDevicesAreLeftToTheirPages)
{
    PlugModel("CUS31_V633");
    int n = 0;
    // Two spellings of V612 are listed, so recognising a pad must not depend on the case of the
    // brand part.
    for (const char* pad : {"Pellan_V612", "PELLAN_V612", "PELLAN_V65D", "PELLAN_V618", "PELLAN_V604"}) {
        SCOPED_TRACE(pad);
        Plug(Describe(QStringLiteral("pad-%1").arg(++n), pad));   // its own page; this one keeps the tablet
        EXPECT_EQ(m_page->LayoutName(), "CUS31_V633");
        // With a pad as current device a change command must leave the page alone: no
        // UIConfigChanged, and the tablet's layout still in place.
        m_bus->seen.clear();
        Command(ZMsg::DevConfigChanged);
        EXPECT_EQ(m_bus->Count(ZMsg::UIConfigChanged), 0);
        EXPECT_EQ(m_page->LayoutName(), "CUS31_V633");
    }
}

TEST_F(ExpressPage, MissingConfigurationGetsOnlyItsOwnFactoryEntry)
{
    PlugModel("CUS31_V633");
    // The user's edits of another device, and this device's entry lost.
    IEKeySetting::Root()["PELLAN_M160"]["TabFuncOpts"] = 3;
    IEKeySetting::Root()["PELLAN_M160"]["Edited"] = true;
    // Without its entry the device has no configuration to load, which is what starts the repair.
    IEKeySetting::Root().removeMember("CUS31_V633");
    m_bus->seen.clear();

    Command(ZMsg::DevConfigChanged);
    const Json::Value root = IEKeySetting::Root();
    EXPECT_TRUE(root["PELLAN_M160"]["Edited"].asBool()) << "the other device's settings survive";
    // This value comes from the model's factory entry; the 3 written above belongs to the other
    // device.
    EXPECT_EQ(root["CUS31_V633"]["TabFuncOpts"].asInt(), 87);
    // The command sent by the test is not part of this count, as the zero counts after the same
    // command further down show. The one seen is the page's own post about the repair.
    ASSERT_EQ(m_bus->Count(ZMsg::DevConfigChanged), 1);
    EXPECT_EQ(m_bus->Last(ZMsg::DevConfigChanged)->param.vParam, Json::Value("MsgFrom:ZPlateShortcutPage"));
    EXPECT_TRUE(Opt("COptionUI_HardShortcutKey")->IsSelected()) << "loaded from the restored entry";

    // The page's own post does not repair or reload again.
    m_bus->seen.clear();
    // The mark is what ends the round: the page posts DevConfigChanged after a repair and receives
    // it again, and an unmarked post would be handled like a new change.
    sCmdParam own(0, 0, Json::Value("MsgFrom:ZPlateShortcutPage"));
    m_page->OnCmd(ZMsg::DevConfigChanged, own);
    Deliver();
    EXPECT_EQ(m_bus->Count(ZMsg::DevConfigChanged), 0);

    // A type without factory settings gets nothing and no tagged post.
    IEKeySetting::Root().removeMember("CUS31_V633");
    // Replaces the factory settings with a set that knows the other model alone, so there is
    // nothing to restore for the current one.
    WriteDataRs({{"EKeySetting.dt", R"({"PELLAN_M160":{"TabFuncOpts":1}})"}});
    Command(ZMsg::DevConfigChanged);
    EXPECT_FALSE(IEKeySetting::Root().isMember("CUS31_V633"));
    // The factory set does hold an entry for this model, but the user's edited one must not be
    // overwritten by it.
    EXPECT_TRUE(IEKeySetting::Root()["PELLAN_M160"]["Edited"].asBool());
    EXPECT_EQ(m_bus->Count(ZMsg::DevConfigChanged), 0);
}
