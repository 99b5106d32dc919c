/*
 * Covers the page held in m_r79 and, in the second fixture, the content that R79Display builds for
 * display pads. Stepping a key group, by page button or device key, changes the group stored for a
 * device type and sends mail 40 to the connected PELLAN_V604 pads. Which names and key texts go
 * out depends on the application in front. Tests set groups and the front application directly,
 * call Quiet to leave earlier mails out, act, then settle and read Contents or the driver.
 */
#include "tests/pages/keys/KeyPadFixture.h"
#include "tests/support/WaitUntil.h"

#include "pages/keys/R79Display.h"
#include "pages/keys/ZDialSettingPage.h"
#include "skin/ZEditUI.h"
#include "skin/ZSliderUI.h"

#include <QTest>

namespace {

// Settings are held by device type, not by id: SetGroup("PELLAN_V618") acts on P1 and P2 together,
// and SetGroup("PELLAN_V604") on V1 and V2.
class KeyPadR79 : public KeyPads {
protected:
    void SetUp() override
    {
        KeyPads::SetUp();
        MakePages();
    }
    // The pad P1 current; the display pads V1 and V2, the tablet T1 and a
    // second pad P2 of P1's type are connected too.
    void Load()
    {
        Pads({{"P1", "PELLAN_V618"}, {"T1", "CUS_A"}, {"V1", "PELLAN_V604"}, {"P2", "PELLAN_V618"},
              {"V2", "PELLAN_V604"}});
    }

