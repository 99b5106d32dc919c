/*
 * Turns global hot keys into passive key grabs on the root window and reports presses through
 * Platform::HotKeys::Dispatch. Register maps a key and its modifiers to X11 terms, grabs it and
 * stores it in m_grabs under a new handle; ReadEvents, run by a notifier on the display
 * connection, looks presses up in that map. Unregister and the destructor release the grabs.
 */
#include "platform/linux/ZX11HotKeys.h"
#include <X11/Xlib.h>

namespace {
// Lock keys that must not stop a hot key: Caps Lock and Num Lock (Mod2).
const unsigned kIgnored[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// Control and Mod1 with Caps Lock on arrive as 4 | 8 | 2 = 14; this mask leaves 12, the value
// stored for the grab.
constexpr unsigned kRelevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

int g_grabError = 0;
int RecordError(Display*, XErrorEvent* error)
{
    g_grabError = error->error_code;
    return 0;
}
} // namespace

std::unique_ptr<Platform::HotKeys::Backend> Platform::HotKeys::CreateX11(const QString& display)
{
    return ZX11HotKeys::Open(display);
}

std::unique_ptr<ZX11HotKeys> ZX11HotKeys::Open(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    Display* dpy = XOpenDisplay(display.isEmpty() ? nullptr : name.constData());
    if (!dpy)
        return nullptr;
    return std::unique_ptr<ZX11HotKeys>(new ZX11HotKeys(dpy));
}

ZX11HotKeys::ZX11HotKeys(Display* display) : m_display(display)
{
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
}

ZX11HotKeys::~ZX11HotKeys()
{
    // The notifier goes first, since XCloseDisplay closes the connection it watches.
    m_notifier.reset();
    for (const auto& entry : m_grabs)
        UngrabAll(entry.second.keycode, entry.second.mask);
    XCloseDisplay(m_display);
}

unsigned ZX11HotKeys::X11Modifiers(unsigned modifiers)
{
    unsigned mask = 0;
    if (modifiers & 1)
        mask |= Mod1Mask;
    if (modifiers & 2)
        mask |= ControlMask;
    if (modifiers & 4)
        mask |= ShiftMask;
    if (modifiers & 8)
        mask |= Mod4Mask;
    return mask;
}

bool ZX11HotKeys::GrabAll(int keycode, unsigned mask)
{
    // X errors arrive late and the handler applies to the whole process. This sync leaves older
    // errors to the previous handler, and the one after the grabs brings theirs in before it is
    // restored.
    XSync(m_display, False);
    g_grabError = 0;
    XErrorHandler previous = XSetErrorHandler(RecordError);
    const Window root = DefaultRootWindow(m_display);
    for (unsigned extra : kIgnored)
        XGrabKey(m_display, keycode, mask | extra, root, False, GrabModeAsync, GrabModeAsync);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return g_grabError == 0;
}

void ZX11HotKeys::UngrabAll(int keycode, unsigned mask)
{
    const Window root = DefaultRootWindow(m_display);
    for (unsigned extra : kIgnored)
        XUngrabKey(m_display, keycode, mask | extra, root);
    XSync(m_display, False);
}

int ZX11HotKeys::Register(unsigned modifiers, unsigned macKeyCode, quint32 id, quintptr* handle)
{
    *handle = 0;
    const unsigned long keysym = Platform::HotKeys::MacKeyToKeysym(macKeyCode);
    const int keycode = keysym ? XKeysymToKeycode(m_display, keysym) : 0;
    // 0 means a key without a keysym, or a keysym that no key of this keyboard yields.
    if (keycode == 0)
        return Platform::HotKeys::BadKey;
    const unsigned mask = X11Modifiers(modifiers);
    if (!GrabAll(keycode, mask)) {
        // A partial grab would still steal some lock-key states: undo it.
        const int error = g_grabError;
        UngrabAll(keycode, mask);
        return error == BadAccess ? Platform::HotKeys::Taken : Platform::HotKeys::Failed;
    }
    *handle = m_nextHandle++;
    // Handles start at 1, so the 0 set at the top means no grab.
    m_grabs[*handle] = Grab {keycode, mask, id};
    return Platform::HotKeys::Ok;
}

void ZX11HotKeys::Unregister(quintptr handle)
{
    auto it = m_grabs.find(handle);
    // An unknown or already released handle is ignored.
    if (it == m_grabs.end())
        return;
    UngrabAll(it->second.keycode, it->second.mask);
    m_grabs.erase(it);
}

void ZX11HotKeys::ReadEvents()
{
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != KeyPress)
            continue;
        const unsigned mask = event.xkey.state & kRelevant;
        for (const auto& entry : m_grabs) {
            if (entry.second.keycode == int(event.xkey.keycode) && entry.second.mask == mask) {
                // The break follows at once, so the iteration does not go on over a map that the
                // dispatch may have changed.
                Platform::HotKeys::Dispatch(entry.second.id);
                break;
            }
        }
    }
}
