/*
 * Drives the dial editor through its widgets and checks the record that comes out. Most tests hand
 * a record and a lambda to Commit: the lambda picks options, presses keys or inspects widgets
 * while the record is loaded, and the confirmed record is returned for comparison. Others open the
 * editor through a DialCaller to follow how OK and Cancel reach the page that asked for the edit.
 * The rest cover labels, placement, dragging, the panel animation and the events that close the
 * editor. Whole records are compared as JSON text, so a change to a field the test did not touch
 * shows up as well.
 */
#include "tests/pages/keys/DialEditorFixture.h"
#include "tests/support/WaitUntil.h"

#include "common/text/KBTable.h"
#include "skin/ZListUI.h"
#include "skin/ZSliderUI.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "model/ZSystemSetting.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <X11/keysym.h>
#include <functional>

namespace {

using Edit = std::function<void(sMuxFunc_Pellan&)>;

// Builds a default group and applies the edit to it. The check is needed because calling an empty
// std::function throws, and the tables use an empty one for "no change".
sMuxFunc_Pellan Group(const Edit& edit = {})
{
    sMuxFunc_Pellan f;
    if (edit)
        edit(f);
    return f;
}

// Sets the function chosen for one application without making that application current; AppName
// and the class are separate fields. The name has to be one the group has an entry for, as the
// result is dereferenced directly.
void Quick(sMuxFunc_Pellan& f, const char* app, int index) { f.FindAppQuickFuncs(app)->CurFuncIndex = index; }

// Asks the page for the object name of an option, so that the tests follow its naming instead of
// repeating it.
QString Item(const char* app, const char* func)
{
    return ZDialSettingPage::AppQuickFuncItemName(QString::fromUtf8(app), QString::fromUtf8(func));
}

// Gives records a form that can be compared as a whole and that prints readably when a check
// fails.
std::string Text(const Json::Value& v) { return v.toStyledString(); }

} // namespace

