// Input while the key-function editor is open: key capture in the keys
// field, presses outside (commit) and inside (list scrolling), renaming.
#include "tests/pages/keys/KeyEditorFixture.h"

#include "skin/ZScrollBarUI.h"
#include "tests/support/UsKeyboard.h"

#include <QTest>

namespace {

// Key presses in the keys field, each with the native scan code it carries.
// A modifier key's own press carries the state before it (Qt adds the key).
TEST_F(KeyEditor, KeyCapture)
{
    struct Press {
        int key;
        Qt::KeyboardModifiers mods;
        quint32 scan;
    };
    struct Case {
        const char* label;
        std::vector<Press> presses;
        std::vector<int> keys;
        int mask;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {"Command+C", {{Qt::Key_Meta, none, 133}, {Qt::Key_C, Qt::MetaModifier, 54}}, {MAC::Key_C}, 0x8},
        {"Ctrl+Shift+Z", {{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 52}}, {MAC::Key_Z}, 0x3},
        {"modifiers only", {{Qt::Key_Control, none, 37}, {Qt::Key_Alt, Qt::ControlModifier, 64}}, {}, 0x5},
        {"no scan code", {{Qt::Key_A, Qt::ShiftModifier, 0}}, {}, 0x2},
        {"same key twice", {{Qt::Key_A, none, 38}, {Qt::Key_A, none, 38}}, {MAC::Key_A, MAC::Key_A}, 0},
        {"unknown key", {{Qt::Key_Launch0, none, 200}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Open(sUIShortkeyInfo());
        for (const Press& p : c.presses) {
            // Both the press and the release stay out of the field.
            EXPECT_TRUE(Key(QEvent::KeyPress, p.key, p.mods, p.scan));
            EXPECT_TRUE(Key(QEvent::KeyRelease, p.key, p.mods, p.scan));
        }
        QString name, tag;
        int index = 0;
        sUIShortkeyInfo r;
        m_editor->GetShortkeyInfo(name, index, r, tag);
        EXPECT_EQ(r.Keys, c.keys);
        EXPECT_EQ(r.CombKeyMask, c.mask);
        EXPECT_EQ(m_editor->KeyInput().Field()->GetEdit()->text(), r.GetCombKeyText(false));
        m_editor->OnOK();
        EXPECT_EQ(m_caller.got.Keys, c.keys);
    }
}

// Keys pressed on the keyboard: Control is Ctrl, the Super key Command, a
// shifted digit or sign its key; the same as the hot keys and dial keys store.
TEST_F(KeyEditor, KeyboardChordsAsStored)
{
    struct Case {
        const char* label;
        std::vector<unsigned long> chord;
        std::vector<int> keys;
        int mask;
    };
    const Case cases[] = {
        {"Ctrl+Shift+K", {XK_Control_L, XK_Shift_L, XK_k}, {MAC::Key_K}, 0x3},
        {"Command+C", {XK_Super_L, XK_c}, {MAC::Key_C}, 0x8},
        {"Ctrl+Shift+1", {XK_Control_L, XK_Shift_L, XK_1}, {MAC::Key_1}, 0x3},
        {"Option+Shift+/", {XK_Alt_L, XK_Shift_L, XK_slash}, {MAC::Key_Slash}, 0x6},
    };
    UsKeyboard::Keyboard keyboard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Open(sUIShortkeyInfo());
        keyboard.FocusOn(m_editor->KeyInput().Field()->GetEdit());
        keyboard.Chord(c.chord);
        m_editor->OnOK();
        EXPECT_EQ(m_caller.got.Keys, c.keys);
        EXPECT_EQ(m_caller.got.CombKeyMask, c.mask);
    }
}

TEST_F(KeyEditor, CaptureStopsAtSixteenCodes)
{
    Open(sUIShortkeyInfo());
    for (int i = 0; i < 20; ++i)
        Key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, 56);   // held until it repeats
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 50);
    m_editor->OnOK();
    EXPECT_EQ(m_caller.got.Keys, std::vector<int>(16, MAC::Key_B));
    EXPECT_EQ(m_caller.got.CombKeyMask, 0);

    // Clearing starts a new combination.
    sUIShortkeyInfo full = m_caller.got;
    full.EKFunc = sUIShortkeyInfo::Func_KeyComb;
    Open(full);
    m_editor->OnClearKeys();
    Key(QEvent::KeyPress, Qt::Key_V, Qt::MetaModifier, 55);
    m_editor->OnOK();
    EXPECT_EQ(m_caller.got.Keys, std::vector<int>({MAC::Key_V}));
    EXPECT_EQ(m_caller.got.CombKeyMask, 0x8);
}

TEST_F(KeyEditor, PressOutsideCommitsOnceAndStillReachesItsTarget)
{
    ZButton* other = ZButton::Create(QStringLiteral("Outside"), QStringLiteral("x"), 0xFFFFFFFF, 4, 80, 30);
    other->setParent(&m_window);
    other->setGeometry(20, 20, 80, 30);
    other->show();
    int clicks = 0;
    QObject::connect(other, &ZButton::Clicked, [&clicks](ZButton*) { ++clicks; });
    sUIShortkeyInfo r;
    r.EKFunc = sUIShortkeyInfo::Func_Mouse;
    Open(r);
    QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(m_caller.oks, 1);
    EXPECT_FALSE(m_editor->isVisible());
    // The filter went with the edit: later presses commit nothing.
    QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(m_caller.oks, 1);
    delete other;
}

TEST_F(KeyEditor, PressInsideTheEditor)
{
    sUIShortkeyInfo r;
    r.EKFunc = sUIShortkeyInfo::Func_Mouse;
    Open(r);
    m_root->Relayout();
    m_editor->Panels().Body()->VScrollTo(0);
    ZScrollBarUI* bar = m_editor->Panels().Body()->m_pVScrollBar;

    // The top bar: neither swallowed nor scrolling.
    Press(m_editor, QPoint(200, 20));
    EXPECT_FALSE(bar->m_bDragging);
    EXPECT_TRUE(m_editor->IsEditing());
    Release(m_editor, QPoint(200, 20));

    // An option in a panel is chosen and starts dragging the list.
    ZOptionUI* right = Opt("ZKeySettingPage_COptionUI_RButton");
    ASSERT_TRUE(right->isVisible());
    QTest::mousePress(right, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    EXPECT_TRUE(right->IsSelected());
    EXPECT_TRUE(bar->m_bDragging);
    QTest::mouseRelease(right, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    EXPECT_FALSE(bar->m_bDragging);
    EXPECT_TRUE(m_editor->IsEditing());
    m_editor->OnOK();
    EXPECT_EQ(m_caller.got.MouseKeyFun, 2);
}

TEST_F(KeyEditor, RenameIsReadWhenTheFieldLosesFocus)
{
    sUIShortkeyInfo r;
    r.CustomName = QStringLiteral("Old");
    Open(r);
    ZEditUI* name = Get<ZEditUI>("ZKeySettingPage_ZEdit_CustomKeyName");
    name->SetText(QStringLiteral(" A name longer than fifteen "), false);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(name->GetEdit(), &out);
    QString n, tag;
    int index = 0;
    sUIShortkeyInfo now;
    m_editor->GetShortkeyInfo(n, index, now, tag);
    EXPECT_EQ(now.CustomName, QStringLiteral("A name longer"));
    m_editor->Cancel();
}

} // namespace
