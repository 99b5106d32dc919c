// System-wide hot keys. A combination is a set of the program's modifier
// bits (1 Alt/Option, 2 Control, 4 Shift, 8 Command/Super) and a macOS
// virtual key code. The backend is a key grab on the X11 display when one
// can be opened, the platform backend's own otherwise. Main thread only.
#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace Platform {
namespace HotKeys {

enum Status {
    Ok = 0,
    Taken = -9878,      // another registration holds the combination
    BadKey = -9870,     // the key code has no key here
    Failed = -9850,     // any other failure of the backend
};

class Backend {
public:
    virtual ~Backend() = default;
    // Grabs the combination for `id`; on Ok `handle` names the grab (never 0).
    virtual int Register(unsigned modifiers, unsigned macKeyCode, quint32 id, quintptr* handle) = 0;
    virtual void Unregister(quintptr handle) = 0;
    virtual QString Name() const = 0;
};

// The process's backend, chosen on first use.
Backend& Current();
// Replaces it (tests); null restores the choice on next use.
void SetCurrent(std::unique_ptr<Backend> backend);
// Receiver of presses: the id of the pressed combination.
void SetHandler(std::function<void(quint32 id)> handler);
// Called by backends when a grabbed combination is pressed.
void Dispatch(quint32 id);

// A grab on the X11 display `display` (empty: $DISPLAY); null when it cannot be opened.
std::unique_ptr<Backend> CreateX11(const QString& display = QString());

// X11 keysym of a macOS virtual key code; 0 when the code has none.
unsigned long MacKeyToKeysym(unsigned macKeyCode);
// macOS virtual key code of an X11 keysym (a key event's native key); -1 when none.
int KeysymToMacKey(unsigned long keysym);

} // namespace HotKeys
} // namespace Platform
