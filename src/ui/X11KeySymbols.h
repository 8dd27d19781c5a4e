#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

struct xkb_keymap;

namespace kavlo::ui {

// Everything the X server's current keyboard layout puts on the key with
// the X keycode `keycode`, level by level (plain, Shift, AltGr, ...), as
// keysyms. `state` is the key event's X state, whose group bits say which
// of several configured layouts was active. The layout is read from the
// server at each call, so a layout switched while the program runs counts
// at once. Nothing when the program does not run on X11 or the server's
// keyboard cannot be read.
std::optional<std::vector<std::uint32_t>> X11KeySymbols(quint32 keycode, quint32 state);

// The keysyms of one key in a keymap, level by level, for layout group
// `group` (wrapped into the key's own layouts as XKB does). Empty for a
// keycode the keymap does not use.
std::vector<std::uint32_t> KeymapKeySymbols(xkb_keymap* keymap, quint32 keycode, quint32 group);

} // namespace kavlo::ui