// A stored group, loaded and confirmed untouched, comes back as it was apart
// from what the panels cannot show.
TEST_F(DialEditorFixture, GroupRecordComesBackThroughThePanels)
{
    // handedBack is applied to a copy of the stored group and describes only the difference; when
    // empty, the group has to come back unchanged. shown lists the options that have to be
    // selected while the record is loaded.
    struct Case {
        const char* what;
        Edit stored;
        Edit handedBack;
        std::vector<QString> shown;
    };
    // Panels that are not open are written back too: with the default class current, a multimedia
    // index of 5 still comes back as 2. An index beyond the items is not simply reset, as the
    // default index 7 becomes 3 and not 0.
    const std::vector<Case> cases = {
        {"mouse: Control and Command keep Control",
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 3, f.Mouse.ModifyKeyForMouse = 9; },
         [](sMuxFunc_Pellan& f) { f.Mouse.ModifyKeyForMouse = 1; },
         {"ZDialSettingPage_COptionUI_MouseKeyPage", "ZDialSettingPage_COptionUI_Ctrl"}},
        {"indexes beyond the items",
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 1, f.Default.CurFuncIndex = 7, f.Multimedia.CurFuncIndex = 5; },
         [](sMuxFunc_Pellan& f) { f.Default.CurFuncIndex = 3, f.Multimedia.CurFuncIndex = 2; },
         {"ZDialSettingPage_COptionUI_DefaultPage", "ZDialSettingPage_COptionUI_Default_TBScrool",
          "ZDialSettingPage_COptionUI_Progress"}},
        {"Lightroom index beyond its one function",
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 5, f.AppName = "Lightroom", Quick(f, "Lightroom", 4); },
         [](sMuxFunc_Pellan& f) { Quick(f, "Lightroom", 0); },
         {"ZDialSettingPage_COptionUI_LigtroomPage", Item("Lightroom", "调整选中滑动条")}},
        {"default class keeps every other class's setting",
         [](sMuxFunc_Pellan& f) {
             // The modifiers are bits that add up: 1 is Control, 2 Shift, 4 Alt and 8 Command. The
             // 6 stored here is 2 + 4, so both Shift and Alt have to be selected.
             f.CurMuxFuncClass = 1, f.Default.CurFuncIndex = 2, f.Mouse.ModifyKeyForMouse = 6;
             f.Multimedia.CurFuncIndex = 1;
             f.Custom.KeyR.ModifyKey = 8, f.Custom.KeyR.Keys = {MAC::Key_Z};
             // The same key twice is a valid list, and both entries have to survive the round
             // trip.
             f.Custom.KeyL.ModifyKey = 10, f.Custom.KeyL.Keys = {MAC::Key_Z, MAC::Key_Z};
             // Each application keeps its own chosen function inside the group, whatever class is
             // current, so all of them can be set and checked at once.
             Quick(f, "Photoshop", 3), Quick(f, "Premiere Pro", 2), Quick(f, "Clip Studio Paint", 1);
             Quick(f, "TVPaint Animation", 2);
         },
         {},
         {"ZDialSettingPage_COptionUI_DefaultPage", "ZDialSettingPage_COptionUI_Default_PenZoom",
          "ZDialSettingPage_COptionUI_Shift", "ZDialSettingPage_COptionUI_Alt", "ZDialSettingPage_COptionUI_Volume",
          Item("Photoshop", "画笔流量"), Item("Premiere Pro", "时间单位缩放"), Item("Clip Studio Paint", "画布旋转"),
          Item("TVPaint Animation", "切换图层")}},
        {"no function", [](sMuxFunc_Pellan& f) { f.Default.CurFuncIndex = 1; }, {},
         {"ZDialSettingPage_COptionUI_NoFunctionPage", "ZDialSettingPage_COptionUI_Default_CanvasRotate"}},
        {"unknown class shows no function", [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 9; },
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 0; }, {"ZDialSettingPage_COptionUI_NoFunctionPage"}},
        {"application without a panel is kept",
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 5, f.AppName = "Krita"; }, {}, {}},
        {"application names are told apart by case",
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 5, f.AppName = "photoshop"; }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sMuxFunc_Pellan stored = Group(c.stored);
        sMuxFunc_Pellan expected = stored;
        if (c.handedBack)
            c.handedBack(expected);
        // The selection is checked inside the lambda, while this record is the one being shown.
        const sUIMKeyInfo out = Commit(Dial({stored}), [&] {
            for (const QString& name : c.shown)
                EXPECT_TRUE(Selected(name)) << name.toStdString();
        });
        sMuxFunc_Pellan back;
        ASSERT_TRUE(out.GetMuxFunc(0, back));
        EXPECT_EQ(Text(back.ToJson()), Text(expected.ToJson()));
    }
    // An application the panels do not show selects no header at all.
    Commit(Dial({Group([](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 5, f.AppName = "Krita"; })}), [&] {
        // Headers are found by the ending of their object names. Options inside the panels, such
        // as the one for Ctrl, end differently and are not matched.
        for (ZOptionUI* h : m_editor->findChildren<ZOptionUI*>(QRegularExpression("Page$")))
            EXPECT_FALSE(h->IsSelected()) << h->objectName().toStdString();
    });
}

