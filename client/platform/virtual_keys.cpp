/*
 * Translates between Windows virtual keys and Qt keys, and gives the text a key types without
 * Shift. Letters, digits and function keys are computed from their codes; the rest come from one
 * table that is searched in both directions. Shifted characters are not in the table and go
 * through virtualKeyForChar.
 */
#include "client/platform/virtual_keys.h"

#include "client/platform/key_injector.h"

#include <Qt>

namespace mv::platform {

namespace {
// A text of 0 means the key types nothing as far as this table goes, Tab and Return included.
struct Pair {
    int vk;
    int qt;
    char text;
};
// Keys outside the letters and digits, main keyboard.
constexpr Pair kMain[] = {
    {vk::Back, Qt::Key_Backspace, 0},
    {vk::Tab, Qt::Key_Tab, 0},
    {vk::Return, Qt::Key_Return, 0},
    {vk::Escape, Qt::Key_Escape, 0},
    {vk::Space, Qt::Key_Space, ' '},
    {33, Qt::Key_PageUp, 0},
    {34, Qt::Key_PageDown, 0},
    {35, Qt::Key_End, 0},
    {36, Qt::Key_Home, 0},
    {37, Qt::Key_Left, 0},
    {vk::Up, Qt::Key_Up, 0},
    {39, Qt::Key_Right, 0},
    {vk::Down, Qt::Key_Down, 0},
    {vk::Insert, Qt::Key_Insert, 0},
    {vk::Delete, Qt::Key_Delete, 0},
    {vk::Oem1, Qt::Key_Semicolon, ';'},
    {vk::OemPlus, Qt::Key_Equal, '='},
    {vk::OemComma, Qt::Key_Comma, ','},
    {vk::OemMinus, Qt::Key_Minus, '-'},
    {vk::OemPeriod, Qt::Key_Period, '.'},
    {vk::Oem2, Qt::Key_Slash, '/'},
    {vk::Oem3, Qt::Key_QuoteLeft, '`'},
    {vk::Oem4, Qt::Key_BracketLeft, '['},
    {vk::Oem5, Qt::Key_Backslash, '\\'},
    {vk::Oem6, Qt::Key_BracketRight, ']'},
    {vk::Oem7, Qt::Key_Apostrophe, '\''},
};
} // namespace

// Keypad codes such as Numpad0 have no row in the table, so they come out as Key_unknown although
// virtualKeyForQtKey can produce them.
int qtKeyForVirtualKey(int v) {
    if ((v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z'))
        return v; // Qt::Key_0.. and Qt::Key_A.. share the codes
    // Both sides number F1 to F24 without gaps, so the offset carries over: 115 is F4.
    if (v >= vk::F1 && v < vk::F1 + 24)
        return Qt::Key_F1 + (v - vk::F1);
    for (const Pair& p : kMain) {
        if (p.vk == v)
            return p.qt;
    }
    return Qt::Key_unknown;
}

QString textForVirtualKey(int v) {
    if (v >= '0' && v <= '9')
        return QString(QChar(v));
    // The virtual key is the capital's code, but the unshifted key types the small letter: 'A'
    // gives "a".
    if (v >= 'A' && v <= 'Z')
        return QString(QChar(v - 'A' + 'a'));
    for (const Pair& p : kMain) {
        if (p.vk == v && p.text)
            return QString(QChar(p.text));
    }
    return {};
}

int virtualKeyForQtKey(int key, bool keypad) {
    // Must come before the general rules, which would take a keypad 7 for the main '7' (55)
    // instead of 96 + 7 = 103.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return vk::Numpad0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk: return vk::Multiply;
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        case Qt::Key_Period:
        case Qt::Key_Comma: return vk::Decimal;
        case Qt::Key_Slash: return vk::Divide;
        case Qt::Key_Enter: return vk::Return;
        // With Num Lock off the keypad sends navigation keys.
        case Qt::Key_Insert: return vk::Numpad0;
        case Qt::Key_Delete: return vk::Decimal;
        case Qt::Key_Up: return vk::Up;
        case Qt::Key_Down: return vk::Down;
        // Keypad keys not listed, such as Home or Left, go on to the general rules and get the
        // main key's code.
        default: break;
        }
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vk::F1 + (key - Qt::Key_F1);
    if (key == Qt::Key_Enter)
        return vk::Return;
    for (const Pair& p : kMain) {
        if (p.qt == key)
            return p.vk;
    }
    // The other printable keys, Shift's characters among them, are named by their key.
    if (key > Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return virtualKeyForChar(key);
    // Zero stands for no virtual key, unlike the other direction, which answers Key_unknown.
    return 0;
}

} // namespace mv::platform
