/*
 * Checks the key table through its static functions: names to codes and back, the category
 * predicates, the symbols typed with Shift, text turned into key codes, and Qt key events turned
 * into a code with modifier flags. Code 0 is a real key, "A", so several tests look at how a miss
 * differs from that key. The table is shared static state. Look-ups are used here without a call
 * to Init, and one test lets eight threads ask at once.
 */
#include "common/text/KBTable.h"

#include <gtest/gtest.h>
#include <thread>

using MAC::KBTable;
using MAC::Keys;

namespace {

// The cast checks nothing, so codes that belong to no key, such as 127, can be handed to the
// predicates as well.
Keys K(int code) { return static_cast<Keys>(code); }

// Each predicate adds 0 or 1, so the sum is the number of categories that claim the code: 1 for a
// member, 0 for a key outside them, and 2 or more if two categories overlap.
int CategoriesOf(int code)
{
    Keys k = K(code);
    return KBTable::isNumber(k) + KBTable::isLetter(k) + KBTable::isFunction(k) +
           KBTable::isOperator(k) + KBTable::isDirection(k) + KBTable::isOperation(k) +
           KBTable::isPunctuation(k) + KBTable::isControls(k);
}

} // namespace

TEST(KBTable, NamesAndCodesBothWays)
{
    struct Case { const char* name; int code; };
    // Codes do not follow the order of the names: "5" is 23 and "6" is 22. None of these numbers
    // can be worked out from its neighbour.
    const Case cases[] = {
        {"A", 0}, {"S", 1}, {"Z", 6}, {"0", 29}, {"5", 23}, {"6", 22}, {"9", 25},
        {"Numpad8", 91}, {"Numpad9", 92}, {"F1", 122}, {"F17", 64}, {"F20", 90},
        {"Numpad.", 65}, {"Numpad\u232B", 71}, {"Numpad\u21A9\uFE0E", 76}, {"Numpad=", 81},
        {"Home", 115}, {"\u2190", 123}, {"\u2192", 124}, {"\u2193", 125}, {"\u2191", 126},
        {"Enter", 36}, {"Space", 49}, {"\u232B", 51}, {"Esc", 53}, {"Delete", 117},
        {"=", 24}, {"'", 39}, {"\\", 42}, {"`", 50},
    };
    for (const Case& c : cases) {
        QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KBTable::GetKeyByName(name).m_Key, c.code);
        EXPECT_EQ(KBTable::GetKeyByName(name).KeyName(), name);
        // For "A" only this reverse look-up proves the entry exists. A missing name also gives
        // code 0 and keeps the name asked for, so the two checks above would pass without it.
        EXPECT_EQ(KBTable::GetKeyByCode(c.code).ToString(), name);
    }
    // Six letters, the arrow and the variation selector U+FE0E make eight units. The same name
    // without the selector has seven and is a different string.
    EXPECT_EQ(QString::fromUtf8("Numpad\u21A9\uFE0E").size(), 8);
}

TEST(KBTable, TableHoldsNinetyNineUniqueNamesEachInOneCategory)
{
    // The map is read directly below, before any look-up of this test, so it has to be filled
    // first.
    KBTable::Init();
    const auto& map = KBTable::m_mapKeyCodeToKeyName;
    EXPECT_EQ(map.size(), 99u);
    for (const auto& entry : map) {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(KBTable::GetKeyByName(entry.second).m_Key, entry.first); // names are unique
        EXPECT_EQ(CategoriesOf(entry.first), 1);
        // With the sum of 1 above, this puts every named key in one of the other seven categories.
        // The codes isControls accepts, such as 55, have no name in the map.
        EXPECT_FALSE(KBTable::isControls(K(entry.first)));
    }
}

