/*
 * Looks up, through xkbcommon, every keysym a key carries on each level of its active layout.
 * X11KeySymbols compiles the X server's keymap anew on each call over Qt's own connection and
 * hands it to KeymapKeySymbols, which works on any keymap it is given. The XKB setup check and the
 * xkb context are made once and kept for the process. Builds without XCB support always return
 * nothing.
 */
#include "ui/X11KeySymbols.h"

#include <QGuiApplication>

#include <xkbcommon/xkbcommon.h>

#include <memory>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#endif

namespace kavlo::ui {

namespace {

// Kept outside the XCB section because KeymapKeySymbols needs it in every build.
struct StateFree {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

} // namespace

#if QT_CONFIG(xcb)

namespace {

struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

xcb_connection_t* x11Connection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The XKB extension on the program's connection; Qt has set it up already,
// asking again only makes sure.
bool hasXkb(xcb_connection_t* connection)
{
    // Static, so the extension is queried once, on the first connection passed, and that answer is
    // reused afterwards.
    static const bool present = xkb_x11_setup_xkb_extension(
        connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
    return present;
}

xkb_context* context()
{
    static const std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    return context.get();
}

} // namespace

std::optional<std::vector<std::uint32_t>> X11KeySymbols(quint32 keycode, quint32 state)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !hasXkb(connection) || !context())
        return std::nullopt;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return std::nullopt;
    // Compiled from the device on each call and released on return by KeymapFree.
    const std::unique_ptr<xkb_keymap, KeymapFree> keymap(
        xkb_x11_keymap_new_from_device(context(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;
    // Bits 13 and 14 of a key event's state hold the active layout group.
    return KeymapKeySymbols(keymap.get(), keycode, (state >> 13) & 3);
}

#else

std::optional<std::vector<std::uint32_t>> X11KeySymbols(quint32, quint32) { return std::nullopt; }

#endif

std::vector<std::uint32_t> KeymapKeySymbols(xkb_keymap* keymap, quint32 keycode, quint32 group)
{
    std::vector<std::uint32_t> keysyms;
    const std::unique_ptr<xkb_state, StateFree> keyboard(xkb_state_new(keymap));
    if (!keyboard)
        return keysyms;
    // The group is set as the locked layout with no modifiers, so the key is looked up unshifted
    // in that group; XKB wraps a group beyond the key's layouts.
    xkb_state_update_mask(keyboard.get(), 0, 0, 0, 0, 0, group);
    const xkb_layout_index_t layout = xkb_state_key_get_layout(keyboard.get(), keycode);
    if (layout == XKB_LAYOUT_INVALID)
        return keysyms;
    // Each level appends however many symbols it has, possibly none, so positions in the result
    // need not match level numbers.
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, layout);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &syms);
        keysyms.insert(keysyms.end(), syms, syms + count);
    }
    return keysyms;
}

} // namespace kavlo::ui
