// Loading a key into the key-function editor, reading it back, the hand-back
// on the bus, live updates of virtual-keyboard keys, the keyboard list and
// the plugin choice.
#include "tests/pages/keys/KeyEditorFixture.h"

#include "platform/sim/ZPlatClock.h"
#include "services/plugins/ZPluginMng.h"
#include "tests/support/WaitUntil.h"

#include <QTimer>

namespace {

using F = sUIShortkeyInfo;

// Fills in the fields of several panels whatever kind func names, so a test can see whether values
// outside the chosen kind survive a load and a commit.
sUIShortkeyInfo Record(uint32_t func)
{
    sUIShortkeyInfo r;
    r.EKFunc = func;
    r.MouseKeyFun = 2;
    // Modifier bits are 0x1 Ctrl, 0x2 Shift, 0x4 Option and 0x8 Command, so 0x5 ticks Ctrl and
    // Option.
    r.ModifyKeyForMouse = 0x5;
    r.ToolFun = 1;
    r.Multimedia = 4;
    r.ShowFunc = 2;
    r.PreciseV = 3;
    r.ScrollV = 2;
    r.Keys = {MAC::Key_C};
    r.CombKeyMask = 0x8;
    r.AppPath = QStringLiteral("/Applications/Paint.app");
    // The spaces around the name are deliberate: the editor trims it, and the tests expect "Brush"
    // back.
    r.CustomName = QStringLiteral("  Brush  ");
    r.Text = QStringLiteral("hello");
    r.KeyGroupNum = 3;
    r.mekIndex = 7;
    r.PluginAppPath = QStringLiteral("/Plugin/Tool/Tool.exe");
    r.PluginCmd = QStringLiteral("draw");
    return r;
}

// Load, confirm untouched: the header opened and the record handed back.
TEST_F(KeyEditor, LoadThenOkPerKind)
{
    struct Case {
        uint32_t func;
        const char* header;
        uint32_t back;  // EKFunc handed back
        bool kept;      // kinds without a panel come back unchanged
    };
    // The rows with two function bits pin down the priority, since only one header can be selected
    // and only its bit is handed back. In the kept rows the no-function header is merely what is
    // shown; the record's own function must outlive the commit. Func_None shows the same header
    // but is not kept, so its plugin fields are cleared.
    const Case cases[] = {
        {F::Func_KeyComb, "ZKeySettingPage_COptionUI_KeyBordPage", F::Func_KeyComb, false},
        {F::Func_Mouse, "ZKeySettingPage_COptionUI_MouseKeyPage", F::Func_Mouse, false},
        // Of two functions, the one whose header comes first.
        {F::Func_Mouse | F::Func_Multimedia, "ZKeySettingPage_COptionUI_MouseKeyPage", F::Func_Mouse, false},
        {F::Func_RunApp | F::Func_KeyComb, "ZKeySettingPage_COptionUI_KeyBordPage", F::Func_KeyComb, false},
        {F::Func_Scroll | F::Func_Precise, "ZKeySettingPage_COptionUI_PreciseMode", F::Func_Precise, false},
        {F::Func_Tool, "ZKeySettingPage_COptionUI_SwitchPage", F::Func_Tool, false},
        {F::Func_RunApp, "ZKeySettingPage_COptionUI_RunAppPage", F::Func_RunApp, false},
        {F::Func_Multimedia, "ZKeySettingPage_COptionUI_MultimediaPage", F::Func_Multimedia, false},
        {F::Func_ShowWnd, "ZKeySettingPage_COptionUI_ShowUIWndPage", F::Func_ShowWnd, false},
        {F::Func_Precise, "ZKeySettingPage_COptionUI_PreciseMode", F::Func_Precise, false},
        {F::Func_Scroll, "ZKeySettingPage_COptionUI_Scroll", F::Func_Scroll, false},
        {F::Func_FixedPressure, "ZKeySettingPage_COptionUI_FixedPressPage", F::Func_FixedPressure, false},
        {F::Func_VKeyboard, "ZKeySettingPage_COptionUI_VKeyboard", F::Func_VKeyboard, false},
        {F::Func_None, "ZKeySettingPage_COptionUI_NoFunctionPage", F::Func_None, false},
        {F::Func_Plugin, "ZKeySettingPage_COptionUI_NoFunctionPage", F::Func_Plugin, true},
        {F::Func_Text, "ZKeySettingPage_COptionUI_NoFunctionPage", F::Func_Text, true},
        {F::Func_NextKeyGroup, "ZKeySettingPage_COptionUI_NoFunctionPage", F::Func_NextKeyGroup, true},
        {F::Func_PrevKeyGroup, "ZKeySettingPage_COptionUI_NoFunctionPage", F::Func_PrevKeyGroup, true},
        {F::Func_KeyGroup, "ZKeySettingPage_COptionUI_NoFunctionPage", F::Func_KeyGroup, true},
        {F::Func_MuxStep, "ZKeySettingPage_COptionUI_NoFunctionPage", F::Func_MuxStep, true},
    };
    for (const Case& c : cases) {
        // Several cases share the no-function header, so the function number is added to tell
        // their failures apart.
        SCOPED_TRACE(c.header + std::to_string(c.func));
        const sUIShortkeyInfo in = Record(c.func);
        // One editor serves the whole table, so a value left behind by the previous case would
        // show up in this one.
        Open(in);
        EXPECT_EQ(SelectedHeader(), QLatin1String(c.header));
        m_editor->OnOK();
        ASSERT_EQ(m_caller.oks, 1);
        // The count is reset because the check above expects exactly one commit per case.
        m_caller.oks = 0;
        // Starting from the loaded record means that a field not changed below must come back as
        // it went in, including those of panels that were not chosen.
        sUIShortkeyInfo expected = in;
        expected.CustomName = QStringLiteral("Brush");
        expected.EKFunc = c.back;
        if (!c.kept) {
            // No plugin panel: nothing is selected there, both fields come back empty.
            expected.PluginAppPath.clear();
            expected.PluginCmd.clear();
        }
        EXPECT_EQ(m_caller.got, expected);
        // Holds the text to its loaded value even if the record's operator== should leave that
        // field out.
        EXPECT_EQ(m_caller.got.Text, in.Text);
    }
}

// A commit reads the panels of the other kinds too, not just the mouse panel. Numbers outside a
// slider's range are pulled to its nearest end: PreciseV 0 comes back as 1 and ScrollV 9 as 5. A
// ShowFunc that matches no option comes back as 0.
TEST_F(KeyEditor, PanelValuesLoadAndCommit)
{
    sUIShortkeyInfo r = Record(F::Func_Mouse);
    r.ShowFunc = 1;     // selects neither display function
    r.PreciseV = 0;     // shown and committed as the slider's ends
    r.ScrollV = 9;
    r.VKeyBoardNum = 4; // no keyboard: kept as loaded
    Open(r);
    // MouseKeyFun 2 is the right button; the middle button picked further down is 1.
    EXPECT_TRUE(Opt("ZKeySettingPage_COptionUI_RButton")->IsSelected());
    EXPECT_TRUE(Opt("ZKeySettingPage_COptionUI_Ctrl")->IsSelected());
    EXPECT_TRUE(Opt("ZKeySettingPage_COptionUI_Alt")->IsSelected());
    EXPECT_FALSE(Opt("ZKeySettingPage_COptionUI_Shift")->IsSelected());
    EXPECT_FALSE(Opt("ZKeySettingPage_COptionUI_Win_Command")->IsSelected());
    EXPECT_FALSE(Opt("ZKeySettingPage_COptionUI_ShowDriverWnd")->IsSelected());
    EXPECT_FALSE(Opt("ZKeySettingPage_COptionUI_ShowEKView")->IsSelected());
    EXPECT_EQ(Get<ZEditUI>("ZKeySettingPage_ZEdit_Keys")->GetEdit()->text(), r.GetCombKeyText(false));
    EXPECT_EQ(Get<ZEditUI>("ZKeySettingPage_ZEdit_CustomKeyName")->GetEdit()->text(), QStringLiteral("Brush"));

    // The user picks the middle button, unticks Option and ticks Command.
    UserClick(Opt("ZKeySettingPage_COptionUI_MButton"));
    // The mask goes from 0x5 to 0x9: dropping Option takes away 0x4, and adding Command puts in
    // 0x8.
    Opt("ZKeySettingPage_COptionUI_Alt")->Selected(false, true);
    Opt("ZKeySettingPage_COptionUI_Win_Command")->Selected(true, true);
    // The program path belongs to another kind than the mouse function being edited, yet it is
    // committed as well, with its outer spaces removed.
    Get<ZEditUI>("ZKeySettingPage_ZEdit_AppPath")->SetText(QStringLiteral("  /bin/tool "), false);
    m_editor->OnOK();
    ASSERT_EQ(m_caller.oks, 1);
    EXPECT_EQ(m_caller.got.EKFunc, F::Func_Mouse);
    EXPECT_EQ(m_caller.got.MouseKeyFun, 1);
    EXPECT_EQ(m_caller.got.ModifyKeyForMouse, 0x9);
    EXPECT_EQ(m_caller.got.ShowFunc, 0);
    EXPECT_EQ(m_caller.got.PreciseV, 1);
    EXPECT_EQ(m_caller.got.ScrollV, 5);
    EXPECT_EQ(m_caller.got.VKeyBoardNum, 4);
    EXPECT_EQ(m_caller.got.AppPath, QStringLiteral("/bin/tool"));
}

// A function without a panel survives a commit only as long as the user picks no header. The first
// click on one replaces it, and the plugin fields come back empty.
TEST_F(KeyEditor, PickingAHeaderReplacesAKindWithoutPanel)
{
    Open(Record(F::Func_Plugin));
    UserClick(Opt("ZKeySettingPage_COptionUI_MultimediaPage"));
    m_editor->OnOK();
    EXPECT_EQ(m_caller.got.EKFunc, F::Func_Multimedia);
    EXPECT_TRUE(m_caller.got.PluginAppPath.isEmpty());
    EXPECT_TRUE(m_caller.got.PluginCmd.isEmpty());

    // A click on the no-function header already shown is a choice too.
    Open(Record(F::Func_Text));
    // The selection does not change with this click, so the editor has to notice the click itself.
    // Without it the commit would hand back Func_Text, as LoadThenOkPerKind expects.
    UserClick(Opt("ZKeySettingPage_COptionUI_NoFunctionPage"));
    m_editor->OnOK();
    EXPECT_EQ(m_caller.got.EKFunc, F::Func_None);
}

TEST_F(KeyEditor, OkIsSentAtOnceWithTheTagCancelIsPosted)
{
    // A second receiver besides the fixture's own: the tag given to Open names this page, so an OK
    // sent to the wrong one would be counted in m_caller.
    CallerPage pen(QStringLiteral("ZPenShortcutPage"));
    Open(Record(F::Func_Tool), ZKeySettingPage::Setting_Key, ZKeySettingPage::Page_Pen, QString(),
         QStringLiteral("ZPenShortcutPage"));
    m_editor->OnOK();
    // Delivered inside the call, while the editor was still shown, to its caller only.
    EXPECT_EQ(pen.oks, 1);
    EXPECT_TRUE(pen.visibleAtOk);
    EXPECT_EQ(m_caller.oks, 0);
    EXPECT_FALSE(m_editor->isVisible());
    EXPECT_EQ(pen.got.ToolFun, 1);

    // A closed editor neither commits nor cancels again; its tag is gone.
    m_editor->OnOK();
    m_editor->Cancel();
    // Runs the posted messages first. A cancel wrongly posted by the closed editor would otherwise
    // still be waiting, and the zero below would prove nothing.
    Deliver();
    EXPECT_EQ(pen.oks, 1);
    EXPECT_EQ(pen.cancels, 0);
    QString name, tag;
    int index = -1;
    sUIShortkeyInfo r;
    // The panels can still be read after closing, so ToolFun is still 1, while the empty tag
    // leaves no page to answer to.
    m_editor->GetShortkeyInfo(name, index, r, tag);
    EXPECT_TRUE(tag.isEmpty());
    EXPECT_EQ(r.ToolFun, 1);

    Open(Record(F::Func_Tool));
    m_editor->Cancel();
    EXPECT_FALSE(m_editor->isVisible());
    EXPECT_EQ(m_caller.cancels, 0);  // posted, not yet delivered
    Deliver();
    EXPECT_EQ(m_caller.cancels, 1);
    EXPECT_EQ(m_caller.oks, 0);
}

// Each event must hide the editor before SendCmd returns, whereas the caller hears of the cancel
// only once posted messages are delivered.
TEST_F(KeyEditor, DeviceEventsCancelAnOpenEditOnly)
{
    for (const QString& event : {ZMsg::DevConnected, ZMsg::DevDisConnected, ZMsg::UpDateDevList}) {
        Open(Record(F::Func_Mouse));
        ZCmd::SendCmd(event);
        EXPECT_FALSE(m_editor->isVisible());
        // The hub commits on a disconnect after the editor cancelled: nothing stale is stored.
        m_editor->OnOK();
        // The same event again, now with the editor closed: the count of one below shows that it
        // posts no second cancel.
        ZCmd::SendCmd(event);
        Deliver();
        EXPECT_EQ(m_caller.cancels, 1) << event.toStdString();
        EXPECT_EQ(m_caller.oks, 0);
        // Only the cancels are reset for the next event; oks has to stay at zero through the whole
        // loop.
        m_caller.cancels = 0;
    }
}

// While a virtual key is edited, the page named by the tag is told of each change right away,
// before any OK. The three edits below, a modifier, a key and a clear, must raise the count by
// exactly one each.
TEST_F(KeyEditor, VirtualKeySendsOneUpdatePerChange)
{
    CallerPage preview(QStringLiteral("ZVKeyBoardUI"));
    sUIShortkeyInfo seenAtUpdate;
    // Copies the record at the moment of the update, so the checks see what had arrived by then
    // and not a later state.
    preview.onUpdate = [&] { seenAtUpdate = preview.got; };
    sUIShortkeyInfo r = Record(F::Func_Mouse);
    r.ModifyKeyForMouse = 0;
    // Loaded directly to give the key an index of its own: the 5 must return in gotIndex with the
    // OK. The record is loaded before the editor is shown.
    m_editor->LoadShortkeyInfo(QString(), 5, r, QStringLiteral("ZVKeyBoardUI"));
    m_editor->ShowModal(r, ZKeySettingPage::Setting_VKey, ZKeySettingPage::Page_VKeyboard, QString());

    Opt("ZKeySettingPage_COptionUI_Shift")->Selected(true, true);
    EXPECT_EQ(preview.updates, 1);
    EXPECT_EQ(seenAtUpdate.ModifyKeyForMouse, 0x2);
    Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38);
    EXPECT_EQ(preview.updates, 2);
    // The captured key is added behind the loaded one; it does not start a new combination.
    EXPECT_EQ(seenAtUpdate.Keys, std::vector<int>({MAC::Key_C, MAC::Key_A}));
    UserClick(Get<ZButton>("ZKeySettingPage_ButtonUI_ClearKeys"));
    EXPECT_EQ(preview.updates, 3);
    EXPECT_TRUE(seenAtUpdate.Keys.empty());
    m_editor->OnOK();
    EXPECT_EQ(preview.oks, 1);
    EXPECT_EQ(preview.gotIndex, 5);

