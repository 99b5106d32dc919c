// Recording a key combination, shared by the key-function and dial editors.
#include "pages/keys/KeyChord.h"

namespace KeyChord {

unsigned Modifiers(const Press& press)
{
    return (press.ctrl ? 0x1u : 0u) | (press.shift ? 0x2u : 0u) | (press.alt ? 0x4u : 0u) |
           (press.command ? 0x8u : 0u);
}

Press WithModifiers(const MAC::KBTable::sKeyPress& press)
{
    return Press{press.shift, press.ctrl, press.alt, press.command, press.code >= 0 ? press.code : kNoKey};
}

Press Alone(const MAC::KBTable::sKeyPress& press, bool modifierHeld)
{
    const bool alone = !modifierHeld && press.code >= 0;
    return Press{press.shift, press.ctrl, press.alt, press.command, alone ? press.code : kNoKey};
}

} // namespace KeyChord