// What the user picks in each panel is what the group holds after OK.
TEST_F(DialEditorFixture, EachPanelWritesItsChoice)
{
    struct Case {
        std::vector<QString> picks;
        Edit expected;
    };
    // Modifier options toggle, and a new group starts with Control set. Picking Shift alone
    // therefore gives 1 + 2 = 3, while picking Ctrl and then Alt removes the 1 and adds 4. The
    // last case shows that choosing no function leaves the default panel's index of 1 in the
    // group.
    const std::vector<Case> cases = {
        {{"ZDialSettingPage_COptionUI_DefaultPage", "ZDialSettingPage_COptionUI_Default_PenZoom"},
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 1, f.Default.CurFuncIndex = 2; }},
        {{"ZDialSettingPage_COptionUI_KeyBordPage"}, [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 2; }},
        {{"ZDialSettingPage_COptionUI_MouseKeyPage", "ZDialSettingPage_COptionUI_Shift"},
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 3, f.Mouse.ModifyKeyForMouse = 3; }},
        {{"ZDialSettingPage_COptionUI_MouseKeyPage", "ZDialSettingPage_COptionUI_Ctrl",
          "ZDialSettingPage_COptionUI_Alt"},
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 3, f.Mouse.ModifyKeyForMouse = 4; }},
        {{"ZDialSettingPage_COptionUI_MultimediaPage", "ZDialSettingPage_COptionUI_Volume"},
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 4, f.Multimedia.CurFuncIndex = 1; }},
        {{"ZDialSettingPage_COptionUI_PhotoshopPage", Item("Photoshop", "画笔流量")},
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 5, f.AppName = "Photoshop", Quick(f, "Photoshop", 3); }},
        {{"ZDialSettingPage_COptionUI_LigtroomPage"},
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 5, f.AppName = "Lightroom"; }},
        {{"ZDialSettingPage_COptionUI_PremierePage", Item("Premiere Pro", "时间单位缩放")},
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 5, f.AppName = "Premiere Pro", Quick(f, "Premiere Pro", 2); }},
        {{"ZDialSettingPage_COptionUI_ClipStudioPaintPage", Item("Clip Studio Paint", "画布旋转")},
         [](sMuxFunc_Pellan& f) {
             f.CurMuxFuncClass = 5, f.AppName = "Clip Studio Paint", Quick(f, "Clip Studio Paint", 1);
         }},
        {{"ZDialSettingPage_COptionUI_TVPaintAnimationPage", Item("TVPaint Animation", "切换图层")},
         [](sMuxFunc_Pellan& f) {
             f.CurMuxFuncClass = 5, f.AppName = "TVPaint Animation", Quick(f, "TVPaint Animation", 2);
         }},
        {{"ZDialSettingPage_COptionUI_DefaultPage", "ZDialSettingPage_COptionUI_Default_CanvasRotate",
          "ZDialSettingPage_COptionUI_NoFunctionPage"},
         [](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 0, f.Default.CurFuncIndex = 1; }},
    };
    m_editor->ShowModal(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picks.front().toStdString() + " " + c.picks.back().toStdString());
        // Each case starts from a new default group, so a choice made in an earlier case cannot
        // count for a later one. The picks run in order, the header before the option in its
        // panel.
        const sUIMKeyInfo out = Commit(Dial({Group()}), [&] {
            for (const QString& name : c.picks)
                Pick(name);
        });
        sMuxFunc_Pellan back;
        ASSERT_TRUE(out.GetMuxFunc(0, back));
        EXPECT_EQ(Text(back.ToJson()), Text(Group(c.expected).ToJson()));
    }
}

// The road of an edit: switch group, choose volume, capture Shift then A,
// confirm; the caller stores the record during the synchronous OK.
TEST_F(DialEditorFixture, OkHandsTheEditedRecordToItsCaller)
{
    Connect({{"A_1", "CUS_A"}});
    DialCaller caller;
    sUIMKeyInfo dial = Dial({Group([](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 1; }),
                             Group([](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 1; })});
    // The number is part of the record that expected is copied from, so it has to pass through the
    // edit unchanged.
    dial.Number = 2;
    caller.Open(2, dial);
    ASSERT_TRUE(m_editor->isVisible());

    // Groups are counted from 0 in the record and from 1 on screen, so index 1 is shown as number
    // 2.
    PickGroup(1);
    EXPECT_EQ(Find<ZCombUI>("ZDialSettingPage_ZCombUI_Group")->m_strText, "功能2");
    Pick("ZDialSettingPage_COptionUI_MultimediaPage");
    Pick("ZDialSettingPage_COptionUI_Volume");
    // The editor takes keys again once the panel has opened.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_editor->IsAnimating(); }));
    auto* edit = Find<ZEditUI>("ZDialSettingPage_ZEditUI_Keys_R");
    // Shift and A are sent as two separate presses because A is not added while Shift is held. The
    // modifier stays set after its key is released, so the second press completes the combination.
    Keys(edit, {XK_Shift_L});
    Keys(edit, {XK_a});
    m_editor->OnOK();

    // There is no Deliver before this check: OK has to reach the caller within OnOK itself. The
    // caller still sees the editor shown during that call, and it is hidden only by the time OnOK
    // returns.
    EXPECT_EQ(caller.oks, 1);
    EXPECT_TRUE(caller.editorShownDuringOK);
    EXPECT_FALSE(m_editor->isVisible());
    ASSERT_EQ(caller.stored, 1);

    // Built from the record that was opened, with only the intended edits added. Group 0 and the
    // fields not edited are thereby checked for staying as they were.
    sUIMKeyInfo expected = dial;
    expected.CurGroupIndex = 1;
    sMuxFunc_Pellan& g1 = expected.mapMuxFunc["FuncGroup_1"];
    g1.CurMuxFuncClass = 4;
    g1.Multimedia.CurFuncIndex = 1;
    g1.Custom.KeyR.ModifyKey = 2;
    g1.Custom.KeyR.Keys = {MAC::Key_A};
    EXPECT_EQ(edit->GetEdit()->text(), g1.Custom.KeyR.GetKeyText());
    sUIMKeyInfo kept;
    // Reads the record back from ZShell, so the check covers what the caller stored and not just
    // what the editor holds.
    ASSERT_TRUE(ZShell::GetMKeyInfo(2, kept));
    EXPECT_EQ(Text(kept.ToJson()), Text(expected.ToJson()));
}