    // Other keys send no update.
    Open(r);
    // Repeats the first two edits from above, which sent two updates for the virtual key.
    Opt("ZKeySettingPage_COptionUI_Shift")->Selected(true, true);
    Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38);
    EXPECT_EQ(m_caller.updates, 0);
    m_editor->OnOK();
}

// The chooser is replaced by a function that returns a prepared answer, so no dialog opens. An
// empty answer plays the part of a cancelled dialog.
TEST_F(KeyEditor, BrowseReplacesTheProgramAndCancellingKeepsIt)
{
    QString answer = QStringLiteral("/Applications/Notes.app");
    // The chooser is a static member and outlives this test, and the replacement refers to a local
    // variable, so the old one must be put back at the end. Only EXPECT checks stand in between,
    // as a failing ASSERT would leave the test before that.
    const auto saved = ZKeySettingPage::m_fnChooseFile;
    // A press inside the chooser does not commit the editor.
    ZKeySettingPage::m_fnChooseFile = [&answer, this] {
        // A press on the hub outside the editor normally commits the edit. Here it comes while the
        // chooser is running, so the editor must still be open and oks still zero afterwards.
        Press(&m_window, QPoint(5, 5));
        Release(&m_window, QPoint(5, 5));
        return answer;
    };
    Open(Record(F::Func_RunApp));
    UserClick(Get<ZButton>("ZKeySettingPage_ButtonUI_Browse"));
    EXPECT_EQ(Get<ZEditUI>("ZKeySettingPage_ZEdit_AppPath")->GetText(), answer);
    EXPECT_EQ(m_caller.oks, 0);
    EXPECT_TRUE(m_editor->IsEditing());
    // The replacement holds this variable by reference, so its next call returns the empty path
    // and the field must keep Notes.app.
    answer.clear();
    UserClick(Get<ZButton>("ZKeySettingPage_ButtonUI_Browse"));
    m_editor->OnOK();
    EXPECT_EQ(m_caller.got.AppPath, QStringLiteral("/Applications/Notes.app"));
    ZKeySettingPage::m_fnChooseFile = saved;
}

