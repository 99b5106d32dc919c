// How the key editors record a key combination: the modifiers as stored
// (Control 1, Shift 2, Option 4, Command 8) and at most 16 macOS key codes.
#pragma once

#include "common/text/KBTable.h"

#include <cstddef>
#include <vector>

namespace KeyChord {

inline constexpr int kNoKey = 255;   // a press of modifiers only
inline constexpr size_t kMaxKeys = 16;

struct Press {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool command = false;
    int key = kNoKey;
};

// The stored bits of the modifiers of a press.
unsigned Modifiers(const Press& press);

// Adds a press to a combination: its key (unless kNoKey) and its modifiers.
// A combination of kMaxKeys keys takes nothing more; returns whether it took
// the press.
template <typename Key, typename Mask>
bool Add(std::vector<Key>& keys, Mask& mask, const Press& press)
{
    if (keys.size() >= kMaxKeys)
        return false;
    if (press.key != kNoKey)
        keys.push_back(static_cast<Key>(press.key));
    mask = static_cast<Mask>(mask | Modifiers(press));
    return true;
}

// A press in the key-function editor's field: the key with the modifiers held.
Press WithModifiers(const MAC::KBTable::sKeyPress& press);
// A press in a dial's key fields: a key pressed while a modifier is held
// adds the modifiers only.
Press Alone(const MAC::KBTable::sKeyPress& press, bool modifierHeld);

} // namespace KeyChord
