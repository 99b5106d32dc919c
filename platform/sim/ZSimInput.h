// Knobs of the simulated input state that ZEventPost posts into and reads,
// for tests and the simulator.
#pragma once

#include <QtGlobal>

namespace ZSimInput {

// The keyboard's modifier flags as the system knows them.
void SetModifierFlags(quint64 flags);
// Whether the HID-system connection can be opened.
void SetHidSystemAvailable(bool on);
// Back to the start: cursor (0, 0), no modifiers, HID system available.
void Reset();

} // namespace ZSimInput