// A panel's minimum height tells whether it is open: 37 is the header alone, anything greater
// includes the body. Loading a record switches panels at once, while a click on a header takes the
// animated way.
TEST_F(KeyEditor, AccordionOpensOnePanel)
{
    auto height = [this](const char* word) {
        return Get(QStringLiteral("ZKeySettingPage_ZVBox_") + QLatin1String(word))->minimumHeight();
    };
    Open(Record(F::Func_Mouse));
    // The open height depends on the panel's contents, so it is measured here and compared later
    // instead of being written as a number.
    const int mouseFull = height("Mouse");
    EXPECT_GT(mouseFull, 37);
    m_editor->OnOK();
    // Same kind: stays open. Another kind: switched at once and scrolled to.
    Open(Record(F::Func_Mouse));
    EXPECT_EQ(height("Mouse"), mouseFull);
    m_editor->OnOK();
    Open(Record(F::Func_RunApp));
    EXPECT_EQ(height("Mouse"), 37);
    EXPECT_GT(height("RunApp"), 37);
    int pos = 0;
    ASSERT_TRUE(m_editor->Panels().Body()->GetItemPos(Get("ZKeySettingPage_ZVBox_RunApp"), pos));
    // The list cannot scroll beyond its range, so a panel near the end stays lower in the view: at
    // position 300 with a range of 250, the list would stop at 250.
    EXPECT_EQ(m_editor->Panels().Body()->VScrollPos(), std::min(pos, m_editor->Panels().Body()->m_pVScrollBar->m_nRange));

    // The user's choice animates on a timer.
    UserClick(Opt("ZKeySettingPage_COptionUI_KeyBordPage"));
    EXPECT_TRUE(m_editor->IsAnimating());
    // The editor takes no input while the panels move and has to be enabled again once the
    // animation ends.
    EXPECT_FALSE(m_editor->isEnabled());
    EXPECT_TRUE(TestHelper::WaitUntil([this] { return !m_editor->IsAnimating(); }));
    EXPECT_TRUE(m_editor->isEnabled());
    EXPECT_EQ(height("RunApp"), 37);
    EXPECT_GT(height("Keyboard"), 37);
    m_editor->OnOK();
    EXPECT_EQ(m_caller.got.EKFunc, F::Func_KeyComb);
}

