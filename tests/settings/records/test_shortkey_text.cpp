/*
 * Checks the texts a shortkey record gives for its modifiers, key combinations and functions, and
 * its short description. The tests fill sUIShortkeyInfo by hand, call the text methods and compare
 * with literals or with Tr() of the Chinese source text. The layers differ in detail:
 * GetCombKeyText ends a key's name with a blank, while GetFuncText and GetFuncDescribe give the
 * same combination without it. The virtual keyboard test also needs shared state, a keyboard list
 * and a current device, which it sets before the calls and resets afterwards.
 */
#include "settings/records/sUIShortkeyInfo.h"

#include "common/text/ZTextConvert.h"
#include "common/text/ZTr.h"
#include "settings/ZDevContext.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <gtest/gtest.h>

namespace {

// A text that does not parse fails the test but does not stop it, and the text is printed with the
// failure.
Json::Value Parse(const char* text)
{
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

using ZTr::Tr;

// Sets EKFunc to the combination kind alone, so with no mask and no keys the record still counts
// as a combination, an empty one.
sUIShortkeyInfo Comb(uint16_t mask, std::vector<int> keys)
{
    sUIShortkeyInfo k;
    k.EKFunc = sUIShortkeyInfo::Func_KeyComb;
    k.CombKeyMask = mask;
    k.Keys = std::move(keys);
    return k;
}

// ---- texts ----

TEST(ShortkeyText, ModifierTexts)
{
    // One bit for each modifier, written from the lowest up: 1 Control, 2 Shift, 4 Option, 8
    // Command. So 0x5 = 1 + 4 gives "Control+Option+", and 0x10 lies above the four and adds
    // nothing.
    EXPECT_EQ(ModifyKeyToText(0xF), QStringLiteral("Control+Shift+Option+Command+"));
    EXPECT_EQ(ModifyKeyToText(0x5), QStringLiteral("Control+Option+"));
    EXPECT_EQ(ModifyKeyToText(0x10), QString());
    EXPECT_EQ(ModifyKeyToText(0), QString());
}

TEST(ShortkeyText, CombinationTexts)
{
    struct Case {
        uint16_t mask;
        std::vector<int> keys;
        bool shift;
        QString expected;
    };
    // Modifiers without a key lose the last "+". Code 264 is 256 + 8, and 8 is C: the empty text
    // shows that codes are not cut to their low byte. With the shift flag a symbol replaces
    // "Shift+1" when Shift is the sole modifier, so mask 2 gives "!" while mask 3 (Control and
    // Shift) keeps the key's plain name.
    const Case cases[] = {
        { 1, { 8 }, false, QStringLiteral("Control+C ") },
        { 3, {}, false, QStringLiteral("Control+Shift") },
        { 0, { 82, 69 }, false, QStringLiteral("0 + ") },       // keypad names lose "Numpad"
        { 0, { 10, 256 + 8 }, false, QStringLiteral("") },     // 10 and 264 are no keys
        { 2, { 18 }, true, QStringLiteral("!") },
        { 2, { 18 }, false, QStringLiteral("Shift+1 ") },
        { 2, { 41 }, true, QStringLiteral("Shift+; ") },       // no shifted symbol for ';'
        { 3, { 18 }, true, QStringLiteral("Control+Shift+1 ") },
    };
    for (const Case& c : cases) {
        sUIShortkeyInfo k = Comb(c.mask, c.keys);
        EXPECT_EQ(k.GetCombKeyText(c.shift), c.expected) << c.mask;
    }
    // A modifier-only key with no name leaves the text it has.
    EXPECT_EQ(Comb(8, { 55 }).GetCombKeyText(false), QStringLiteral("Command+ErrKeyCode "));
}

TEST(ShortkeyText, FunctionTexts)
{
    // Takes raw function bits, so a row can combine kinds or use one without filling its fields;
    // `change` then sets what the row needs.
    auto kind = [](uint32_t bits, auto change) {
        sUIShortkeyInfo k;
        k.EKFunc = bits;
        change(k);
        return k;
    };
    auto none = [](sUIShortkeyInfo&) {};
    struct Case {
        const char* what;
        sUIShortkeyInfo key;
        QString expected;
    };
    // Bits can be combined: 0x11 is combination and media, joined by ";", while in 0x88 the
    // program's text takes the place of the precise mode's. Numbers out of range give the
    // "undefined" text. Dial step and group selection give an empty text even with a CustomName
    // set.
    const Case cases[] = {
        { "no function", kind(0, none), Tr("无功能") },
        { "Control+C", Comb(1, { 8 }), QStringLiteral("Control+C") },
        { "empty combination", Comb(0, {}), Tr("未定义") },
        { "mouse", kind(0x2, [](auto& k) { k.ModifyKeyForMouse = 8; k.MouseKeyFun = 5; }),
          QStringLiteral("Command+") + Tr("左键双击") },
        { "mouse out of range", kind(0x2, [](auto& k) { k.MouseKeyFun = 9; }), Tr("未定义") },
        { "tool", kind(0x4, [](auto& k) { k.ToolFun = 2; }), Tr("橡皮擦") },
        { "tool out of range", kind(0x4, [](auto& k) { k.ToolFun = 7; }), Tr("未定义") },
        { "program", kind(0x8, [](auto& k) { k.AppPath = "/Applications/X.app"; }),
          QStringLiteral("/Applications/X.app") },
        { "media", kind(0x10, [](auto& k) { k.Multimedia = 4; }), Tr("播放/暂停") },
        { "show window", kind(0x20, [](auto& k) { k.ShowFunc = 1; }), Tr("显示硬快捷键功能") },
        { "plugin", kind(0x40, none), Tr("未定义") },
        { "precise", kind(0x80, none), Tr("精确模式") },
        { "scroll", kind(0x100, none), Tr("平移/卷动") },
        { "pressure", kind(0x200, none), Tr("笔压固定") },
        { "text", kind(0x400, none), Tr("文本") },
        { "next group", kind(0x10000, none), Tr("未定义") },
        { "dial step", kind(0x80000000u, [](auto& k) { k.CustomName = "n"; }), QString() },
        { "select group", kind(0x20000000, [](auto& k) { k.CustomName = "n"; }), QString() },
        { "combination and media", kind(0x11, [](auto& k) { k.CombKeyMask = 1; k.Keys = { 8 }; k.Multimedia = 0; }),
          QStringLiteral("Control+C;") + Tr("静音") },
        { "precise replaced by program", kind(0x88, [](auto& k) { k.AppPath = "p"; }), QStringLiteral("p") },
    };
    for (const Case& c : cases) {
        // GetFuncText can rewrite CustomName, so it is called on a copy and the row stays as
        // written.
        sUIShortkeyInfo k = c.key;
        EXPECT_EQ(k.GetFuncText(QString(), false), c.expected) << c.what;
    }
}

// Asking for the text also changes the record: the blanks around CustomName are removed in the
// field itself, and the name goes in brackets before the function's text.
TEST(ShortkeyText, CustomNameIsTrimmedInPlace)
{
    sUIShortkeyInfo k;
    k.EKFunc = sUIShortkeyInfo::Func_RunApp;
    k.AppPath = QStringLiteral("/Applications/Web.app");
    k.CustomName = QStringLiteral("  Browser ");
    EXPECT_EQ(k.GetFuncText(QString(), false), QStringLiteral("(Browser)/Applications/Web.app"));
    EXPECT_EQ(k.CustomName, QStringLiteral("Browser"));
}

TEST(ShortkeyText, VirtualKeyboardNames)
{
    Json::Value list = Parse(R"([{"LayoutType": 0, "Keys": [], "CustomName": "First"},
                                 {"LayoutType": 2, "Keys": [], "CustomName": "Second"}])");
    // The list belongs to this device name; making the same device current lets the rows with an
    // empty name find it.
    ZVKeyboardMng::ResetDevVKeyboard(QStringLiteral("DEV_TEXT"), list);
    sTabletInfo current;
    current.sDevType = QStringLiteral("DEV_TEXT");
    ZDevContext::SetCurTabletInfo(current);

    sUIShortkeyInfo k;
    k.EKFunc = sUIShortkeyInfo::Func_VKeyboard;
    // The position counts from 0 in the list. A negative one falls back to the first keyboard, but
    // one past the end (2 of 2) is undefined, as is position 0 of a device without a list.
    const struct {
        int position;
        QString dev;
        QString expected;
    } cases[] = {
        { 1, QString(), QStringLiteral("Second") },          // current device
        { -3, QString(), QStringLiteral("First") },
        { 2, QString(), Tr("未定义") },
        { 0, QStringLiteral("OTHER_DEV"), Tr("未定义") },
        { 1, QStringLiteral("DEV_TEXT"), QStringLiteral("Second") },
    };
    for (const auto& c : cases) {
        k.VKeyBoardNum = c.position;
        EXPECT_EQ(k.GetFuncText(c.dev, false), c.expected) << c.position;
    }
    // Keyboard list and current device outlive the test, so they are reset here. The checks above
    // are EXPECTs, which let these lines run after a mismatch too.
    ZDevContext::SetCurTabletInfo(sTabletInfo());
    ZVKeyboardMng::Release();
}

TEST(ShortkeyText, Descriptions)
{
    sUIShortkeyInfo eraser = Comb(0, { 14 });
    EXPECT_EQ(eraser.GetFuncDescribe(), QString::fromUtf8("橡皮擦"));

    // The description also works on a program's text: "ctrl+s" stands in AppPath, with no key
    // codes, and still gives the word for saving.
    sUIShortkeyInfo save;
    save.EKFunc = sUIShortkeyInfo::Func_RunApp;
    save.AppPath = QStringLiteral("ctrl+s");
    EXPECT_EQ(save.GetFuncDescribe(), QString::fromUtf8("保存"));

    sUIShortkeyInfo pick = Comb(0, { 34 });
    EXPECT_EQ(pick.GetFuncDescribe(), QString::fromUtf8("吸色")); // the first "I" wins

    // A combination without a word of its own is described by its function text.
    sUIShortkeyInfo other = Comb(1, { 8 });
    EXPECT_EQ(other.GetFuncDescribe(), QStringLiteral("Control+C"));
}

} // namespace
