#pragma once

#include "ui/KeypadKeys.h"

#include <optional>

class QKeyEvent;

namespace kavlo::ui {

// The keypad button a key press stands for, decided by the physical key
// where the platform tells which one it was: on X11 by the symbols the
// current layout puts on the key (X11KeySymbols, KeypadKeyForSymbols), on
// Windows by the virtual-key code. Elsewhere, and for key events made by a
// program (which name no physical key), by Qt's key code.
std::optional<KeypadKey> KeypadKeyOf(const QKeyEvent& event);

} // namespace kavlo::ui