TEST_F(KeyEditor, DeletingTheEditorDuringTheAnimation)
{
    Open(Record(F::Func_Mouse));
    UserClick(Opt("ZKeySettingPage_COptionUI_Scroll"));
    ASSERT_TRUE(m_editor->IsAnimating());
    // From here on m_editor points to a deleted object, so the rest of the test looks only at the
    // hub.
    ZKeySettingPage::Release();
    // Ticks of the animation would touch freed panels: four ticks of a timer
    // as quick as its own (15 ms), started now, come after any it had left.
    int ticks = 0;
    QTimer marker;
    QObject::connect(&marker, &QTimer::timeout, [&ticks] { ++ticks; });
    marker.start(15);
    // The wait keeps the event loop running for about 60 ms, which gives a leftover animation
    // timer the chance to fire.
    ASSERT_TRUE(TestHelper::WaitUntil([&ticks] { return ticks >= 4; }));
    EXPECT_EQ(m_root->GetItemCount(), 0);
}

// A key stores its keyboard as an index into the device's list, and deleting a keyboard renumbers
// those behind it. The test loads index 2 once while it exists and once after it no longer does.
TEST_F(KeyEditor, KeyboardListOfTheDevice)
{
    const QString dev = QStringLiteral("CUS_A");
    const QString a = ZVKeyboardMng::CreateVKeyboard(dev, 0);
    const QString b = ZVKeyboardMng::CreateVKeyboard(dev, 1);
    const QString c = ZVKeyboardMng::CreateVKeyboard(dev, 2);
    sUIShortkeyInfo r = Record(F::Func_VKeyboard);
    r.VKeyBoardNum = 2;
    // The items are looked up anew on each call, because opening the editor builds the list again
    // and pointers from an earlier list would go stale.
    auto items = [this] {
        return m_editor->Keyboards().List()->findChildren<ZOptionUI*>(
            QStringLiteral("ZKeySettingPage_ZOptionUI_VKeyBoardItem"));
    };
    Open(r);
    ASSERT_EQ(items().size(), 3);
    // Gathering the index of each selected item proves two things at once: exactly one is
    // selected, and it is number 2.
    std::vector<qint64> indexes;
    for (ZOptionUI* item : items())
        if (item->IsSelected())
            indexes.push_back(item->m_nUserData);
    EXPECT_EQ(indexes, std::vector<qint64>({2}));
    EXPECT_TRUE(Shown("ZKeySettingPage_ZVBox_VKeyboard_Body"));
    EXPECT_FALSE(m_editor->Keyboards().Tip()->IsInnerVisible());
    // The user picks the first one.
    for (ZOptionUI* item : items())
        if (item->m_strUserData == a)
            UserClick(item);
    m_editor->OnOK();
    EXPECT_EQ(m_caller.got.VKeyBoardNum, 0);

    // After the second is deleted the record's index names none.
    ASSERT_TRUE(ZVKeyboardMng::RemoveVKeyboard(dev, b));
    Deliver();  // the earlier list's items are gone
    Open(r);
    ASSERT_EQ(items().size(), 2);
    // Of three keyboards the first and third remain and are renumbered 0 and 1, so the record's 2
    // matches neither. The numbers are sorted to make the check independent of the order in which
    // the items are found.
    std::vector<qint64> fields;
    for (ZOptionUI* item : items()) {
        EXPECT_FALSE(item->IsSelected());
        fields.push_back(item->m_nUserData);
    }
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(fields, std::vector<qint64>({0, 1}));
    m_editor->OnOK();
    // With nothing selected the loaded number is handed back as it was, so opening and confirming
    // does not move the key to another keyboard.
    EXPECT_EQ(m_caller.got.VKeyBoardNum, 2);
    (void)c;
}

