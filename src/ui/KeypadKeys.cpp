/*
 * Maps a key to a keypad button from whichever key information a platform gives: the X keysyms a
 * key carries, a Windows virtual-key code, or a Qt key code. Each mapping returns nullopt for a
 * key that stands for no button.
 */
#include "ui/KeypadKeys.h"

#include <QChar>

#include <xkbcommon/xkbcommon.h>

namespace kavlo::ui {

namespace {

// The digit a keysym writes, or -1. xkbcommon knows the character of the
// keypad's and of the legacy keysyms (KP_7 is '7', Thai_leknung is U+0E51).
int digitOf(std::uint32_t keysym)
{
    // Keysyms without a character give 0.
    const char32_t ch = xkb_keysym_to_utf32(keysym);
    if (ch == 0 || !QChar::isDigit(ch)) // decimal digits only, not '¹' or '½'
        return -1;
    return QChar::digitValue(ch);
}

bool isMinus(std::uint32_t keysym) { return keysym == XKB_KEY_minus || keysym == XKB_KEY_KP_Subtract; }

} // namespace

std::optional<KeypadKey> KeypadKeyForSymbols(const std::vector<std::uint32_t>& keysyms)
{
    // Three full passes give any digit priority over a minus, and a minus priority over Backspace;
    // a key with "-" plain and "6" shifted gives Digit 6.
    for (std::uint32_t keysym : keysyms) {
        const int digit = digitOf(keysym);
        if (digit >= 0)
            return KeypadKey{KeypadKey::Digit, digit};
    }
    for (std::uint32_t keysym : keysyms) {
        if (isMinus(keysym))
            return KeypadKey{KeypadKey::Sign};
    }
    for (std::uint32_t keysym : keysyms) {
        if (keysym == XKB_KEY_BackSpace)
            return KeypadKey{KeypadKey::Clear};
    }
    return std::nullopt;
}

std::optional<KeypadKey> KeypadKeyForVirtualKey(quint32 virtualKey)
{
    constexpr quint32 vkBack = 0x08;
    constexpr quint32 vkNumpad0 = 0x60;
    constexpr quint32 vkSubtract = 0x6D;
    constexpr quint32 vkOemMinus = 0xBD;
    // Example: VK '7' and VK_NUMPAD0 + 7 both give Digit 7.
    if (virtualKey >= '0' && virtualKey <= '9')
        return KeypadKey{KeypadKey::Digit, int(virtualKey - '0')};
    if (virtualKey >= vkNumpad0 && virtualKey <= vkNumpad0 + 9)
        return KeypadKey{KeypadKey::Digit, int(virtualKey - vkNumpad0)};
    if (virtualKey == vkSubtract || virtualKey == vkOemMinus)
        return KeypadKey{KeypadKey::Sign};
    if (virtualKey == vkBack)
        return KeypadKey{KeypadKey::Clear};
    return std::nullopt;
}

std::optional<KeypadKey> KeypadKeyForQtKey(int key)
{
    // Qt reports keypad digits with the same Key_0 to Key_9 codes, with the keypad flag in the
    // modifiers, so both rows map here.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return KeypadKey{KeypadKey::Digit, key - Qt::Key_0};
    if (key == Qt::Key_Minus)
        return KeypadKey{KeypadKey::Sign};
    if (key == Qt::Key_Backspace)
        return KeypadKey{KeypadKey::Clear};
    return std::nullopt;
}

} // namespace kavlo::ui