// Unlike OK, Cancel works in two steps: the editor hides at once, and the caller hears of it only
// when posted messages are delivered. Code after Cancel must not expect the caller to have reacted
// yet.
TEST_F(DialEditorFixture, CancelIsPostedAndStoresNothing)
{
    Connect({{"A_1", "CUS_A"}});
    DialCaller caller;
    sUIMKeyInfo dial = Dial({Group()});
    caller.Open(0, dial);
    Pick("ZDialSettingPage_COptionUI_DefaultPage");
    m_editor->Cancel();
    EXPECT_FALSE(m_editor->isVisible());
    EXPECT_EQ(caller.cancels, 0) << "posted, not sent";
    EXPECT_EQ(caller.selectedKey, 0);
    Deliver();
    EXPECT_EQ(caller.cancels, 1);
    EXPECT_EQ(caller.selectedKey, -1);
    EXPECT_EQ(caller.oks, 0);
    sUIMKeyInfo kept;
    // A failed lookup is the expected result here: no record may exist for key 0 after a cancelled
    // edit.
    EXPECT_FALSE(ZShell::GetMKeyInfo(0, kept));

    // Another page's tag, or a hidden page, keeps nothing either.
    caller.Open(0, dial);
    // The tag changes after the editor has been opened, so the answer no longer matches its
    // caller. The OK still arrives and is counted, but the record is not stored.
    caller.tag = "ZPlateShortcutPage_R73_ZPlateShortcutPage_MKey";
    m_editor->OnOK();
    EXPECT_EQ(caller.oks, 1);
    EXPECT_EQ(caller.stored, 0);
}