TEST_F(KeyEditor, DeviceWithoutKeyboardsOffersToCreateOne)
{
    Open(Record(F::Func_VKeyboard));
    EXPECT_TRUE(m_editor->Keyboards().Tip()->IsInnerVisible());
    EXPECT_FALSE(m_editor->Keyboards().List()->IsInnerVisible());
    // Created before the click so that it sees the messages the click causes.
    BusLog log;
    UserClick(Get<ZButton>("ZKeySettingPanel2_ButtonUI_CreateVKeyboard"));
    // Committed first (the key keeps what the panels hold), then the management tab is asked for.
    EXPECT_EQ(m_caller.oks, 1);
    EXPECT_EQ(m_caller.got.EKFunc, F::Func_VKeyboard);
    // The request for the tab is posted, so it has not arrived yet although the OK already has.
    EXPECT_EQ(log.Count(ZMsg::ShowVKeyBoardMngPage), 0);
    Deliver();
    EXPECT_EQ(log.Count(ZMsg::ShowVKeyBoardMngPage), 1);
}

// Passing true makes a new group name from the clock, and passing false returns the last one made.
// At 1000 the name ends in 1000; after one tick false still gives that name, and true gives 1001.
TEST_F(KeyEditor, KeyboardGroupNameChangesWithTheClock)
{
    ZPlatClock::SetFixed(1000);
    const QString first = ZKeySettingPage::OptGroupName_VKeyBoard(true);
    EXPECT_EQ(ZKeySettingPage::OptGroupName_VKeyBoard(true), first);
    EXPECT_EQ(first, QStringLiteral("Group_VKeyBoard:1000"));
    ZPlatClock::Advance(1);
    EXPECT_EQ(ZKeySettingPage::OptGroupName_VKeyBoard(false), first);
    EXPECT_EQ(ZKeySettingPage::OptGroupName_VKeyBoard(true), QStringLiteral("Group_VKeyBoard:1001"));
    // The clock is shared with other tests, so it must not stay fixed.
    ZPlatClock::UseRealTime();
}

