/*
 * Picks the keypad key from the most specific identity the event carries: X11 symbols, then a
 * Windows virtual key, else Qt's key code.
 */
#include "ui/PressedKey.h"

#include "ui/X11KeySymbols.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace kavlo::ui {

std::optional<KeypadKey> KeypadKeyOf(const QKeyEvent& event)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("xcb") && event.nativeScanCode() != 0) {
        // Once the symbols are known their answer stands, even when it is no keypad key; Qt's code
        // is not tried.
        if (auto keysyms = X11KeySymbols(event.nativeScanCode(), event.nativeModifiers()))
            return KeypadKeyForSymbols(*keysyms);
    }
    if (platform == QStringLiteral("windows") && event.nativeVirtualKey() != 0)
        return KeypadKeyForVirtualKey(event.nativeVirtualKey());
    return KeypadKeyForQtKey(event.key());
}

} // namespace kavlo::ui
