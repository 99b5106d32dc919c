// The key being edited in the key-function editor: the names its headers
// answer to, when the loaded function outlives the panels, and the key
// combination it records. Which header a function opens is the editor's
// (test_key_setting_data.cpp).
#include "pages/keys/ZKeyFuncEdit.h"

#include <gtest/gtest.h>

namespace {

using F = sUIShortkeyInfo;

TEST(KeyFuncEdit, HeadersTheAccordionAnswersTo)
{
    for (const ZKeyFuncEdit::Header& h : ZKeyFuncEdit::Headers())
        EXPECT_TRUE(ZKeyFuncEdit::IsHeaderName(QLatin1String(h.name))) << h.name;
    EXPECT_TRUE(ZKeyFuncEdit::IsHeaderName(QStringLiteral("ZKeySettingPage_COptionUI_NoFunctionPage")));
    EXPECT_TRUE(ZKeyFuncEdit::IsHeaderName(QStringLiteral("ZKeySettingPage_COptionUI_PluginPage")));
    for (const char* other : {"ZKeySettingPage_COptionUI_PluginItem", "ZKeySettingPage_COptionUI_RButton",
                              "ZKeySettingPage_ZVBox_Mouse", ""})
        EXPECT_FALSE(ZKeyFuncEdit::IsHeaderName(QLatin1String(other))) << other;
}

// A loaded function the panels cannot show stays the key's function until
// the user picks a header.
TEST(KeyFuncEdit, LoadedFunctionKeptWithoutItsPanel)
{
    struct Case {
        uint32_t func;
        bool headerBuilt;
        bool kept;
    };
    const Case cases[] = {
        {F::Func_None, true, false},          {F::Func_Mouse, true, false},
        {F::Func_Mouse, false, true},         {F::Func_Text, false, true},
        {F::Func_Plugin, true, true},         {F::Func_KeyGroup, true, true},
        {F::Func_MuxStep, true, true},        {F::Func_None, false, false},
    };
    for (const Case& c : cases) {
        ZKeyFuncEdit edit;
        sUIShortkeyInfo r;
        r.EKFunc = c.func;
        edit.Load(QStringLiteral("HKey2"), 3, r, QStringLiteral("caller"), c.headerBuilt);
        EXPECT_EQ(edit.KeepsLoadedFunc(), c.kept) << std::hex << c.func << " " << c.headerBuilt;
        edit.HeaderPicked();
        EXPECT_FALSE(edit.KeepsLoadedFunc());
    }
}

TEST(KeyFuncEdit, LoadedKeyHandedBackUntilTheCallerIsForgotten)
{
    ZKeyFuncEdit edit;
    sUIShortkeyInfo r;
    r.EKFunc = F::Func_KeyComb;
    r.Keys = {MAC::Key_C};
    r.CombKeyMask = 0x8;
    edit.Load(QStringLiteral("SKey1"), 4, r, QStringLiteral("ZPlateShortcutPage"), true);
    // A press with Shift adds its key and its bit; clearing empties both.
    EXPECT_TRUE(edit.AddKey(KeyChord::Press{true, false, false, false, MAC::Key_V}));
    QString name, tag;
    int index = -1;
    sUIShortkeyInfo back;
    edit.Get(name, index, back, tag);
    EXPECT_EQ(name, QStringLiteral("SKey1"));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(tag, QStringLiteral("ZPlateShortcutPage"));
    EXPECT_EQ(back.Keys, std::vector<int>({MAC::Key_C, MAC::Key_V}));
    EXPECT_EQ(back.CombKeyMask, 0xA);
    edit.SetHotKey(KeyChord::Press{false, true, true, false, MAC::Key_Z});
    EXPECT_EQ(edit.Record().Keys, std::vector<int>({MAC::Key_Z}));
    EXPECT_EQ(edit.Record().CombKeyMask, 0x5);
    edit.ClearKeys();
    EXPECT_TRUE(edit.Record().Keys.empty());
    EXPECT_EQ(edit.Record().CombKeyMask, 0);
    edit.ForgetCaller();
    edit.Get(name, index, back, tag);
    EXPECT_TRUE(tag.isEmpty());
    EXPECT_EQ(name, QStringLiteral("SKey1"));
}

} // namespace