// Keys pressed in the two key edits: the Control key is stored as Control,
// the Super key as Command, as the key functions store them.
TEST_F(DialEditorFixture, KeyCaptureFillsTheDirectionsKeys)
{
    // The keys of one chord are held down together; separate entries in the list of presses come
    // one after the other. clockwise selects the edit that receives them.
    struct Press {
        bool clockwise;
        std::vector<unsigned long> chord;
    };
    const Press shift{true, {XK_Shift_L}}, a{true, {XK_a}}, shiftA{true, {XK_Shift_L, XK_a}}, pad1{true, {XK_KP_1}};
    const Press ctrl{true, {XK_Control_L}}, super{true, {XK_Super_L}}, k{true, {XK_k}}, zR{true, {XK_z}};
    const Press opt{false, {XK_Alt_L}}, z{false, {XK_z}}, caps{true, {XK_Caps_Lock}}, unknown{true, {XK_Menu}};
    struct Case {
        const char* what;
        std::vector<Press> presses;
        sKeyCode r, l;
    };
    // A key pressed while a modifier is held is not added, so Shift with A leaves just the
    // modifier 2. Control and Super add up to 1 + 8 = 9. Keys form a list and not a set, which is
    // why A, Z, A keeps three entries. Caps Lock adds nothing itself and is pressed again at the
    // end of its case, so the lock is not left on for the next one.
    const std::vector<Case> cases = {
        {"Shift, then A", {shift, a}, {2, {MAC::Key_A}}, {}},
        {"A while Shift is held", {shiftA}, {2, {}}, {}},
        {"keypad keys are not added", {pad1}, {}, {}},
        {"Control, then K", {ctrl, k}, {1, {MAC::Key_K}}, {}},
        {"Control and Super", {ctrl, super}, {9, {}}, {}},
        {"the same key twice, in order", {a, zR, a}, {0, {MAC::Key_A, MAC::Key_Z, MAC::Key_A}}, {}},
        {"anticlockwise edit", {opt, z}, {}, {4, {MAC::Key_Z}}},
        {"Caps Lock on", {caps, a, caps}, {0, {MAC::Key_A}}, {}},
        {"key without a code", {unknown}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sUIMKeyInfo out = Commit(Dial({Group()}), [&] {
            for (const Press& p : c.presses)
                Keys(Find<ZEditUI>(p.clockwise ? "ZDialSettingPage_ZEditUI_Keys_R" : "ZDialSettingPage_ZEditUI_Keys_L"),
                     p.chord);
        });
        sMuxFunc_Pellan g;
        ASSERT_TRUE(out.GetMuxFunc(0, g));
        EXPECT_EQ(Text(g.Custom.KeyR.ToJson()), Text(c.r.ToJson()));
        // Both directions are compared in every case, so a key that lands in the wrong edit fails
        // even if the right one is also filled.
        EXPECT_EQ(Text(g.Custom.KeyL.ToJson()), Text(c.l.ToJson()));
        EXPECT_EQ(Find<ZEditUI>("ZDialSettingPage_ZEditUI_Keys_R")->GetEdit()->text(), c.r.GetKeyText());
    }
}

TEST_F(DialEditorFixture, KeyCaptureStopsAtSixteenKeysAndClearsOneDirection)
{
    sUIMKeyInfo out = Commit(Dial({Group()}), [&] {
        auto* r = Find<ZEditUI>("ZDialSettingPage_ZEditUI_Keys_R");
        // Even steps press C and odd ones B, so the first and the seventeenth press are both C.
        // With C still in front, it was the late key that was dropped: discarding the oldest would
        // have put B there.
        for (int i = 0; i < 17; ++i)
            Keys(r, {static_cast<unsigned long>(i % 2 ? XK_b : XK_c)});
        // Once sixteen keys are held, a modifier is refused as well, and ModifyKey stays 0.
        Keys(r, {XK_Shift_L});
        // Gives the other direction a key, so that clearing it below has something to remove.
        Keys(Find<ZEditUI>("ZDialSettingPage_ZEditUI_Keys_L"), {XK_x});
    });
    sMuxFunc_Pellan g;
    ASSERT_TRUE(out.GetMuxFunc(0, g));
    ASSERT_EQ(g.Custom.KeyR.Keys.size(), 16u);
    EXPECT_EQ(g.Custom.KeyR.Keys.front(), MAC::Key_C);
    EXPECT_EQ(g.Custom.KeyR.ModifyKey, 0u);

    // The result of the first edit is loaded again, so this also shows that sixteen keys survive a
    // reload. Clearing one direction must leave the other direction's keys and text alone.
    out = Commit(out, [&] { Find<ZButton>("ZDialSettingPage_ZButtonUI_ClearKeysL")->OnClicked(); });
    ASSERT_TRUE(out.GetMuxFunc(0, g));
    EXPECT_TRUE(g.Custom.KeyL.IsEmpty());
    EXPECT_EQ(g.Custom.KeyR.Keys.size(), 16u);
    EXPECT_EQ(Find<ZEditUI>("ZDialSettingPage_ZEditUI_Keys_L")->GetEdit()->text(), "");
    EXPECT_EQ(Find<ZEditUI>("ZDialSettingPage_ZEditUI_Keys_R")->GetEdit()->text(), g.Custom.KeyR.GetKeyText());

    // A group the record does not hold takes no keys; OK creates it empty.
    sUIMKeyInfo missing = Dial({Group()}, 1);
    out = Commit(missing, [&] { Keys(Find<ZEditUI>("ZDialSettingPage_ZEditUI_Keys_R"), {XK_a}); });
    ASSERT_TRUE(out.GetMuxFunc(1, g));
    EXPECT_TRUE(g.Custom.KeyR.IsEmpty());
    // The created group has class 0, no function, and not the settings of group 0.
    EXPECT_EQ(g.CurMuxFuncClass, 0);
}

TEST_F(DialEditorFixture, TitleAndDirectionLabelsFollowTheControlType)
{
    struct Case {
        uint32_t type;
        const char* title;
        const char* cw;
        const char* ccw;
    };
    // The types are written as numbers, so renumbering one fails here even if the code stays
    // consistent with itself. Type 32 has no title but still gets the clockwise texts.
    const Case cases[] = {
        {1, "滑动条设置", "上划", "下划"},          {2, "滑动环设置", "顺时针", "逆时针"},
        {4, "Dial设置", "顺时针", "逆时针"},        {64, "Scroller设置", "向上滚动", "向下滚动"},
        {32, "", "顺时针", "逆时针"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        sUIMKeyInfo info = Dial({Group()});
        info.MKeyType = c.type;
        // Loading alone has to set the title and both labels; nothing is confirmed here.
        m_editor->LoadShortkeyInfo(0, info, "t");
        EXPECT_EQ(Find<ZLabelUI>("ZDialSettingPage_ZLableUI_Title")->m_strText, QString::fromUtf8(c.title));
        EXPECT_EQ(Find<ZLabelUI>("ZDialSettingPage_ZLableUI_Clockwise")->m_strText, QString::fromUtf8(c.cw));
        EXPECT_EQ(Find<ZLabelUI>("ZDialSettingPage_ZLableUI_Anticlockwise")->m_strText, QString::fromUtf8(c.ccw));
    }
}

TEST_F(DialEditorFixture, GroupComboFollowsTheNumberOfGroups)
{
    // Looked up once and used through several commits, so reloading must refill this combo and not
    // replace it.
    auto* combo = Find<ZCombUI>("ZDialSettingPage_ZCombUI_Group");
    // No groups: nothing to pick; OK creates the current group with no function.
    sUIMKeyInfo out = Commit(sUIMKeyInfo(), [&] {
        EXPECT_EQ(combo->GetList().GetItemCount(), 0);
        EXPECT_FALSE(combo->isEnabled());
        EXPECT_TRUE(Selected("ZDialSettingPage_COptionUI_NoFunctionPage"));
    });
    // Confirming writes the current group even when the record came in without any, so the result
    // holds exactly one group, under index 0.
    ASSERT_EQ(out.mapMuxFunc.size(), 1u);
    EXPECT_EQ(out.mapMuxFunc.begin()->first, "FuncGroup_0");
    EXPECT_EQ(out.mapMuxFunc.begin()->second.CurMuxFuncClass, 0);

    // One group: its name, no pictures, disabled.
    Commit(Dial({Group()}), [&] {
        EXPECT_EQ(combo->m_strText, "功能1");
        EXPECT_FALSE(combo->isEnabled());
        EXPECT_EQ(combo->m_NormalImg.m_pImg, nullptr);
    });

    // Five groups: the fifth has no picture, and picking it edits group 4.
    std::vector<sMuxFunc_Pellan> five(5, Group([](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 1; }));
    // Gives the last group a choice the others do not have. Its option can appear selected below
    // only if switching groups reloads the panels.
    five[4].Default.CurFuncIndex = 2;
    out = Commit(Dial(five), [&] {
        EXPECT_TRUE(combo->isEnabled());
        ZControlUI* fourth = combo->GetItemAt(3);
        ZControlUI* fifth = combo->GetItemAt(4);
        ASSERT_TRUE(fourth && fifth);
        EXPECT_EQ(fifth->objectName(), "ZDialSettingPage_COptionUI_Group4");
        EXPECT_EQ(fifth->m_NormalBKImg.m_pImg, nullptr);
        EXPECT_NE(fourth->m_NormalBKImg.m_pImg, nullptr);
        // Made while group 0 is current, so it has to be written there before group 4 is loaded.
        // Otherwise the edit would be lost or end up in the wrong group.
        Pick("ZDialSettingPage_COptionUI_Default_CanvasRotate");
        PickGroup(4);
        EXPECT_TRUE(Selected("ZDialSettingPage_COptionUI_Default_PenZoom"));
        Pick("ZDialSettingPage_COptionUI_MultimediaPage");
    });
    EXPECT_EQ(out.CurGroupIndex, 4);
    EXPECT_EQ(out.mapMuxFunc["FuncGroup_0"].Default.CurFuncIndex, 1);
    EXPECT_EQ(out.mapMuxFunc["FuncGroup_0"].CurMuxFuncClass, 1);
    EXPECT_EQ(out.mapMuxFunc["FuncGroup_4"].CurMuxFuncClass, 4);
    // Changing the class to multimedia leaves the default panel's choice of 2 in the group, ready
    // for when that class is picked again.
    EXPECT_EQ(out.mapMuxFunc["FuncGroup_4"].Default.CurFuncIndex, 2);

    // Back and forth: each group keeps its own edits.
    out = Commit(Dial({Group(), Group()}), [&] {
        Pick("ZDialSettingPage_COptionUI_DefaultPage");
        PickGroup(1);
        Pick("ZDialSettingPage_COptionUI_MouseKeyPage");
        // Returning to the first group has to show the edit made before leaving it, although
        // nothing has been confirmed yet.
        PickGroup(0);
        EXPECT_TRUE(Selected("ZDialSettingPage_COptionUI_DefaultPage"));
    });
    EXPECT_EQ(out.CurGroupIndex, 0);
    EXPECT_EQ(out.mapMuxFunc["FuncGroup_0"].CurMuxFuncClass, 1);
    EXPECT_EQ(out.mapMuxFunc["FuncGroup_1"].CurMuxFuncClass, 3);

    // A current group without a combo item: loading writes nothing.
    sUIMKeyInfo odd = Dial({Group(), Group()}, 3);
    m_editor->LoadShortkeyInfo(0, odd, "t");
    int index = 0;
    QString tag;
    // Reads the record without confirming, because OK would create the missing group 3 and hide
    // whether loading had changed anything.
    m_editor->GetShortkeyInfo(index, out, tag);
    EXPECT_EQ(Text(out.ToJson()), Text(odd.ToJson()));
}

TEST_F(DialEditorFixture, DirectionAndSensitivity)
{
    sUIMKeyInfo info = Dial({Group()});
    // Above the range: 7 has to come back as 3.
    info.Sensibility = 7;
    sUIMKeyInfo out = Commit(info);
    EXPECT_EQ(out.Sensibility, 3);
    EXPECT_FALSE(out.Reverse);

    info.Sensibility = 2;
    info.Reverse = true;
    out = Commit(info, [&] { EXPECT_TRUE(Selected("ZDialSettingPage_COptionUI_Reverse")); });
    EXPECT_EQ(out.Sensibility, 2);
    EXPECT_TRUE(out.Reverse);

    // Loads info again and not the last result, so Reverse starts out set. Picking the option
    // toggles it, which is why the record ends with false.
    out = Commit(info, [&] {
        Pick("ZDialSettingPage_COptionUI_Reverse");
        Find<ZSliderUI>("ZDialSettingPage_ZSliderUI_Sensibility")->SetValue(1, false);
    });
    EXPECT_FALSE(out.Reverse);
    EXPECT_EQ(out.Sensibility, 1);
}

TEST_F(DialEditorFixture, PlacementAndDragging)
{
    struct Pos {
        QPoint fixed, delta;
        QPoint expected;
    };
    const QSize popup(370, 578), parent(1000, 670);
    // The left and top edges stop at 0, but half of the popup may pass the right and bottom edges.
    // The largest x is 1000 - 370 / 2 = 815 and the largest y is 670 - 578 / 2 = 381, so 600 + 300
    // and 300 + 200 are cut to these.
    const Pos cases[] = {
        {{600, 36}, {10, 20}, {610, 56}},
        {{5, 5}, {-20, -20}, {0, 0}},
        {{600, 36}, {300, 0}, {815, 36}},
        {{600, 300}, {0, 200}, {600, 381}},
    };
    for (const Pos& c : cases)
        EXPECT_EQ(ZDialSettingPage::DragPos(c.fixed, c.delta, popup, parent), c.expected);
    // The y of 36 lies 10 above the centred position, (670 - 578) / 2 = 46. A parent one pixel
    // taller must not move the popup, as the odd pixel is dropped.
    EXPECT_EQ(ZDialSettingPage::DefaultPos(QSize(1000, 670), popup), QPoint(600, 36));
    EXPECT_EQ(ZDialSettingPage::DefaultPos(QSize(1000, 671), popup), QPoint(600, 36));

    m_editor->ShowModal(false);
    EXPECT_EQ(m_editor->GetFixedXY().x, 600);
    EXPECT_EQ(m_editor->GetFixedXY().y, 36);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), m_editor->mapToGlobal(QPoint(20, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_editor, &press);
    // Qt reports a move during a drag with no button as the cause and the held button in the
    // button state. From (20, 20) to (-80, 30) the pointer travels by (-100, 10).
    QMouseEvent move(QEvent::MouseMove, QPointF(-80, 30), m_editor->mapToGlobal(QPoint(-80, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_editor, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-80, 30), m_editor->mapToGlobal(QPoint(-80, 30)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_editor, &release);
    EXPECT_TRUE(m_editor->isVisible()) << "a drag on the title bar does not confirm";
    m_editor->Cancel();
    // The dragged position outlives hiding and showing again: 600 - 100 = 500 and 36 + 10 = 46,
    // not the default place.
    m_editor->ShowModal(false);
    EXPECT_EQ(m_editor->GetFixedXY().x, 500);
    EXPECT_EQ(m_editor->GetFixedXY().y, 46);
    m_editor->Cancel();
}

// Picking a header opens its panel over 300 ms while the editor is disabled;
// hiding ends the animation with the panels in place, and deleting the
// editor meanwhile is safe.
TEST_F(DialEditorFixture, PanelAnimation)
{
    sUIMKeyInfo info = Dial({Group([](sMuxFunc_Pellan& f) { f.CurMuxFuncClass = 1; })});
    m_editor->ShowModal(false);
    m_editor->LoadShortkeyInfo(0, info, "t");
    auto* defaults = Find<ZVBoxUI>("ZDialSettingPage_ZVBox_Default");
    auto* media = Find<ZVBoxUI>("ZDialSettingPage_ZVBox_Multimedia");
    // The open height depends on what the panel contains, so it is measured for later comparison.
    // A closed panel is 48 high.
    const int open = defaults->GetFixedHeight();
    EXPECT_GT(open, 48);
    EXPECT_EQ(media->GetFixedHeight(), 48);

    Pick("ZDialSettingPage_COptionUI_MultimediaPage");
    // Both hold as soon as the pick returns. The editor stays disabled for the length of the
    // animation, so a test that sends keys after picking a header has to wait first.
    EXPECT_TRUE(m_editor->IsAnimating());
    EXPECT_FALSE(m_editor->isEnabled());
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_editor->IsAnimating(); }));
    EXPECT_TRUE(m_editor->isEnabled());
    EXPECT_EQ(defaults->GetFixedHeight(), 48);
    EXPECT_GT(media->GetFixedHeight(), 48);
    // A closed panel is not just made small; its body is hidden as well.
    EXPECT_FALSE(Find<ZVBoxUI>("ZDialSettingPage_ZVBox_Default_Body")->IsInnerVisible());

    Pick("ZDialSettingPage_COptionUI_DefaultPage");
    ASSERT_TRUE(m_editor->IsAnimating());
    // Stopping halfway must jump to the final heights and not freeze or undo them: the default
    // panel is fully open, the multimedia panel is closed and the editor is enabled again.
    m_editor->Cancel();
    EXPECT_FALSE(m_editor->IsAnimating());
    EXPECT_TRUE(m_editor->isEnabled());
    EXPECT_EQ(defaults->GetFixedHeight(), open);
    EXPECT_EQ(media->GetFixedHeight(), 48);

    m_editor->ShowModal(false);
    Pick("ZDialSettingPage_COptionUI_KeyBordPage");
    ASSERT_TRUE(m_editor->IsAnimating());
    // Deleting the editor in mid-animation and then delivering what is still pending would reveal
    // a callback that reaches for the old object. Make then gives the fixture an editor again.
    Drop();
    Deliver();
    Make();
}

TEST_F(DialEditorFixture, DeviceMessagesCancelAndOutsidePressesConfirm)
{
    DialCaller caller;
    sUIMKeyInfo dial = Dial({Group()});
    // Hidden, a device message still posts the cancellation.
    sCmdParam none;
    // Nothing has been opened yet, so the caller hears of the cancellation even with the editor
    // hidden, and again only after delivery.
    ZCmd::SendCmd(ZMsg::DevDisConnected, none);
    Deliver();
    EXPECT_EQ(caller.cancels, 1);

    caller.Open(0, dial);
    ZCmd::SendCmd(ZMsg::DevConnected, none);
    // The device message hides the editor at once, but the caller's count rises only after
    // Deliver, the same order as for Cancel.
    EXPECT_FALSE(m_editor->isVisible());
    Deliver();
    EXPECT_EQ(caller.cancels, 2);

    // A press outside confirms; one inside does not.
    caller.visible = false;
    caller.Open(0, dial);
    // The press is followed by a release, so a complete click inside is shown to leave the editor
    // open.
    QTest::mousePress(m_editor, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::mouseRelease(m_editor, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_TRUE(m_editor->isVisible());
    EXPECT_EQ(caller.oks, 0);
    // A press alone is enough to confirm, and the OK is counted without Deliver since it is sent
    // and not posted.
    QTest::mousePress(m_host.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(caller.oks, 1);
    EXPECT_FALSE(m_editor->isVisible());
    QTest::mousePress(m_host.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(caller.oks, 1) << "the filter goes with the editor";
}

