#pragma once

#include <Qt>

#include <cstdint>
#include <optional>
#include <vector>

namespace kavlo::ui {

// The keypad button a key stands for: a digit 0 to 9, the sign or CA.
struct KeypadKey {
    enum Kind { Digit, Sign, Clear } kind;
    int digit = 0;

    bool operator==(const KeypadKey&) const = default;
};

// The keypad rule for one physical key, given everything the current
// keyboard layout puts on it (X keysyms, level by level: plain, Shift,
// AltGr, ...). Modifiers held do not matter, only what the key carries:
// - a key that carries a decimal digit on any level adds that digit (the
//   lowest level's when there are several): the digit row of any layout,
//   shifted or not (French AZERTY carries "&" and "1" on the "1" key), and
//   the numeric keypad with or without Num Lock (KP_Home and KP_7);
// - otherwise a key that carries "-" or the keypad's minus toggles the sign;
// - Backspace clears;
// - any other key stands for no button.
// Digits of other scripts (Arabic-Indic, Devanagari, Thai, ...) count as the
// digit they write.
std::optional<KeypadKey> KeypadKeyForSymbols(const std::vector<std::uint32_t>& keysyms);

// The same rule for a Windows virtual-key code: the digit row is VK '0' to
// '9' on every layout, the numeric keypad VK_NUMPAD0 to VK_NUMPAD9; the
// minus keys are VK_OEM_MINUS and VK_SUBTRACT; Backspace is VK_BACK.
std::optional<KeypadKey> KeypadKeyForVirtualKey(quint32 virtualKey);

// Where the key itself cannot be known (a platform that tells only Qt's key
// code, or a key event made by a program): digit keys by their Qt code, with
// or without the keypad, Qt::Key_Minus and Backspace. A shifted symbol
// ("&", "!") stands for no button: which digit key it came from depends on
// the layout.
std::optional<KeypadKey> KeypadKeyForQtKey(int key);

} // namespace kavlo::ui
