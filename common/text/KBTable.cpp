/*
 * Translates between macOS key codes, display names, shifted symbols and Qt keys. The constant
 * tables feed two stores: the name map, which Init fills once, and the category sets behind the
 * is... tests. Name and code lookups call Init themselves, so callers need no set-up, but code
 * that reads the map directly must make sure that Init has run. FromKeyEvent hands a Qt event to
 * FromQtKey, which tries the keypad, special, function, shifted and plain keys in turn and leaves
 * code -1 when none fits.
 */
#include "common/text/KBTable.h"

#include <QKeyEvent>
#include <QtCore/qnamespace.h>

#include <mutex>
#include <set>

namespace MAC {

std::map<int, QString> KBTable::m_mapKeyCodeToKeyName;

namespace {

struct NamedKey {
    Keys key;
    const char* name; // UTF-8
};

// Every named key, grouped by category.
const NamedKey kDigits[] = {
    {Key_0, "0"}, {Key_1, "1"}, {Key_2, "2"}, {Key_3, "3"}, {Key_4, "4"},
    {Key_5, "5"}, {Key_6, "6"}, {Key_7, "7"}, {Key_8, "8"}, {Key_9, "9"},
    {Key_Pad0, "Numpad0"}, {Key_Pad1, "Numpad1"}, {Key_Pad2, "Numpad2"}, {Key_Pad3, "Numpad3"},
    {Key_Pad4, "Numpad4"}, {Key_Pad5, "Numpad5"}, {Key_Pad6, "Numpad6"}, {Key_Pad7, "Numpad7"},
    {Key_Pad8, "Numpad8"}, {Key_Pad9, "Numpad9"},
};
const NamedKey kLetters[] = {
    {Key_A, "A"}, {Key_B, "B"}, {Key_C, "C"}, {Key_D, "D"}, {Key_E, "E"}, {Key_F, "F"},
    {Key_G, "G"}, {Key_H, "H"}, {Key_I, "I"}, {Key_J, "J"}, {Key_K, "K"}, {Key_L, "L"},
    {Key_M, "M"}, {Key_N, "N"}, {Key_O, "O"}, {Key_P, "P"}, {Key_Q, "Q"}, {Key_R, "R"},
    {Key_S, "S"}, {Key_T, "T"}, {Key_U, "U"}, {Key_V, "V"}, {Key_W, "W"}, {Key_X, "X"},
    {Key_Y, "Y"}, {Key_Z, "Z"},
};
const NamedKey kFunctions[] = {
    {Key_F1, "F1"}, {Key_F2, "F2"}, {Key_F3, "F3"}, {Key_F4, "F4"}, {Key_F5, "F5"},
    {Key_F6, "F6"}, {Key_F7, "F7"}, {Key_F8, "F8"}, {Key_F9, "F9"}, {Key_F10, "F10"},
    {Key_F11, "F11"}, {Key_F12, "F12"}, {Key_F13, "F13"}, {Key_F14, "F14"}, {Key_F15, "F15"},
    {Key_F16, "F16"}, {Key_F17, "F17"}, {Key_F18, "F18"}, {Key_F19, "F19"}, {Key_F20, "F20"},
};
const NamedKey kOperators[] = {
    {Key_PadDecimal, "Numpad."}, {Key_PadMultiply, "Numpad*"}, {Key_PadPlus, "Numpad+"},
    {Key_PadClear, "Numpad\u232B"}, {Key_PadDivide, "Numpad/"},
    {Key_PadEnter, "Numpad\u21A9\uFE0E"}, {Key_PadMinus, "Numpad-"}, {Key_PadEquals, "Numpad="},
};
const NamedKey kDirections[] = {
    {Key_Home, "Home"}, {Key_PageUp, "PageUp"}, {Key_End, "End"}, {Key_PageDown, "PageDown"},
    {Key_Left, "\u2190"}, {Key_Right, "\u2192"}, {Key_Down, "\u2193"}, {Key_Up, "\u2191"},
};
const NamedKey kOperations[] = {
    {Key_Return, "Enter"}, {Key_Tab, "Tab"}, {Key_Space, "Space"}, {Key_Backspace, "\u232B"},
    {Key_Escape, "Esc"}, {Key_Delete, "Delete"},
};
const NamedKey kPunctuation[] = {
    {Key_Equal, "="}, {Key_RightBracket, "]"}, {Key_Minus, "-"}, {Key_LeftBracket, "["},
    {Key_Quote, "'"}, {Key_Semicolon, ";"}, {Key_Backslash, "\\"}, {Key_Comma, ","},
    {Key_Slash, "/"}, {Key_Period, "."}, {Key_Grave, "`"},
};
// Modifiers have no names, so they stay out of the name map: isLegalKey accepts 55, yet
// GetKeyByCode(55) reports ErrKeyCode.
const Keys kModifiers[] = {Key_Command, Key_Shift, Key_Option, Key_Control};

template <size_t N>
std::set<int> CodesOf(const NamedKey (&keys)[N])
{
    std::set<int> codes;
    for (const NamedKey& k : keys)
        codes.insert(k.key);
    return codes;
}

// Built once (thread-safe static initialisation), read-only afterwards.
struct Categories {
    std::set<int> number = CodesOf(kDigits);
    std::set<int> letter = CodesOf(kLetters);
    std::set<int> function = CodesOf(kFunctions);
    std::set<int> op = CodesOf(kOperators);
    std::set<int> direction = CodesOf(kDirections);
    std::set<int> operation = CodesOf(kOperations);
    std::set<int> punctuation = CodesOf(kPunctuation);
    std::set<int> controls{std::begin(kModifiers), std::end(kModifiers)};
};

const Categories& Cats()
{
    static const Categories cats;
    return cats;
}

// Read both ways: Shift_KeyToChar finds a symbol by code, FromQtKey finds a code by symbol. Each
// symbol must therefore stand once, or the lower code would win.
const std::map<int, QString>& ShiftedSymbols()
{
    static const std::map<int, QString> symbols = {
        {Key_1, "!"}, {Key_2, "@"}, {Key_3, "#"}, {Key_4, "$"}, {Key_5, "%"}, {Key_6, "^"},
        {Key_7, "&"}, {Key_8, "*"}, {Key_9, "("}, {Key_0, ")"}, {Key_Minus, "_"},
        {Key_Equal, "+"}, {Key_LeftBracket, "{"}, {Key_RightBracket, "}"}, {Key_Grave, "~"},
        {Key_Comma, "<"}, {Key_Period, ">"}, {Key_Slash, "?"},
    };
    return symbols;
}

template <size_t N>
void AddNames(std::map<int, QString>& map, const NamedKey (&keys)[N])
{
    for (const NamedKey& k : keys)
        map[k.key] = QString::fromUtf8(k.name);
}

std::once_flag g_initOnce;

} // namespace

void KBTable::Init()
{
    // Threads that arrive during the first fill wait for its end; afterwards the map is only read
    // here, so lookups take no lock.
    std::call_once(g_initOnce, [] {
        if (!m_mapKeyCodeToKeyName.empty())
            return;
        AddNames(m_mapKeyCodeToKeyName, kDigits);
        AddNames(m_mapKeyCodeToKeyName, kLetters);
        AddNames(m_mapKeyCodeToKeyName, kFunctions);
        AddNames(m_mapKeyCodeToKeyName, kOperators);
        AddNames(m_mapKeyCodeToKeyName, kDirections);
        AddNames(m_mapKeyCodeToKeyName, kOperations);
        AddNames(m_mapKeyCodeToKeyName, kPunctuation);
    });
}

KBTable KBTable::GetKeyByName(const QString& name)
{
    Init();
    // A linear search in code order; the names differ from each other, keypad keys having the
    // Numpad prefix, so "5" finds 23 and not 87.
    for (const auto& entry : m_mapKeyCodeToKeyName) {
        if (entry.second == name)
            return KBTable(static_cast<Keys>(entry.first), entry.second);
    }
    // Key_A is also code 0, so the code alone cannot tell a miss from the letter A; FromQtKey
    // checks the name as well.
    return KBTable(Key_A, name);
}

KBTable KBTable::GetKeyByCode(unsigned char code)
{
    Init();
    // Uses find because operator[] would insert an empty name and write to the shared map.
    auto it = m_mapKeyCodeToKeyName.find(code);
    if (it == m_mapKeyCodeToKeyName.end())
        return KBTable(static_cast<Keys>(code), QStringLiteral("ErrKeyCode"));
    return KBTable(static_cast<Keys>(code), it->second);
}

bool KBTable::isNumber(Keys key) { return Cats().number.count(key) != 0; }
bool KBTable::isLetter(Keys key) { return Cats().letter.count(key) != 0; }
bool KBTable::isFunction(Keys key) { return Cats().function.count(key) != 0; }
bool KBTable::isOperator(Keys key) { return Cats().op.count(key) != 0; }
bool KBTable::isDirection(Keys key) { return Cats().direction.count(key) != 0; }
bool KBTable::isOperation(Keys key) { return Cats().operation.count(key) != 0; }
bool KBTable::isPunctuation(Keys key) { return Cats().punctuation.count(key) != 0; }
bool KBTable::isControls(Keys key) { return Cats().controls.count(key) != 0; }

bool KBTable::isLegalKey(Keys key)
{
    return isNumber(key) || isLetter(key) || isFunction(key) || isOperator(key) ||
           isDirection(key) || isOperation(key) || isPunctuation(key) || isControls(key);
}

bool KBTable::Shift_KeyToChar(int code, QString& text)
{
    // Set before the lookup, so a failed call overwrites the caller's text too: code 18 gives "!",
    // code 0 gives false and this error text.
    text = QStringLiteral("ErrKeyCode");
    const auto& symbols = ShiftedSymbols();
    auto it = symbols.find(code);
    if (it == symbols.end())
        return false;
    text = it->second;
    return true;
}

void KBTable::EnglishStrToKeyCods(const QString& text, std::vector<unsigned char>& codes)
{
    for (QChar unit : text)
        codes.push_back(GetKeyByName(QString(unit)).m_Key);
}

namespace {

// Qt keys without a printable name of their own.
const std::map<int, Keys>& QtSpecialKeys()
{
    // Several Qt keys share one physical key: Tab and Backtab, which Qt sends for Shift+Tab, both
    // give 48. The symbols |, : and " must be here because ShiftedSymbols does not list them.
    static const std::map<int, Keys> keys = {
        {Qt::Key_Return, Key_Return}, {Qt::Key_Enter, Key_Return}, {Qt::Key_Tab, Key_Tab},
        {Qt::Key_Backtab, Key_Tab}, {Qt::Key_Space, Key_Space}, {Qt::Key_Backspace, Key_Backspace},
        {Qt::Key_Escape, Key_Escape}, {Qt::Key_Delete, Key_Delete}, {Qt::Key_Home, Key_Home},
        {Qt::Key_End, Key_End}, {Qt::Key_PageUp, Key_PageUp}, {Qt::Key_PageDown, Key_PageDown},
        {Qt::Key_Left, Key_Left}, {Qt::Key_Right, Key_Right}, {Qt::Key_Up, Key_Up}, {Qt::Key_Down, Key_Down},
        {Qt::Key_Help, Key_Help}, {Qt::Key_VolumeUp, Key_VolumeUp}, {Qt::Key_VolumeDown, Key_VolumeDown},
        {Qt::Key_VolumeMute, Key_Mute}, {Qt::Key_Bar, Key_Backslash}, {Qt::Key_Colon, Key_Semicolon},
        {Qt::Key_QuoteDbl, Key_Quote}, {Qt::Key_QuoteLeft, Key_Grave},
    };
    return keys;
}

// Qt gives a keypad digit the same key value as the top row; the keypad modifier alone separates
// them, so 5 becomes 87 here and 23 otherwise.
const std::map<int, Keys>& QtKeypadKeys()
{
    static const std::map<int, Keys> keys = {
        {Qt::Key_0, Key_Pad0}, {Qt::Key_1, Key_Pad1}, {Qt::Key_2, Key_Pad2}, {Qt::Key_3, Key_Pad3},
        {Qt::Key_4, Key_Pad4}, {Qt::Key_5, Key_Pad5}, {Qt::Key_6, Key_Pad6}, {Qt::Key_7, Key_Pad7},
        {Qt::Key_8, Key_Pad8}, {Qt::Key_9, Key_Pad9}, {Qt::Key_Period, Key_PadDecimal},
        {Qt::Key_Asterisk, Key_PadMultiply}, {Qt::Key_Plus, Key_PadPlus}, {Qt::Key_Slash, Key_PadDivide},
        {Qt::Key_Minus, Key_PadMinus}, {Qt::Key_Equal, Key_PadEquals}, {Qt::Key_Enter, Key_PadEnter},
        {Qt::Key_Clear, Key_PadClear},
    };
    return keys;
}

} // namespace

KBTable::sKeyPress KBTable::FromQtKey(int qtKey, unsigned int qtModifiers)
{
    sKeyPress press;
    press.shift = (qtModifiers & Qt::ShiftModifier) != 0;
    press.ctrl = (qtModifiers & Qt::ControlModifier) != 0;
    press.alt = (qtModifiers & Qt::AltModifier) != 0;
    press.command = (qtModifiers & Qt::MetaModifier) != 0;
    // The keypad goes first, or its Enter would be taken for Return by the special keys. A key
    // missing from the keypad table, such as an arrow, falls through to the later steps.
    if (qtModifiers & Qt::KeypadModifier) {
        const auto pad = QtKeypadKeys().find(qtKey);
        if (pad != QtKeypadKeys().end()) {
            press.code = pad->second;
            return press;
        }
    }
    const auto special = QtSpecialKeys().find(qtKey);
    if (special != QtSpecialKeys().end()) {
        press.code = special->second;
        return press;
    }
    // Qt numbers F1 to F20 in sequence but the key codes do not run so (F1 is 122, F2 is 120),
    // hence the way through the name.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20) {
        press.code = GetKeyByName(QStringLiteral("F%1").arg(qtKey - Qt::Key_F1 + 1)).m_Key;
        return press;
    }
    // From here the Qt key value must be the character itself, which holds for printable ASCII;
    // others, modifier keys among them, keep code -1.
    if (qtKey <= 0x20 || qtKey >= 0x7f)
        return press;
    const QString name = QString(QChar(static_cast<ushort>(qtKey)));
    // A shifted symbol gives the key that carries it: ! gives 18. The shift flag is not changed by
    // this; it tells only what qtModifiers held.
    for (const auto& symbol : ShiftedSymbols()) {
        if (symbol.second == name) {
            press.code = symbol.first;
            return press;
        }
    }
    const KBTable key = GetKeyByName(name);
    // Tells a real A from the fallback of GetKeyByName: for an unknown name that returns code 0,
    // whose stored name is "A", so the comparison fails and the code stays -1.
    const auto known = m_mapKeyCodeToKeyName.find(key.m_Key);
    if (known != m_mapKeyCodeToKeyName.end() && known->second == name)
        press.code = key.m_Key;
    return press;
}

KBTable::sKeyPress KBTable::FromKeyEvent(const QKeyEvent& event)
{
    sKeyPress press = FromQtKey(event.key(), static_cast<unsigned int>(event.modifiers()));
    // Drops the code alone; the modifier flags stay as FromQtKey read them.
    if (event.nativeScanCode() == 0)
        press.code = -1;
    return press;
}

} // namespace MAC
