// The key-function editor's construction, panel choice per key and device,
// placement per page and rebuilding.
#include "tests/pages/keys/KeyEditorFixture.h"

#include <QDir>

namespace {

// The order matters: it is the order of the panels in the list from top to bottom, and the
// construction test compares against it.
const char* const kPanelWords[] = {"Keyboard", "Mouse", "Tool", "Multimedia", "ShowUIWnd", "PreciseMode",
                                   "Scroll", "VKeyboard", "RunApp", "FixedPress", "NoFunction"};

QString Panel(const char* word) { return QStringLiteral("ZKeySettingPage_ZVBox_") + QLatin1String(word); }

TEST_F(KeyEditor, NewEditorHasElevenClosedPanelsInOrder)
{
    EXPECT_EQ(m_editor->size(), QSize(364, 518));
    ASSERT_NE(m_editor->Panels().Body(), nullptr);
    QStringList panels;
    // Walks the direct items of the list, so a body such as ZKeySettingPage_ZVBox_Mouse_Body,
    // which shares the prefix but sits inside its panel, is not counted.
    for (int i = 0; i < m_editor->Panels().Body()->GetItemCount(); ++i) {
        ZControlUI* item = m_editor->Panels().Body()->GetItemAt(i);
        if (item->objectName().startsWith(QLatin1String("ZKeySettingPage_ZVBox_"))) {
            // The prefix is 22 characters long, so ZKeySettingPage_ZVBox_Mouse leaves "Mouse".
            panels << item->objectName().mid(22);
            EXPECT_EQ(item->minimumHeight(), 37) << item->objectName().toStdString();
            EXPECT_EQ(item->minimumWidth(), 319);
        }
    }
    QStringList expected;
    for (const char* w : kPanelWords)
        expected << QLatin1String(w);
    EXPECT_EQ(panels, expected);
    // Headers name their panel and body; the first display function is chosen.
    ZOptionUI* mouse = Opt("ZKeySettingPage_COptionUI_MouseKeyPage");
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->m_vUserData["Pannel"].asString(), "ZKeySettingPage_ZVBox_Mouse");
    EXPECT_EQ(mouse->m_vUserData["Body"].asString(), "ZKeySettingPage_ZVBox_Mouse_Body");
    EXPECT_TRUE(Opt("ZKeySettingPage_COptionUI_ShowDriverWnd")->IsSelected());
    // No panel offers the text or plugin kinds.
    EXPECT_EQ(Get("ZKeySettingPage_ZVBox_Text"), nullptr);
    EXPECT_EQ(Get("ZKeySettingPage_ZVBox_Plugin"), nullptr);
}