TEST(KBTable, UnknownNamesAndCodes)
{
    // A missing name keeps the asked name and code 0, like the key "A".
    KBTable a = KBTable::GetKeyByName("a");
    // Names are matched with their case, so "a" does not find "A". Code 0 alone does not tell a
    // caller that the name was missing.
    EXPECT_EQ(a.m_Key, 0);
    EXPECT_EQ(a.KeyName(), "a");
    EXPECT_EQ(KBTable::GetKeyByName("").m_Key, 0);
    // The beginning of a longer name is a miss too: a match by prefix would return a name such as
    // "Numpad8" here.
    EXPECT_EQ(KBTable::GetKeyByName("Numpad").KeyName(), "Numpad");

    // A miss by code is the reverse of a miss by name: the code is kept and the name is replaced.
    // 55, 56, 58 and 59 are control keys by category and still have no name.
    for (int code : {55, 56, 58, 59, 10, 127, 255}) {
        KBTable k = KBTable::GetKeyByCode(static_cast<unsigned char>(code));
        EXPECT_EQ(k.m_Key, code);
        EXPECT_EQ(k.KeyName(), "ErrKeyCode");
    }
}

TEST(KBTable, Categories)
{
    struct Case { int code; bool (*test)(Keys); };
    const Case members[] = {
        {29, KBTable::isNumber}, {82, KBTable::isNumber}, {0, KBTable::isLetter},
        {6, KBTable::isLetter}, {64, KBTable::isFunction}, {122, KBTable::isFunction},
        {71, KBTable::isOperator}, {76, KBTable::isOperator}, {115, KBTable::isDirection},
        {126, KBTable::isDirection}, {36, KBTable::isOperation}, {117, KBTable::isOperation},
        {50, KBTable::isPunctuation}, {42, KBTable::isPunctuation},
        {55, KBTable::isControls}, {56, KBTable::isControls}, {58, KBTable::isControls},
        {59, KBTable::isControls},
    };
    for (const Case& c : members) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(c.test(K(c.code)));
        EXPECT_EQ(CategoriesOf(c.code), 1);
        // Legal is wider than named: the four control codes pass here although GetKeyByCode gives
        // "ErrKeyCode" for them.
        EXPECT_TRUE(KBTable::isLegalKey(K(c.code)));
    }
    // Right-hand modifiers, caps lock and keys outside every set.
    for (int code : {10, 52, 54, 57, 60, 61, 62, 63, 72, 114, 127}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(CategoriesOf(code), 0);
        EXPECT_FALSE(KBTable::isLegalKey(K(code)));
    }
}

TEST(KBTable, ShiftedSymbols)
{
    struct Case { int code; const char* symbol; };
    const Case cases[] = {
        {18, "!"}, {19, "@"}, {20, "#"}, {21, "$"}, {23, "%"}, {22, "^"}, {26, "&"},
        {28, "*"}, {25, "("}, {29, ")"}, {27, "_"}, {24, "+"}, {33, "{"}, {30, "}"},
        {50, "~"}, {43, "<"}, {47, ">"}, {44, "?"},
    };
    for (const Case& c : cases) {
        // The old content shows that the text is replaced, not appended to, on success and on
        // failure alike.
        QString text = "stale";
        EXPECT_TRUE(KBTable::Shift_KeyToChar(c.code, text)) << c.code;
        EXPECT_EQ(text, c.symbol);
    }
    // The code must be compared at full width: cut to one byte, 300 would become 44, the key of
    // "?", and the call would succeed.
    for (int code : {41, 39, 42, 0, 82, -1, 300}) {
        QString text = "stale";
        EXPECT_FALSE(KBTable::Shift_KeyToChar(code, text)) << code;
        EXPECT_EQ(text, "ErrKeyCode");
    }
}

