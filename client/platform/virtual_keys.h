#pragma once

#include <QString>

// Windows virtual-key codes: the game's key map is written in them.
namespace mv::platform {

namespace vk {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Up = 38;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int Numpad0 = 96;
inline constexpr int Numpad1 = 97;
inline constexpr int Multiply = 106;
inline constexpr int Add = 107;
inline constexpr int Subtract = 109;
inline constexpr int Decimal = 110;
inline constexpr int Divide = 111;
inline constexpr int F1 = 112;
inline constexpr int F4 = 115;
inline constexpr int F5 = 116;
inline constexpr int F7 = 118;
inline constexpr int Oem1 = 186;      // ;:
inline constexpr int OemPlus = 187;   // =+
inline constexpr int OemComma = 188;  // ,<
inline constexpr int OemMinus = 189;  // -_
inline constexpr int OemPeriod = 190; // .>
inline constexpr int Oem2 = 191;      // /?
inline constexpr int Oem3 = 192;      // `~
inline constexpr int Oem4 = 219;      // [{
inline constexpr int Oem5 = 220;      // \|
inline constexpr int Oem6 = 221;      // ]}
inline constexpr int Oem7 = 222;      // '"
} // namespace vk

// Qt key and the unshifted text of a virtual key (US layout).
int qtKeyForVirtualKey(int virtualKey);
QString textForVirtualKey(int virtualKey);

// The virtual key of a Qt key event; keypad keys are told apart by keypad. A virtual key
// names the key, not the character, so a key held with Shift ("!" on the "1" key) is the
// same key (US layout).
int virtualKeyForQtKey(int qtKey, bool keypad);

} // namespace mv::platform