// Which panels and tool functions a key may use, by key kind and device.
TEST_F(KeyEditor, PanelsFitTheKeyAndTheDevice)
{
    struct Case {
        const char* label;
        ZKeySettingPage::emSettingType type;
        const char* key;
        const char* dev;
        int hardKeys;
        std::vector<const char*> hidden;   // panels
        std::vector<const char*> tools;    // tool items offered
        bool keyView;
    };
    using K = ZKeySettingPage;
    // A key counts as a soft key by a capital S at the start of its name; "sKey2" gets the panels
    // of a hard key. The eraser swaps the brush switch for its own tool item, and a device without
    // hard keys loses the key view. On the key pads the whole tool panel is hidden, so no tool
    // item is offered, and the eraser row gets the same panels as a key.
    const Case cases[] = {
        {"hard key", K::Setting_Key, "HKey1", "CUS_A", 4, {}, {"SwitchScreen", "SwitchBrush"}, true},
        {"soft key", K::Setting_Key, "SKey2", "CUS_A", 4, {"Mouse", "PreciseMode", "Scroll", "FixedPress"},
         {"SwitchScreen", "SwitchBrush"}, true},
        {"lower-case s", K::Setting_Key, "sKey2", "CUS_A", 4, {}, {"SwitchScreen", "SwitchBrush"}, true},
        {"virtual key", K::Setting_VKey, "", "CUS_A", 4, {"VKeyboard", "Mouse", "PreciseMode", "Scroll", "FixedPress"},
         {"SwitchScreen", "SwitchBrush"}, true},
        {"eraser", K::Setting_Eraser, "", "CUS_A", 4, {"Scroll"}, {"SwitchScreen", "Eraser"}, true},
        {"no hard keys", K::Setting_Key, "", "CUS_A", 0, {}, {"SwitchScreen", "SwitchBrush"}, false},
        {"key pad R73", K::Setting_Key, "", "Pellan_V612", 4, {"Tool", "VKeyboard", "FixedPress", "PreciseMode", "Scroll"},
         {}, true},
        {"key pad R79 eraser", K::Setting_Eraser, "", "Pellan_V618", 4,
         {"Tool", "VKeyboard", "FixedPress", "PreciseMode", "Scroll"}, {}, true},
        {"R73 as the driver reports it", K::Setting_Key, "", "PELLAN_V65D", 4,
         {"Tool", "VKeyboard", "FixedPress", "PreciseMode", "Scroll"}, {}, true},
        {"R79 as the driver reports it", K::Setting_Key, "", "PELLAN_V604", 4,
         {"Tool", "VKeyboard", "FixedPress", "PreciseMode", "Scroll"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The device is set before opening because the panels are fitted to it on opening. The
        // editor is reused, so panels hidden for one case must come back for the next: the soft
        // key hides Mouse, and the row after it needs Mouse again.
        SetDevice(QLatin1String(c.dev), c.hardKeys);
        Open(sUIShortkeyInfo(), c.type, ZKeySettingPage::Page_Tablet, QLatin1String(c.key));
        for (const char* w : kPanelWords) {
            // Wrapped in QLatin1String to compare the characters; comparing the bare pointers
            // would compare addresses.
            const bool hidden = std::find_if(c.hidden.begin(), c.hidden.end(),
                                             [w](const char* h) { return QLatin1String(h) == QLatin1String(w); })
                                != c.hidden.end();
            EXPECT_EQ(Shown(Panel(w)), !hidden) << w;
        }
        for (const char* tool : {"SwitchScreen", "SwitchBrush", "Eraser"}) {
            const bool offered = std::find_if(c.tools.begin(), c.tools.end(), [tool](const char* t) {
                                     return QLatin1String(t) == QLatin1String(tool);
                                 }) != c.tools.end();
            EXPECT_EQ(Shown(QStringLiteral("ZKeySettingPage_ToolItem_") + QLatin1String(tool)), offered) << tool;
        }
        EXPECT_EQ(Shown("ZKeySettingPage_COptionUI_ShowEKView"), c.keyView);
        m_editor->Cancel();
    }
}

TEST_F(KeyEditor, PlacementPerPageType)
{
    using K = ZKeySettingPage;
    // The default place in a hub of 1000 by 670 for an editor of 364 by 518: x is 606, and y is 76
    // for the centre less 10, so 66.
    const ZQX::POINT fallback{1000 - 364 - 30, (670 - 518) / 2 - 10};
    Open(sUIShortkeyInfo(), K::Setting_Key, K::Page_Tablet);
    EXPECT_EQ(m_editor->pos(), QPoint(fallback.x, fallback.y));

    // Dragging by the top bar moves the editor and is remembered for the page type.
    Press(m_editor, QPoint(200, 8));
    // The points are relative to the editor, so going from (200, 8) to (150, 28) moves it 50 to
    // the left and 20 down, from (606, 66) to (556, 86).
    Move(m_editor, QPoint(150, 28));
    Release(m_editor, QPoint(150, 28));
    const QPoint dragged(fallback.x - 50, fallback.y + 20);
    EXPECT_EQ(m_editor->pos(), dragged);
    m_editor->OnOK();

    struct Case {
        K::emPageType page;
        QPoint at;
    };
    // The tablet row expects the place dragged to above, while the pen and key pad rows still
    // expect the default, which shows that the place is kept per page type. The loop drags the
    // editor again only after each check.
    const Case cases[] = {
        {K::Page_Tablet, dragged},
        {K::Page_Pen, QPoint(fallback.x, fallback.y)},
        {K::Page_KeyPad, QPoint(fallback.x, fallback.y)},
        {K::Page_VKeyboard, QPoint(100, fallback.y)},
    };
    for (const Case& c : cases) {
        Open(sUIShortkeyInfo(), K::Setting_Key, c.page);
        EXPECT_EQ(m_editor->pos(), c.at) << c.page;
        // Dragged on the keyboard page, it still opens at x 100 there.
        Press(m_editor, QPoint(200, 8));
        Move(m_editor, QPoint(190, 8));
        Release(m_editor, QPoint(190, 8));
        m_editor->OnOK();
    }
    // The keyboard page was dragged 10 to the left in the loop, yet x is 100 again.
    Open(sUIShortkeyInfo(), K::Setting_Key, K::Page_VKeyboard);
    EXPECT_EQ(m_editor->pos(), QPoint(100, fallback.y));
    m_editor->OnOK();
}

TEST_F(KeyEditor, DraggingStaysInsideTheHub)
{
    Open(sUIShortkeyInfo());
    Press(m_editor, QPoint(200, 8));
    // The button stays down for both moves, so each one tests a limit within the same drag; this
    // one stops at the hub's top left corner.
    Move(m_editor, QPoint(-2000, -2000));
    EXPECT_EQ(m_editor->pos(), QPoint(0, 0));
    // The far limit is x = 1000 - 182 = 818 and y = 670 - 259 = 411.
    Move(m_editor, QPoint(5000, 5000));
    // At most half of the editor leaves the hub on the right and bottom.
    EXPECT_EQ(m_editor->pos(), QPoint(1000 - 364 / 2, 670 - 518 / 2));
    Release(m_editor, QPoint(0, 0));
    // The button is up now, so this move must leave the editor where it is.
    Move(m_editor, QPoint(-2000, -2000));
    EXPECT_EQ(m_editor->pos(), QPoint(1000 - 364 / 2, 670 - 518 / 2));
    m_editor->OnOK();
}

TEST_F(KeyEditor, RebuildKeepsAHiddenFloatingChildOfTheHub)
{
    Open(sUIShortkeyInfo());
    Press(m_editor, QPoint(200, 8));
    Move(m_editor, QPoint(180, 8));
    Release(m_editor, QPoint(180, 8));
    // The drag took the editor 20 to the left of its default place, so a rebuilt editor that
    // merely used the default would be noticed.
    const QPoint at = m_editor->pos();

    // Called while an edit is still open, so the old editor also has to cancel towards its caller,
    // which is checked further down.
    ZKeySettingPage::ReBuild();
    ZKeySettingPage* rebuilt = ZKeySettingPage::GetInstance();
    ASSERT_NE(rebuilt, nullptr);
    // The fixture's pointer still refers to the old editor and must be moved on before it is used
    // again.
    m_editor = rebuilt;
    EXPECT_EQ(m_root->GetItemCount(), 1);
    EXPECT_EQ(m_root->GetItemAt(0), rebuilt);
    EXPECT_TRUE(rebuilt->IsFloat());
    EXPECT_FALSE(rebuilt->isVisible());
    EXPECT_FALSE(rebuilt->isWindow());
    // The hidden new editor takes over the old one's position, but only until it is next opened:
    // the remembered drag is gone, so Open puts it at the default place.
    EXPECT_EQ(rebuilt->pos(), at);
    // The old editor's headers went with it (the new one may have its
    // address and so its group's name): the group holds the new ones only.
    const std::vector<ZOptionUI*> headers =
        ZOptionUIGroupMng::OptionUIList(Opt("ZKeySettingPage_COptionUI_MouseKeyPage")->GetGroup());
    EXPECT_FALSE(headers.empty());
    for (ZOptionUI* header : headers)
        EXPECT_TRUE(rebuilt->isAncestorOf(header)) << header->objectName().toStdString();
    // The open edit of the old editor was cancelled; the new one forgot the drag.
    Deliver();
    // The cancel is posted, so it can be counted only after the delivery above.
    EXPECT_EQ(m_caller.cancels, 1);
    Open(sUIShortkeyInfo());
    EXPECT_EQ(rebuilt->pos(), QPoint(1000 - 364 - 30, (670 - 518) / 2 - 10));
    m_root->Relayout();
    rebuilt->OnOK();
}

TEST_F(KeyEditor, ReleasedEditorLeavesTheHubsLayout)
{
    ZKeySettingPage::Release();
    EXPECT_EQ(m_root->GetItemCount(), 0);
    m_root->Relayout();   // no freed child to lay out
    // After the release GetInstance hands out an editor again, but one without a parent: it does
    // not attach itself to the hub.
    EXPECT_EQ(ZKeySettingPage::GetInstance()->parentWidget(), nullptr);
}

} // namespace
