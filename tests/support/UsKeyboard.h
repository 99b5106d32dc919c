// Keys of a US keyboard pressed as the X11 window system reports them to Qt:
// every press and release enters through Qt's window-system interface and
// reaches the window's focus widget, with the key's X keycode as native scan
// code, its keysym (after Shift) as native virtual key, and the modifier
// state from before the event, as X gives it. A modifier key's own press
// thus carries the state without it, its release the state with it.
#pragma once

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <X11/keysym.h>
#include <initializer_list>
#include <qpa/qwindowsysteminterface.h>
#include <vector>

namespace UsKeyboard {

struct Key {
    quint32 keycode = 0;                          // X keycode: 0 when the keyboard has no such key
    unsigned long keysym = 0, shiftedKeysym = 0;
    int qtKey = 0, shiftedQtKey = 0;
    Qt::KeyboardModifiers modifier = Qt::NoModifier;   // set by the key itself
    quint32 mask = 0;                                  // its X state bit
    bool keypad = false;
};

// The key whose unshifted keysym is `keysym`.
inline Key Find(unsigned long keysym)
{
    // Printable keys by rows: unshifted and shifted characters, first keycode.
    struct Row {
        const char* plain;
        const char* shifted;
        quint32 first;
    };
    static const Row rows[] = {
        {"1234567890-=", "!@#$%^&*()_+", 10},
        {"qwertyuiop[]", "QWERTYUIOP{}", 24},
        {"asdfghjkl;'`", "ASDFGHJKL:\"~", 38},
        {"\\zxcvbnm,./", "|ZXCVBNM<>?", 51},
    };
    Key k;
    for (const Row& row : rows)
        for (quint32 i = 0; row.plain[i]; ++i)
            if (static_cast<unsigned char>(row.plain[i]) == keysym) {
                const auto plain = static_cast<unsigned char>(row.plain[i]);
                const auto shifted = static_cast<unsigned char>(row.shifted[i]);
                k.keycode = row.first + i;
                k.keysym = plain;
                k.shiftedKeysym = shifted;
                k.qtKey = plain >= 'a' && plain <= 'z' ? plain - 'a' + 'A' : plain;
                k.shiftedQtKey = shifted;
                return k;
            }
    struct Special {
        unsigned long keysym;
        quint32 keycode;
        int qtKey;
        Qt::KeyboardModifiers modifier;
        quint32 mask;
        bool keypad;
    };
    static const Special specials[] = {
        {XK_Shift_L, 50, Qt::Key_Shift, Qt::ShiftModifier, 1u << 0, false},
        {XK_Control_L, 37, Qt::Key_Control, Qt::ControlModifier, 1u << 2, false},
        {XK_Alt_L, 64, Qt::Key_Alt, Qt::AltModifier, 1u << 3, false},
        {XK_Super_L, 133, Qt::Key_Meta, Qt::MetaModifier, 1u << 6, false},
        {XK_Caps_Lock, 66, Qt::Key_CapsLock, Qt::NoModifier, 1u << 1, false},
        {XK_space, 65, Qt::Key_Space, Qt::NoModifier, 0, false},
        {XK_Return, 36, Qt::Key_Return, Qt::NoModifier, 0, false},
        {XK_Tab, 23, Qt::Key_Tab, Qt::NoModifier, 0, false},
        {XK_Escape, 9, Qt::Key_Escape, Qt::NoModifier, 0, false},
        {XK_F5, 71, Qt::Key_F5, Qt::NoModifier, 0, false},
        {XK_Menu, 135, Qt::Key_Menu, Qt::NoModifier, 0, false},
        {XK_KP_1, 87, Qt::Key_1, Qt::NoModifier, 0, true},
    };
    for (const Special& s : specials)
        if (s.keysym == keysym) {
            k.keycode = s.keycode;
            k.keysym = k.shiftedKeysym = s.keysym;
            k.qtKey = k.shiftedQtKey = s.qtKey;
            k.modifier = s.modifier;
            k.mask = s.mask;
            k.keypad = s.keypad;
        }
    return k;
}

// The keyboard: which modifiers are down, whether Caps Lock is on, and the
// widget that has the focus.
class Keyboard {
public:
    // Gives `target` the keyboard focus of its window, shown and active.
    void FocusOn(QWidget* target)
    {
        m_window = target->window();
        m_window->show();
        QApplication::setActiveWindow(m_window);
        target->setFocus(Qt::OtherFocusReason);
    }

    void Press(unsigned long keysym) { Send(QEvent::KeyPress, Find(keysym)); }
    void Release(unsigned long keysym) { Send(QEvent::KeyRelease, Find(keysym)); }
    // Presses the keys in order and releases them in the reverse order.
    void Chord(std::initializer_list<unsigned long> keys) { Chord(std::vector<unsigned long>(keys)); }
    void Chord(const std::vector<unsigned long>& keys)
    {
        for (unsigned long k : keys)
            Press(k);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            Release(*it);
    }

private:
    void Send(QEvent::Type type, const Key& k)
    {
        const bool shift = m_state & 1u;
        const bool capital = k.keysym >= 'a' && k.keysym <= 'z' ? shift != m_capsLock : shift;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        for (const auto& m : {std::pair<quint32, Qt::KeyboardModifier>{1u << 0, Qt::ShiftModifier},
                              {1u << 2, Qt::ControlModifier}, {1u << 3, Qt::AltModifier},
                              {1u << 6, Qt::MetaModifier}})
            if (m_state & m.first)
                modifiers |= m.second;
        if (k.keypad)
            modifiers |= Qt::KeypadModifier;
        const unsigned long keysym = capital ? k.shiftedKeysym : k.keysym;
        const int qtKey = shift ? k.shiftedQtKey : k.qtKey;
        QString text;
        if (keysym >= 0x20 && keysym < 0x7f && !(m_state & ~3u))
            text = QChar(static_cast<ushort>(keysym));
        QWindowSystemInterface::handleExtendedKeyEvent(m_window->windowHandle(), type, qtKey, modifiers, k.keycode,
                                                       static_cast<quint32>(keysym), m_state, text);
        QWindowSystemInterface::flushWindowSystemEvents();
        if (k.keysym == XK_Caps_Lock) {
            if (type == QEvent::KeyPress)
                m_capsLock = !m_capsLock;
            m_state = m_capsLock ? m_state | k.mask : m_state & ~k.mask;
        } else if (type == QEvent::KeyPress) {
            m_state |= k.mask;
        } else {
            m_state &= ~k.mask;
        }
    }

    QWidget* m_window = nullptr;
    quint32 m_state = 0;
    bool m_capsLock = false;
};

} // namespace UsKeyboard
