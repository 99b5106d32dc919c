/*
 * Keeps the grabs in one table for the whole process, next to a set of combinations that count as
 * held by other programs. Register refuses a combination found in either, and Press looks one up
 * in the table and dispatches the id stored with it.
 */
#include "platform/sim/ZSimHotKeys.h"

namespace {
constexpr unsigned kModifierBits = 1 | 2 | 4 | 8;
quintptr g_nextHandle = 1;
}

ZSimHotKeys::~ZSimHotKeys()
{
    // The table is static, so this drops the grabs of the whole process, whichever instance
    // registered them.
    Grabs().clear();
}

// Kept to the end of the process: a backend held until exit still clears them.
std::map<quintptr, ZSimHotKeys::Grab>& ZSimHotKeys::Grabs()
{
    static auto* grabs = new std::map<quintptr, Grab>;
    return *grabs;
}

std::set<ZSimHotKeys::Combo>& ZSimHotKeys::Held()
{
    static auto* held = new std::set<Combo>;
    return *held;
}

int ZSimHotKeys::Register(unsigned modifiers, unsigned macKeyCode, quint32 id, quintptr* handle)
{
    *handle = 0;
    if (Platform::HotKeys::MacKeyToKeysym(macKeyCode) == 0)
        return Platform::HotKeys::BadKey;
    // Bits above the low four are dropped: modifiers 0x12 and 0x02 name the same combination.
    const Combo combo {modifiers & kModifierBits, macKeyCode};
    if (Held().count(combo))
        return Platform::HotKeys::Taken;
    for (const auto& entry : Grabs())
        if (entry.second.combo == combo)
            return Platform::HotKeys::Taken;
    *handle = g_nextHandle++;
    Grabs()[*handle] = Grab {combo, id};
    return Platform::HotKeys::Ok;
}

void ZSimHotKeys::Unregister(quintptr handle)
{
    Grabs().erase(handle);
}

bool ZSimHotKeys::Press(unsigned modifiers, unsigned macKeyCode)
{
    const Combo combo {modifiers & kModifierBits, macKeyCode};
    // Register lets in no duplicates, so the first match is the only one.
    for (const auto& entry : Grabs()) {
        if (entry.second.combo == combo) {
            Platform::HotKeys::Dispatch(entry.second.id);
            return true;
        }
    }
    return false;
}

// Affects later Register calls only; a grab already in the table stays.
void ZSimHotKeys::HoldElsewhere(unsigned modifiers, unsigned macKeyCode, bool hold)
{
    const Combo combo {modifiers & kModifierBits, macKeyCode};
    if (hold)
        Held().insert(combo);
    else
        Held().erase(combo);
}

std::set<ZSimHotKeys::Combo> ZSimHotKeys::Grabbed()
{
    std::set<Combo> out;
    for (const auto& entry : Grabs())
        out.insert(entry.second.combo);
    return out;
}

void ZSimHotKeys::Reset()
{
    Grabs().clear();
    Held().clear();
}