// Path and command go through the text form and back, with non-ASCII characters in both. Text that
// cannot be parsed returns false and leaves the path alone; text that parses but lacks usable
// strings returns true and empties both outputs.
TEST_F(KeyEditor, PluginFunctionTextForm)
{
    const QString path = QStringLiteral("/插件/Tool.exe");
    const QString js = ZKeySettingPage::PluginAppPathAndCmdToJsStr(path, QStringLiteral("画"));
    QString p = QStringLiteral("old"), c = QStringLiteral("old");
    QString copy = js;
    ASSERT_TRUE(ZKeySettingPage::JsStrToPluginAppPathAndCmd(copy, p, c));
    EXPECT_EQ(p, path);
    EXPECT_EQ(c, QStringLiteral("画"));
    QString broken = QStringLiteral("{\"cmd\": ");
    EXPECT_FALSE(ZKeySettingPage::JsStrToPluginAppPathAndCmd(broken, p, c));
    EXPECT_EQ(p, path);
    // Valid JSON, but the command is a number and there is no path, so neither output may keep its
    // value from the earlier parse.
    QString wrongTypes = QStringLiteral("{\"cmd\": 5}");
    EXPECT_TRUE(ZKeySettingPage::JsStrToPluginAppPathAndCmd(wrongTypes, p, c));
    EXPECT_TRUE(p.isEmpty());
    EXPECT_TRUE(c.isEmpty());
}

