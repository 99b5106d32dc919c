// The key-combination field on its own: keys pressed in it come out as
// presses of a combination and type no text; it shows a record's keys; its
// clear button reports through the editor's controls.
#include "pages/keys/ZKeyComboInput.h"

#include "pages/keys/ZKeyFuncControls.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "tests/app/PageFixture.h"
#include "tests/support/UsKeyboard.h"

#include <memory>

namespace {

class KeyComboInput : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(320, 60);
        m_controls = std::make_unique<ZKeyFuncControls>(m_window.get());
        m_input = std::make_unique<ZKeyComboInput>(*m_controls);
        // The built field becomes a child of the window, which from then on owns and deletes it.
        m_input->Build()->setParent(m_window.get());
        QObject::connect(m_input.get(), &ZKeyComboInput::Pressed, [this](const KeyChord::Press& p) {
            m_presses.push_back(p);
        });
    }

    // The order matters: the input was constructed on the controls, so it goes first, then the
    // window with its widgets, and the controls last. All of them are gone before the base fixture
    // tears down the application side.
    void TearDown() override
    {
        m_input.reset();
        m_window.reset();
        m_controls.reset();
        PageFixture::TearDown();
    }

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ZKeyFuncControls> m_controls;
    std::unique_ptr<ZKeyComboInput> m_input;
    std::vector<KeyChord::Press> m_presses;
};

// Each key going down is a press of its own and carries all modifiers held so far. Control, Shift
// and K therefore give three presses with masks 0x1, 0x3 and 0x3, and only the last one has a key.
TEST_F(KeyComboInput, KeysPressedComeOutAsPresses)
{
    struct Case {
        const char* what;
        std::vector<unsigned long> chord;
        std::vector<int> keys;         // the key of each press
        std::vector<unsigned> masks;   // its modifier bits, a modifier key's own included
    };
    const int none = KeyChord::kNoKey;
    const Case cases[] = {
        {"a letter", {XK_a}, {MAC::Key_A}, {0}},
        {"Control, Shift and K", {XK_Control_L, XK_Shift_L, XK_k}, {none, none, MAC::Key_K}, {0x1, 0x3, 0x3}},
        {"Super and C: Command", {XK_Super_L, XK_c}, {none, MAC::Key_C}, {0x8, 0x8}},
        {"Option alone", {XK_Alt_L}, {none}, {0x4}},
    };
    UsKeyboard::Keyboard keyboard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture collects presses for the whole test, so each row starts from an empty list.
        m_presses.clear();
        sUIShortkeyInfo shown;
        // Gives the field some text to begin with, so that a typed character or an erased record
        // would show up in the comparison at the end.
        shown.Keys = {MAC::Key_X};
        m_input->Show(shown);
        // The focus has to be on the inner edit, the widget that receives the key events, not on
        // the frame around it.
        keyboard.FocusOn(m_input->Field()->GetEdit());
        keyboard.Chord(c.chord);
        std::vector<int> keys;
        std::vector<unsigned> masks;
        for (const KeyChord::Press& p : m_presses) {
            keys.push_back(p.key);
            masks.push_back(KeyChord::Modifiers(p));
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(masks, c.masks);
        // Nothing was typed: the field still shows the record.
        EXPECT_EQ(m_input->Field()->GetEdit()->text(), shown.GetCombKeyText(false));
    }
}

// The click leaves through the controls' shared Clicked signal, identified by the button's object
// name. The input itself emits no press, so clearing the record is left to whoever listens to the
// controls.
TEST_F(KeyComboInput, ClearButtonReportsThroughTheControls)
{
    std::vector<QString> clicked;
    QObject::connect(m_controls.get(), &ZKeyFuncControls::Clicked,
                     [&clicked](ZButton* b) { clicked.push_back(b->objectName()); });
    auto* clear = m_input->Field()->findChild<ZButton*>(QStringLiteral("ZKeySettingPage_ButtonUI_ClearKeys"));
    // Stops here if the name no longer matches, before the pointer is used.
    ASSERT_NE(clear, nullptr);
    clear->OnClicked();
    EXPECT_EQ(clicked, std::vector<QString>({QStringLiteral("ZKeySettingPage_ButtonUI_ClearKeys")}));
    EXPECT_TRUE(m_presses.empty());
}

} // namespace