TEST(KBTable, EnglishStrToKeyCodsAppends)
{
    struct Case { const char* text; std::vector<unsigned char> codes; };
    // Every UTF-16 unit adds one code, also when no key has that name. In "Z !" the blank and the
    // "!" each add 0, which reads like "A"; "ab" gives 0, 0 for the same reason, as the letter
    // names are upper case.
    const Case cases[] = {
        {"A1[", {0, 18, 33}},
        {"ab", {0, 0}},
        {"Z !", {6, 0, 0}},     // no blank key, no Shift
        {"=\\`", {24, 42, 50}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The 99 must stay in front: "A1[" has to leave 99, 0, 18, 33.
        std::vector<unsigned char> codes{99};
        KBTable::EnglishStrToKeyCods(QString::fromUtf8(c.text), codes);
        std::vector<unsigned char> expected{99};
        expected.insert(expected.end(), c.codes.begin(), c.codes.end());
        EXPECT_EQ(codes, expected) << c.text;
    }
    // Each UTF-16 unit counts on its own: an arrow name is one unit.
    std::vector<unsigned char> codes;
    KBTable::EnglishStrToKeyCods(QString::fromUtf8("\u2190\u232B"), codes);
    EXPECT_EQ(codes, (std::vector<unsigned char>{123, 51}));
}

TEST(KBTable, FirstUseFromManyThreads)
{
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start, so each thread writes its own element
    // and nothing is moved under it.
    std::vector<int> codes(8, -1);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &codes] {
            // One number carries two answers: 111 needs both the code of F12 and a table that
            // already knows Q as a letter. A half-filled table would give another code or add
            // 1000.
            codes[i] = KBTable::GetKeyByName("F12").m_Key + (KBTable::isLetter(MAC::Key_Q) ? 0 : 1000);
        });
    for (auto& t : threads)
        t.join();
    for (int code : codes)
        EXPECT_EQ(code, 111);
}

// Qt key events as key functions store them: codes of the table, Ctrl and
// Super as Control and Command, shifted symbols and keypad keys to their keys.
TEST(KBTable, FromQtKey)
{
    struct Case {
        int qtKey;
        unsigned mods;
        // -1 stands for no key, since 0 is taken by "A". A modifier pressed alone gives -1 with
        // its own flag set.
        int code;
        bool shift, ctrl, alt, command;
    };
    const unsigned S = Qt::ShiftModifier, C = Qt::ControlModifier, A = Qt::AltModifier, M = Qt::MetaModifier,
                   P = Qt::KeypadModifier;
    // The keypad flag alone separates twin keys: Key_5 with it is Key_Pad5, without it Key_5.
    // Shifted symbols go back to the key that types them, so Key_Exclam becomes Key_1 with shift
    // still set.
    const Case cases[] = {
        {Qt::Key_C, M, MAC::Key_C, false, false, false, true},
        {Qt::Key_Z, C | S, MAC::Key_Z, true, true, false, false},
        {Qt::Key_Exclam, S, MAC::Key_1, true, false, false, false},
        {Qt::Key_Bar, S, MAC::Key_Backslash, true, false, false, false},
        {Qt::Key_BracketLeft, 0, MAC::Key_LeftBracket, false, false, false, false},
        {Qt::Key_5, P, MAC::Key_Pad5, false, false, false, false},
        {Qt::Key_5, 0, MAC::Key_5, false, false, false, false},
        {Qt::Key_Enter, P, MAC::Key_PadEnter, false, false, false, false},
        {Qt::Key_Return, 0, MAC::Key_Return, false, false, false, false},
        {Qt::Key_F12, A, MAC::Key_F12, false, false, true, false},
        {Qt::Key_Left, 0, MAC::Key_Left, false, false, false, false},
        {Qt::Key_Control, C, -1, false, true, false, false},
        {Qt::Key_Meta, M, -1, false, false, false, true},
        {Qt::Key_Shift, S, -1, true, false, false, false},
        {Qt::Key_unknown, 0, -1, false, false, false, false},
        {0x00e9, 0, -1, false, false, false, false},
    };
    for (const Case& c : cases) {
        const KBTable::sKeyPress p = KBTable::FromQtKey(c.qtKey, c.mods);
        EXPECT_EQ(p.code, c.code) << std::hex << c.qtKey;
        EXPECT_EQ(p.shift, c.shift) << std::hex << c.qtKey;
        EXPECT_EQ(p.ctrl, c.ctrl) << std::hex << c.qtKey;
        EXPECT_EQ(p.alt, c.alt) << std::hex << c.qtKey;
        EXPECT_EQ(p.command, c.command) << std::hex << c.qtKey;
    }
}
