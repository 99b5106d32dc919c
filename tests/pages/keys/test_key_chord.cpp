// How the key editors record a key combination: presses in, keys and
// modifier bits out.
#include "pages/keys/KeyChord.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using KeyChord::kNoKey;
using KeyChord::Press;

// Puts the key first so that the modifiers can be left out; Press itself begins with the modifiers
// and ends with the key.
Press P(int key, bool shift = false, bool ctrl = false, bool alt = false, bool command = false)
{
    return Press{shift, ctrl, alt, command, key};
}

// Each press ORs its modifiers into the mask and appends its key, if it has one. Control is 0x1,
// Shift 0x2, Alt 0x4 and Command 0x8, which is not the order of the fields in Press. Command+C,
// Shift+A and then C give 0x8 | 0x2 = 0xA and three keys, the repeated C included.
TEST(KeyChord, PressesMakeACombination)
{
    struct Case {
        const char* what;
        std::vector<int> before;
        std::vector<Press> presses;
        std::vector<int> keys;
        uint16_t mask;
        int taken;  // presses the combination took
    };
    // Sixteen keys is the limit. A full combination refuses the whole press, so the mask stays 0
    // even for a press of modifiers alone. Key code 0 is a real key, so only kNoKey may mean that
    // there is none.
    const Case cases[] = {
        {"one key", {}, {P(MAC::Key_A)}, {MAC::Key_A}, 0, 1},
        {"modifiers only", {}, {P(kNoKey, true, true)}, {}, 0x3, 1},
        {"every modifier's bit", {}, {P(kNoKey, true), P(kNoKey, false, true), P(kNoKey, false, false, true),
                                      P(kNoKey, false, false, false, true)}, {}, 0xF, 4},
        {"modifiers add up, keys keep their order", {},
         {P(MAC::Key_C, false, false, false, true), P(MAC::Key_A, true), P(MAC::Key_C)},
         {MAC::Key_C, MAC::Key_A, MAC::Key_C}, 0xA, 3},
        {"key 0 is a key", {}, {P(0)}, {0}, 0, 1},
        {"fifteen keys take one more", std::vector<int>(15, MAC::Key_B), {P(MAC::Key_V, false, true)},
         [] { std::vector<int> k(15, MAC::Key_B); k.push_back(MAC::Key_V); return k; }(), 0x1, 1},
        {"sixteen keys take nothing, not even modifiers", std::vector<int>(16, MAC::Key_B),
         {P(MAC::Key_V, false, true), P(kNoKey, true)}, std::vector<int>(16, MAC::Key_B), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> keys = c.before;
        uint16_t mask = 0;
        int taken = 0;
        for (const Press& p : c.presses)
            taken += KeyChord::Add(keys, mask, p) ? 1 : 0;
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(taken, c.taken);
    }
}

// The dials keep their codes in bytes and their modifiers in 32 bits.
TEST(KeyChord, ByteKeysOfTheDials)
{
    std::vector<uint8_t> keys;
    // Starts with the Alt bit set to show that a press adds to an existing mask: 0x4 | 0x8 = 0xC.
    uint32_t mask = 0x4;
    EXPECT_TRUE(KeyChord::Add(keys, mask, P(MAC::Key_Z, false, false, false, true)));
    EXPECT_EQ(keys, std::vector<uint8_t>({static_cast<uint8_t>(MAC::Key_Z)}));
    EXPECT_EQ(mask, 0xCu);
}

// A key press as the table reads it, in the key-function editor (key and
// modifiers) and in a dial's fields (the key only when no modifier is held).
TEST(KeyChord, PressOfAKeyEvent)
{
    struct Case {
        const char* what;
        MAC::KBTable::sKeyPress read;
        // Whether a modifier was already down. Alone() then drops the key but keeps the modifier
        // bits, so Control with K becomes a press of Control without a key.
        bool modifierHeld;
        Press withModifiers;
        Press alone;
    };
    const auto read = [](int code, bool shift, bool ctrl, bool alt, bool command) {
        MAC::KBTable::sKeyPress p;
        p.code = code;
        p.shift = shift;
        p.ctrl = ctrl;
        p.alt = alt;
        p.command = command;
        return p;
    };
    // A code of -1 from the table means that no character key was read, and it comes out as kNoKey
    // in both forms.
    const Case cases[] = {
        {"a key alone", read(MAC::Key_A, false, false, false, false), false, P(MAC::Key_A), P(MAC::Key_A)},
        {"a key with Control held", read(MAC::Key_K, false, true, false, false), true, P(MAC::Key_K, false, true),
         P(kNoKey, false, true)},
        {"a modifier key", read(-1, true, false, false, false), false, P(kNoKey, true), P(kNoKey, true)},
        {"Command and Option held, no key", read(-1, false, false, true, true), true,
         P(kNoKey, false, false, true, true), P(kNoKey, false, false, true, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [got, want] : {std::make_pair(KeyChord::WithModifiers(c.read), c.withModifiers),
                                        std::make_pair(KeyChord::Alone(c.read, c.modifierHeld), c.alone)}) {
            EXPECT_EQ(got.key, want.key);
            // Folding the four flags into one mask compares them all at once.
            EXPECT_EQ(KeyChord::Modifiers(got), KeyChord::Modifiers(want));
        }
    }
}

} // namespace
