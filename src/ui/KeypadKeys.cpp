#include "ui/KeypadKeys.h"

namespace kavlo::ui {

std::optional<KeypadKey> KeypadKeyFor(int key, Qt::KeyboardModifiers modifiers)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return KeypadKey{KeypadKey::Digit, key - Qt::Key_0};
    if (key == Qt::Key_Minus)
        return KeypadKey{KeypadKey::Sign};
    if (key == Qt::Key_Backspace)
        return KeypadKey{KeypadKey::Clear};
    if (modifiers & Qt::KeypadModifier)
        return std::nullopt; // '*', '/', '+' of the numeric keypad
    switch (key) {
    // The digit row with Shift held, as a US keyboard reports it.
    case Qt::Key_ParenRight: return KeypadKey{KeypadKey::Digit, 0};
    case Qt::Key_Exclam: return KeypadKey{KeypadKey::Digit, 1};
    case Qt::Key_At: return KeypadKey{KeypadKey::Digit, 2};
    case Qt::Key_NumberSign: return KeypadKey{KeypadKey::Digit, 3};
    case Qt::Key_Dollar: return KeypadKey{KeypadKey::Digit, 4};
    case Qt::Key_Percent: return KeypadKey{KeypadKey::Digit, 5};
    case Qt::Key_AsciiCircum: return KeypadKey{KeypadKey::Digit, 6};
    case Qt::Key_Ampersand: return KeypadKey{KeypadKey::Digit, 7};
    case Qt::Key_Asterisk: return KeypadKey{KeypadKey::Digit, 8};
    case Qt::Key_ParenLeft: return KeypadKey{KeypadKey::Digit, 9};
    case Qt::Key_Underscore: return KeypadKey{KeypadKey::Sign};
    default: return std::nullopt;
    }
}

} // namespace kavlo::ui