// Once the plugin panel is part of the editor, a plugin key loads and commits.
TEST_F(KeyEditor, PluginChoiceFromTheRegistry)
{
    PluginMng::sPluginInfo tool;
    tool.PluginName = QStringLiteral("Tool");
    tool.AppPath = QStringLiteral("/Plugin/Tool/Tool.exe");
    tool.FuncItems = {{QStringLiteral("Draw"), QStringLiteral("draw")}, {QStringLiteral("Erase"), QStringLiteral("erase")}};
    // Differs from the first plugin only in its path, so a selection matched by name or command
    // alone could land on the wrong plugin.
    PluginMng::sPluginInfo other = tool;
    other.AppPath = QStringLiteral("/Plugin/Other/Other.exe");
    // The registry is filled before the panel is built, since the panel takes its choices from
    // there. It is static, so it is emptied again at the end of the test.
    PluginMng::ZPluginMng::m_vectPlugin = {tool, other};
    ZVBoxUI* panel = m_editor->BuildSetingPanel_Plugin();
    m_editor->Panels().Body()->Add(panel);

    sUIShortkeyInfo r = Record(F::Func_Plugin);
    r.PluginAppPath = other.AppPath;
    r.PluginCmd = QStringLiteral("erase");
    Open(r);
    // Loading a plugin key still shows the no-function header, although the panel already holds
    // the right plugin and command, as the next checks show.
    EXPECT_EQ(SelectedHeader(), QStringLiteral("ZKeySettingPage_COptionUI_NoFunctionPage"));
    QString p, c;
    m_editor->GetPluginSelecteInfo(p, c);
    EXPECT_EQ(p, other.AppPath);
    EXPECT_EQ(c, QStringLiteral("erase"));
    // Choosing the header makes the commit take path and command from the panel, where the other
    // headers hand both back empty.
    UserClick(Opt("ZKeySettingPage_COptionUI_PluginPage"));
    m_editor->OnOK();
    EXPECT_EQ(m_caller.got.EKFunc, F::Func_Plugin);
    EXPECT_EQ(m_caller.got.PluginAppPath, other.AppPath);
    EXPECT_EQ(m_caller.got.PluginCmd, QStringLiteral("erase"));

    // A command the plugin does not offer selects nothing new.
    m_editor->SelectePluginFuncItem(tool.AppPath, QStringLiteral("none"));
    m_editor->GetPluginSelecteInfo(p, c);
    EXPECT_TRUE(p.isEmpty());
    PluginMng::ZPluginMng::m_vectPlugin.clear();
}

} // namespace
