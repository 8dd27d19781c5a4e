#pragma once

#include <Qt>

#include <optional>

namespace kavlo::ui {

// The keypad button a key stands for: a digit 0 to 9, the sign or CA.
struct KeypadKey {
    enum Kind { Digit, Sign, Clear } kind;
    int digit = 0;

    bool operator==(const KeypadKey&) const = default;
};

// Digits of the main keyboard and of the numeric keypad, both minus keys
// and Backspace. Shift, Ctrl and Alt are not looked at: Shift+7 is still 7
// (Qt reports the shifted symbol of a US keyboard's digit row, which maps
// back). The modifiers only tell the numeric keypad's '*' from Shift+8.
std::optional<KeypadKey> KeypadKeyFor(int key, Qt::KeyboardModifiers modifiers);

} // namespace kavlo::ui
