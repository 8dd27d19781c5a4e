#pragma once

#include <QFont>

namespace kavlo::ui {

// Character heights of the window's fonts, in pixels at 96 dpi. Qt scales
// the whole window on denser screens, so pixel sizes keep text and layout in
// step.
inline constexpr int WindowFontPixels = 16;  // Tahoma 12 pt
inline constexpr int CaptionFontPixels = 13; // Tahoma 10 pt (group bar title)
inline constexpr int BalanceFontPixels = 21; // Tahoma 16 pt (lblLoad)
inline constexpr int AmountFontPixels = 33;  // Tahoma 25 pt (edtInput)

// Makes Tahoma available where it is not installed: registers the
// Tahoma-compatible faces that Wine ships, when they are present. Call once
// after the QApplication exists and before the main window is built.
void RegisterFonts();

// Tahoma at the given character height in pixels.
QFont TahomaFont(int pixelSize);

} // namespace kavlo::ui
