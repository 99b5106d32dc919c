// macOS virtual key codes (US layout) with their display names, categories
// and shifted symbols.
#pragma once

#include <QString>
#include <map>
#include <vector>

class QKeyEvent;

namespace MAC {

// Physical keys of the US (ANSI) keyboard as macOS numbers them.
enum Keys : unsigned char {
    Key_A = 0, Key_S = 1, Key_D = 2, Key_F = 3, Key_H = 4, Key_G = 5, Key_Z = 6, Key_X = 7,
    Key_C = 8, Key_V = 9, Key_Section = 10, Key_B = 11, Key_Q = 12, Key_W = 13, Key_E = 14,
    Key_R = 15, Key_Y = 16, Key_T = 17,
    Key_1 = 18, Key_2 = 19, Key_3 = 20, Key_4 = 21, Key_6 = 22, Key_5 = 23,
    Key_Equal = 24, Key_9 = 25, Key_7 = 26, Key_Minus = 27, Key_8 = 28, Key_0 = 29,
    Key_RightBracket = 30, Key_O = 31, Key_U = 32, Key_LeftBracket = 33, Key_I = 34, Key_P = 35,
    Key_Return = 36, Key_L = 37, Key_J = 38, Key_Quote = 39, Key_K = 40, Key_Semicolon = 41,
    Key_Backslash = 42, Key_Comma = 43, Key_Slash = 44, Key_N = 45, Key_M = 46, Key_Period = 47,
    Key_Tab = 48, Key_Space = 49, Key_Grave = 50, Key_Backspace = 51, Key_Escape = 53,
    Key_RightCommand = 54, Key_Command = 55, Key_Shift = 56, Key_CapsLock = 57, Key_Option = 58,
    Key_Control = 59, Key_RightShift = 60, Key_RightOption = 61, Key_RightControl = 62,
    Key_Fn = 63, Key_F17 = 64,
    Key_PadDecimal = 65, Key_PadMultiply = 67, Key_PadPlus = 69, Key_PadClear = 71,
    Key_VolumeUp = 72, Key_VolumeDown = 73, Key_Mute = 74,
    Key_PadDivide = 75, Key_PadEnter = 76, Key_PadMinus = 78, Key_F18 = 79, Key_F19 = 80,
    Key_PadEquals = 81, Key_Pad0 = 82, Key_Pad1 = 83, Key_Pad2 = 84, Key_Pad3 = 85,
    Key_Pad4 = 86, Key_Pad5 = 87, Key_Pad6 = 88, Key_Pad7 = 89, Key_F20 = 90, Key_Pad8 = 91,
    Key_Pad9 = 92,
    Key_F5 = 96, Key_F6 = 97, Key_F7 = 98, Key_F3 = 99, Key_F8 = 100, Key_F9 = 101,
    Key_F11 = 103, Key_F13 = 105, Key_F16 = 106, Key_F14 = 107, Key_F10 = 109, Key_F12 = 111,
    Key_F15 = 113, Key_Help = 114, Key_Home = 115, Key_PageUp = 116, Key_Delete = 117,
    Key_F4 = 118, Key_End = 119, Key_F2 = 120, Key_PageDown = 121, Key_F1 = 122,
    Key_Left = 123, Key_Right = 124, Key_Down = 125, Key_Up = 126,
};

// One key of the table: its code and display name.
class KBTable {
public:
    KBTable() = default;
    KBTable(Keys key, const QString& name) : m_Key(key), m_strName(name) {}

    Keys m_Key = Key_A;
    QString m_strName;

    QString KeyName() const { return m_strName; }
    QString ToString() const { return m_strName; }

    // Fills the code-to-name table once; safe to call from any thread.
    static void Init();
    // Exact, case-sensitive name; unknown names give code 0 and the name itself.
    static KBTable GetKeyByName(const QString& name);
    // Unknown codes give the code with the name "ErrKeyCode".
    static KBTable GetKeyByCode(unsigned char code);

    static bool isNumber(Keys key);
    static bool isLetter(Keys key);
    static bool isFunction(Keys key);
    static bool isOperator(Keys key);
    static bool isDirection(Keys key);
    static bool isOperation(Keys key);
    static bool isPunctuation(Keys key);
    static bool isControls(Keys key);
    static bool isLegalKey(Keys key);

    // Symbol that Shift gives on a digit or punctuation key of the US layout.
    static bool Shift_KeyToChar(int code, QString& text);
    // Appends, per UTF-16 unit of `text`, the code of the key named by it (0 if none).
    static void EnglishStrToKeyCods(const QString& text, std::vector<unsigned char>& codes);

    // A key press as key functions store it: the code of the key (-1 for
    // modifier keys and keys the table lacks) and the held modifiers. Qt's
    // Control modifier is the physical Ctrl key, its Meta modifier the Super
    // key, which stands for Command; a shifted symbol gives its key.
    struct sKeyPress {
        int code = -1;
        bool shift = false;
        bool ctrl = false;
        bool alt = false;
        bool command = false;
    };
    static sKeyPress FromQtKey(int qtKey, unsigned int qtModifiers);
    // A key event from the keyboard as key functions, dial keys and hot keys
    // all store it: FromQtKey of its key and modifiers, where an event
    // without a native scan code names no physical key (code -1).
    static sKeyPress FromKeyEvent(const QKeyEvent& event);

    static std::map<int, QString> m_mapKeyCodeToKeyName;
};

} // namespace MAC