    ZButton* GroupButton(const char* name) const { return Child<ZButton>(m_r79, name); }
    QString GroupLabel() const { return Child<ZLabelUI>(m_r79, "ZLableUI_GoupIndex")->m_strText; }
    ZEditUI* NameEdit() const { return Child<ZEditUI>(m_r79, "ZEditUI_GroupName"); }
    // A missing entry reads as 0, since JsonCpp turns null into 0; a type that was never set
    // therefore counts as being in the first group.
    static int StoredGroup(const char* dev) { return Node(dev)["KeyCfgGroupNum"].asInt(); }
    static void SetGroup(const char* dev, int g)
    {
        IEKeySetting::Root()[dev]["KeyCfgGroupNum"] = g;
    }
    // Imitates a group key pressed on the device `id`, which need not be the current one.
    static void KeyGroupKey(const QString& cmd, const QString& id)
    {
        sCmdParam p(0, 0, Json::Value(Json::objectValue));
        p.vParam["UUID"] = id.toStdString();
        ZCmd::SendCmd(cmd, p);
    }
};

TEST_F(KeyPadR79, GroupButtonsStepAroundSixGroupsAndMailEachDisplayPad)
{
    Load();
    // The buttons wrap at both ends of groups 0 to 5: Up from 5 gives 0, Down from 0 gives 5.
    struct Case {
        int from;
        const char* button;
        int to;
    } cases[] = {{5, "ZButtonUI_GroupUp", 0}, {0, "ZButtonUI_GroupDown", 5}, {2, "ZButtonUI_GroupUp", 3},
                 {3, "ZButtonUI_GroupDown", 2}};
    for (const Case& c : cases) {
        SetGroup("PELLAN_V618", c.from);
        SetGroup("PELLAN_V604", c.to);   // the display pad shows its own group
        Quiet();
        // Emits the button's signal directly, so neither a mouse event nor a visible page is
        // needed.
        emit GroupButton(c.button)->Clicked(GroupButton(c.button));
        EXPECT_EQ(StoredGroup("PELLAN_V618"), c.to) << c.button << c.from;
        // Groups are stored from 0 but shown from 1.
        EXPECT_EQ(GroupLabel(), QString::number(c.to + 1));
        Settle();
        const auto shown = Contents("V1");
        ASSERT_EQ(shown.size(), 1u) << c.button << c.from;
        ASSERT_EQ(Contents("V2").size(), 1u) << c.button << c.from;
        EXPECT_EQ(Contents("V2")[0], shown[0]);
        EXPECT_EQ(shown[0]["Type"].asInt(), 0);
        EXPECT_EQ(shown[0]["GroupNum"].asInt(), c.to);
        EXPECT_EQ(shown[0]["KeyText"].size(), 8u);
        // The other pads must stay without content, even P2, which shares the type and thus the
        // stepped group.
        EXPECT_TRUE(Contents("P1").empty());
        EXPECT_TRUE(Contents("P2").empty());
        EXPECT_TRUE(Contents("T1").empty());
    }
}

TEST_F(KeyPadR79, DeviceKeyGroupKeysStepTheOtherWayForAnyCurrentDevice)
{
    Load();
    // The direction is opposite to the page's buttons: here Down counts up (1 to 2, 5 to 0) and Up
    // counts down (3 to 2, 0 to 5). The T1 rows show that this works while a device of another
    // family is current.
    struct Case {
        const char* current;
        const char* cmd;
        int from, to;
    } cases[] = {{"P1", "KeyGroupDown", 5, 0}, {"P1", "KeyGroupUp", 0, 5}, {"P1", "KeyGroupUp", 3, 2},
                 {"T1", "KeyGroupDown", 1, 2}, {"T1", "KeyGroupUp", 0, 5}};
    for (const Case& c : cases) {
        MakeCurrent(c.current);
        SetGroup("PELLAN_V604", c.from);
        KeyGroupKey(c.cmd, "V1");
        EXPECT_EQ(StoredGroup("PELLAN_V604"), c.to) << c.current << c.cmd << c.from;
    }
}

TEST_F(KeyPadR79, DeviceKeyGroupKeySendsTheContentOfTheApplicationInFront)
{
    Load();
    // Paint has a configuration of its own. Notes gives the same content as this program itself,
    // which the null row stands for.
    struct Case {
        const char* front;
        const char* name;   // group 0's name in the configuration shown
        uint32_t key0, key1;
    } cases[] = {{kPaint, "Paint group", 0, 0x200}, {kNotes, "Sketch", 0x80, 0}, {nullptr, "Sketch", 0x80, 0}};
    for (const Case& c : cases) {
        Platform::Windows::SetFrontApplication(c.front ? QString(c.front) : ZGlobal::GetAppFullPath());
        // Starting at 1, the Up key below leads to group 0, the group whose name and keys the
        // table lists.
        SetGroup("PELLAN_V604", 1);
        Quiet();
        KeyGroupKey("KeyGroupUp", "V1");
        Settle();
        const auto shown = Contents("V1");
        ASSERT_EQ(shown.size(), 1u) << (c.front ? c.front : "own");
        EXPECT_EQ(shown[0]["GroupNum"].asInt(), 0);
        EXPECT_EQ(Text(shown[0]["GroupName"]), QString(c.name));
        EXPECT_EQ(Text(shown[0]["KeyText"][0]), FuncText(c.key0));
        EXPECT_EQ(Text(shown[0]["KeyText"][1]), FuncText(c.key1));
    }
}

TEST_F(KeyPadR79, WithThisProgramInFrontADeviceKeyGroupKeyRefreshesTheKeyTip)
{
    Load();
    Platform::Windows::SetFrontApplication(ZGlobal::GetAppFullPath());
    // HKey0 has function 0x80 in group 0 and 0x100 in group 1, so the tip's text tells which group
    // it was taken from.
    ZOptionUI* key = Button(m_r79, "HKey0");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(key, &enter);
    ASSERT_TRUE(m_r79->KeyTip()->isVisible());
    EXPECT_EQ(m_r79->TipLabel()->m_strText, FuncText(0x80));
    // P2 is not the current pad, but it shares P1's type and stored group, so the page showing P1
    // has to follow.
    KeyGroupKey("KeyGroupDown", "P2");
    EXPECT_EQ(StoredGroup("PELLAN_V618"), 1);
    EXPECT_EQ(GroupLabel(), QStringLiteral("2"));
    // No second Enter event was sent: the open tip itself must take the new text.
    EXPECT_TRUE(m_r79->KeyTip()->isVisible());
    EXPECT_EQ(m_r79->TipLabel()->m_strText, FuncText(0x100));
}

TEST_F(KeyPadR79, AnotherApplicationInFrontIsShownWithinThePoll)
{
    Load();
    ASSERT_TRUE(m_r79->DisplayTimer()->isActive());
    EXPECT_EQ(m_r79->DisplayTimer()->interval(), 1000);
    // Called before the front application changes, so that the first content found afterwards
    // comes from the poll.
    Quiet();
    Platform::Windows::SetFrontApplication(kPaint);
    // Waits for the page's real timer, with its interval of 1000, instead of calling the tick by
    // hand.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !Contents("V1").empty(); }));
    const Json::Value shown = Contents("V1").front();
    EXPECT_EQ(Text(shown["GroupName"]), QStringLiteral("Paint group"));
    EXPECT_EQ(Text(shown["KeyText"][1]), FuncText(0x200));

    // While it stays in front the ticks send nothing.
    Quiet();
    // Ticks by hand, as waiting could not show that a tick had come and sent nothing.
    m_r79->OnTimeOut();
    m_r79->OnTimeOut();
    Settle();
    EXPECT_TRUE(Contents("V1").empty());
}

TEST_F(KeyPadR79, TheGroupNameIsStoredWhenTypingPausesOrTheEditIsLeft)
{
    Load();
    EXPECT_EQ(NameEdit()->GetText(), QString());
    SetGroup("PELLAN_V618", 1);
    IEKeySetting::Root()["PELLAN_V618"]["KeyGroup"]["1"]["Name"] = "Ink";
    // The group and its name were changed directly in the settings, so the page has to be told to
    // read them again.
    m_r79->UpdateGroupIndexAndName(false);
    EXPECT_EQ(NameEdit()->GetText(), QStringLiteral("Ink"));
    EXPECT_EQ(Child<ZLabelUI>(m_r79, "ZLableUI_GoupIndex")->m_strText, QStringLiteral("2"));
    QLineEdit* edit = NameEdit()->GetEdit();
    // Selects the old name so that typing replaces it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, "Pen");
    EXPECT_EQ(edit->text(), QStringLiteral("Pen"));
    // Nothing is written keystroke by keystroke.
    EXPECT_EQ(Node("PELLAN_V618")["KeyGroup"]["1"]["Name"].asString(), "Ink");
    ASSERT_TRUE(m_r79->NameTimer()->isActive());
    // The timer started by typing does the storing here; nothing else touches the edit meanwhile.
    ASSERT_TRUE(TestHelper::WaitUntil([] { return Node("PELLAN_V618")["KeyGroup"]["1"]["Name"].asString() == "Pen"; }));

    // Leaving the edit stores at once.
    QTest::keyClicks(edit, "cil");
    EXPECT_EQ(Node("PELLAN_V618")["KeyGroup"]["1"]["Name"].asString(), "Pen");
    // Stands for leaving the edit, without needing real keyboard focus.
    emit edit->editingFinished();
    EXPECT_EQ(Node("PELLAN_V618")["KeyGroup"]["1"]["Name"].asString(), "Pencil");
    // The pending store is cancelled too, as the name has already been written.
    EXPECT_FALSE(m_r79->NameTimer()->isActive());

    // A name typed before the group changes goes to the group it was typed for.
    QTest::keyClicks(edit, "s");
    // "s" is still waiting for the timer when the group moves from 1 to 2. The page must store it
    // under 1 before it steps, and then show the empty name of group 2.
    emit GroupButton("ZButtonUI_GroupUp")->Clicked(GroupButton("ZButtonUI_GroupUp"));
    EXPECT_EQ(Node("PELLAN_V618")["KeyGroup"]["1"]["Name"].asString(), "Pencils");
    EXPECT_FALSE(Node("PELLAN_V618")["KeyGroup"]["2"].isMember("Name"));
    EXPECT_EQ(NameEdit()->GetText(), QString());
}

TEST_F(KeyPadR79, AnEditedKeySendsKeyTextsAndAnEditedDialNothing)
{
    Load();
    Quiet();
    sUIShortkeyInfo edited;
    edited.EKFunc = sUIShortkeyInfo::Func_Scroll;
    m_editor->ShowModal(edited, ZKeySettingPage::Setting_Key, ZKeySettingPage::Page_KeyPad, QString());
    // Loaded with this page's own tag, so that the page takes the OK as meant for it.
    m_editor->LoadShortkeyInfo("HKey3", 0, edited, "ZPlateShortcutPage_R79_ZPlateShortcutPage");
    sCmdParam none;
    ZCmd::SendCmd(ZMsg::ZKeySettingPanel_OK, none);
    sUIShortkeyInfo now;
    ZShell::GetHSKeyInfo("HKey3", now);
    EXPECT_EQ(now.EKFunc, uint32_t(sUIShortkeyInfo::Func_Scroll));
    Settle();
    const auto shown = Contents("V1");
    ASSERT_EQ(shown.size(), 1u);
    // An edited key sends type 2, where a group step sends type 0, but the group number and name
    // still go along.
    EXPECT_EQ(shown[0]["Type"].asInt(), 2);
    EXPECT_EQ(shown[0]["GroupNum"].asInt(), 0);
    EXPECT_EQ(Text(shown[0]["GroupName"]), QStringLiteral("Sketch"));

    m_driver.Clear();
    sUIMKeyInfo dial;
    ZDialSettingPage* dials = ZDialSettingPage::GetInstance();
    dials->LoadShortkeyInfo(0, dial, "ZPlateShortcutPage_R79_ZPlateShortcutPage_MKey");
    ZCmd::SendCmd(ZMsg::ZDialSettingPage_OK, none);
    // The dial was confirmed with this page's tag as well, so the missing mail is not due to a
    // refused tag.
    EXPECT_TRUE(Settled(40).empty());
    ZDialSettingPage::Release();
}

TEST_F(KeyPadR79, DialKeysAreLaidFromTheLastAndKeepTheirIndexes)
{
    Load();
    const std::vector<ZOptionUI*> dials = Buttons(m_r79, "COptionUI_TabletKey_M");
    ASSERT_EQ(dials.size(), 2u);
    // The buttons come in reverse layout order, so a key must be identified by its user data and
    // not by its place in this list.
    EXPECT_EQ(dials[0]->m_strUserData, QStringLiteral("MKey1"));
    EXPECT_EQ(dials[0]->m_nUserData, 1);
    EXPECT_EQ(dials[1]->m_strUserData, QStringLiteral("MKey0"));
    EXPECT_EQ(dials[1]->m_nUserData, 0);
    // Unlike the R73 page, this one has no brightness slider, and the lookup gives null.
    EXPECT_EQ(Child<ZSliderUI>(m_r79, "ZSliderUI_Brightness"), nullptr);
    EXPECT_EQ(Child<ZSliderUI>(m_r79, "ZSliderUI_Time")->GetValue(), 2);
}

// ---- the display content on its own ----

class DisplayContent : public KeyPads {};

TEST_F(DisplayContent, FollowsTheApplicationOrTheHubsConfiguration)
{
    Pads({{"P1", "PELLAN_V618"}, {"V1", "PELLAN_V604"}});
    // Spaces around the path and its letter case make no difference. An empty path, this program's
    // own path and Notes all lead to the hub's configuration.
    struct Case {
        QString app;
        const char* name;
        uint32_t key0, key1, key2;
    } cases[] = {{QString(), "Sketch", 0x80, 0, 0x100},
                 {QString(kPaint), "Paint group", 0, 0x200, 0},
                 {QStringLiteral("  ") + kPaint + "  ", "Paint group", 0, 0x200, 0},
                 {QString(kPaint).toUpper(), "Paint group", 0, 0x200, 0},
                 {QString(kNotes), "Sketch", 0x80, 0, 0x100},
                 {ZGlobal::GetAppFullPath() + " ", "Sketch", 0x80, 0, 0x100}};
    for (const Case& c : cases) {
        const Json::Value v = R79Display::Build(R79Display::Show_All, c.app);
        EXPECT_EQ(Text(v["GroupName"]), QString(c.name)) << c.app.toStdString();
        ASSERT_EQ(v["KeyText"].size(), 8u);
        EXPECT_EQ(Text(v["KeyText"][0]), FuncText(c.key0)) << c.app.toStdString();
        EXPECT_EQ(Text(v["KeyText"][1]), FuncText(c.key1)) << c.app.toStdString();
        EXPECT_EQ(Text(v["KeyText"][2]), FuncText(c.key2)) << c.app.toStdString();
        EXPECT_EQ(Text(v["KeyText"][7]), FuncText(0)) << c.app.toStdString();
        EXPECT_TRUE(v["Time"].isInt64());
        // This bound does not fit into 32 bits, so the time has to be written as a 64-bit integer.
        EXPECT_GE(v["Time"].asInt64(), Json::Int64(1600000000000));
    }
}

TEST_F(DisplayContent, TwoDisplayPadsGetOneMailEachAndOtherPadsNone)
{
    Pads({{"P1", "PELLAN_V618"}, {"V1", "PELLAN_V604"}, {"T1", "CUS_A"}, {"V2", "PELLAN_V604"}});
    R79Display::Update(R79Display::Show_KeyTexts, QString());
    Settle();
    const auto mails = m_driver.MailsOf(40);
    ASSERT_EQ(mails.size(), 2u);
    // The mails follow the order in which the pads were plugged in, with T1 between them skipped.
    EXPECT_EQ(mails[0]["UUID"].asString(), "V1");
    EXPECT_EQ(mails[1]["UUID"].asString(), "V2");
    EXPECT_EQ(mails[0]["param"], mails[1]["param"]);
    EXPECT_EQ(mails[0]["param"]["Type"].asInt(), 2);
    EXPECT_TRUE(mails[0]["param"].isMember("GroupName"));
}

TEST_F(DisplayContent, WithoutDisplayPadOrItsSettingsStillSafe)
{
    Pads({{"P1", "PELLAN_V618"}, {"P2", "PELLAN_V618"}});
    R79Display::Update(R79Display::Show_All, QString());
    EXPECT_TRUE(Settled(40).empty());

    // With the settings node gone, Build must fall back to group 0, an empty name and eight texts
    // of function 0, even for an application that otherwise has its own configuration.
    IEKeySetting::Root().removeMember("PELLAN_V604");
    const Json::Value v = R79Display::Build(R79Display::Show_All, kPaint);
    EXPECT_EQ(v["GroupNum"].asInt(), 0);
    EXPECT_EQ(Text(v["GroupName"]), QString());
    ASSERT_EQ(v["KeyText"].size(), 8u);
    for (const Json::Value& t : v["KeyText"])
        EXPECT_EQ(Text(t), FuncText(0));
}

} // namespace
