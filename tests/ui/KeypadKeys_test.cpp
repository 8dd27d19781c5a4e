/*
 * Checks how KeypadKeyForSymbols, KeypadKeyForVirtualKey and KeypadKeyForQtKey map a key to a
 * keypad button: a digit, the sign, clear, or none. shown() turns each result into one character,
 * so a whole row of results compares as one string. The symbol tests run first on hand-written
 * keysym lists, then on keymaps that xkbcommon compiles from named layouts, read per keycode and
 * group through KeymapKeySymbols.
 */
#include "ui/KeypadKeys.h"
#include "ui/X11KeySymbols.h"

#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using kavlo::ui::KeypadKey;

namespace {

// One character per result: the digit, '-' for the sign, 'C' for clear and
// '.' for a key that stands for no button.
char shown(const std::optional<KeypadKey>& key)
{
    // No result prints '.', so a '.' in the expected strings always means the key stands for no
    // button.
    if (!key)
        return '.';
    switch (key->kind) {
    case KeypadKey::Digit: return char('0' + key->digit);
    case KeypadKey::Sign: return '-';
    case KeypadKey::Clear: return 'C';
    }
    // Reached only for a kind outside the three cases; '?' appears in no expected string, so such
    // a result always fails.
    return '?';
}

TEST(KeypadKeyForSymbols, DecidesByEverythingTheKeyCarries)
{
    // The cases set the rules: a digit at any level wins over minus or a symbol, so fr AE06 gives
    // '6' and th AE03 gives '2' from a Thai digit; q, 4, KP_9 gives '4'; BackSpace gives 'C';
    // plus, superscripts, fractions and an empty list give none.
    const struct {
        const char* key; // layout and key, as xkeyboard-config names them
        std::vector<std::uint32_t> keysyms;
        char result;
    } cases[] = {
        {"us AE01", {XKB_KEY_1, XKB_KEY_exclam}, '1'},
        {"us AE07", {XKB_KEY_7, XKB_KEY_ampersand}, '7'},
        {"fr AE01", {XKB_KEY_ampersand, XKB_KEY_1, XKB_KEY_onesuperior, XKB_KEY_exclamdown}, '1'},
        {"fr AE05", {XKB_KEY_parenleft, XKB_KEY_5, XKB_KEY_bracketleft, XKB_KEY_threeeighths}, '5'},
        {"fr AE06", {XKB_KEY_minus, XKB_KEY_6, XKB_KEY_bar, XKB_KEY_fiveeighths}, '6'},
        {"gb AE03", {XKB_KEY_3, XKB_KEY_sterling, XKB_KEY_threesuperior, XKB_KEY_sterling}, '3'},
        {"gb BKSL", {XKB_KEY_numbersign, XKB_KEY_asciitilde}, '.'},
        {"gb AC11", {XKB_KEY_apostrophe, XKB_KEY_at}, '.'},
        {"hu TLDE", {XKB_KEY_0, XKB_KEY_section, XKB_KEY_notsign}, '0'},
        {"us(dvp) AE11", {XKB_KEY_exclam, XKB_KEY_8, XKB_KEY_exclamdown}, '8'},
        {"ir AE01", {XKB_KEY_Farsi_1, XKB_KEY_exclam, XKB_KEY_grave, XKB_KEY_1}, '1'},
        {"bd AE01", {0x10009E7, XKB_KEY_exclam}, '1'},        // Bengali one
        {"in AE02", {0x1000968, 0x1000945, XKB_KEY_2}, '2'},  // Devanagari two
        {"th AE03", {XKB_KEY_minus, XKB_KEY_Thai_leksong}, '2'},
        {"digits of several levels", {XKB_KEY_q, XKB_KEY_4, XKB_KEY_KP_9}, '4'},
        {"superscripts and fractions only", {XKB_KEY_onesuperior, XKB_KEY_onehalf}, '.'},
        {"KP7 without Num Lock", {XKB_KEY_KP_Home, XKB_KEY_KP_7}, '7'},
        {"KP0", {XKB_KEY_KP_Insert, XKB_KEY_KP_0}, '0'},
        {"KPDL", {XKB_KEY_KP_Delete, XKB_KEY_KP_Decimal}, '.'},
        {"KPSU", {XKB_KEY_KP_Subtract, XKB_KEY_KP_Subtract, XKB_KEY_XF86Prev_VMode}, '-'},
        {"KPAD", {XKB_KEY_KP_Add, XKB_KEY_KP_Add}, '.'},
        {"us AE11", {XKB_KEY_minus, XKB_KEY_underscore}, '-'},
        {"de AB10", {XKB_KEY_minus, XKB_KEY_underscore, XKB_KEY_endash, XKB_KEY_emdash}, '-'},
        {"la AD11", {0x1000E9A, XKB_KEY_minus}, '-'},
        {"us AE12", {XKB_KEY_equal, XKB_KEY_plus}, '.'},
        {"BKSP", {XKB_KEY_BackSpace, XKB_KEY_BackSpace}, 'C'},
        {"us AD01", {XKB_KEY_q, XKB_KEY_Q}, '.'},
        {"unused keycode", {}, '.'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(kavlo::ui::KeypadKeyForSymbols(c.keysyms)), c.result) << c.key;
}

// Deleters so that unique_ptr releases the keymap and the context through xkbcommon's unref calls.
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};

// The layouts as xkeyboard-config defines them, compiled without an X
// server, read the way the window reads the server's layout.
TEST(KeypadKeyForSymbols, ActsOnTheDigitAndMinusKeysOfRealLayouts)
{
    // Main block: the digit row, AE11, AE12, Backspace, Q/A, the key left of
    // 1, the key left of Return, the key left of right Shift; then the
    // keypad's 7, 8, 9, minus, 4, 5, 6, plus, 1, 2, 3, 0 and decimal.
    const std::vector<quint32> keycodes = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 49, 51, 61,
                                           79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91};
    // Each results string has one character per keycode, in order; for de, the key left of right
    // Shift gives '-' and AE11 gives none, and dvp has its digits one key further right.
    const struct {
        const char* layout;
        const char* variant;
        const char* results;
    } layouts[] = {
        {"us", "", "1234567890-.C....789-456.1230."},
        {"gb", "", "1234567890-.C....789-456.1230."},
        {"fr", "", "1234567890..C....789-456.1230."},
        {"de", "", "1234567890..C...-789-456.1230."},
        {"cz", "", "1234567890..C...-789-456.1230."},
        {"ir", "", "1234567890-.C....789-456.1230."},
        {"us", "dvp", ".7531902468.C....789-456.1230."}, // digits from AE02 to AE11
    };
    // Declared before every keymap, so the context is destroyed after them.
    const std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    ASSERT_TRUE(context);
    for (const auto& l : layouts) {
        // Uses the evdev rules and the pc105 model with the case's layout and variant, and no
        // options.
        const xkb_rule_names names{"evdev", "pc105", l.layout, l.variant, nullptr};
        const std::unique_ptr<xkb_keymap, KeymapFree> keymap(
            xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        ASSERT_TRUE(keymap) << l.layout;
        std::string results;
        for (quint32 keycode : keycodes)
            results += shown(kavlo::ui::KeypadKeyForSymbols(kavlo::ui::KeymapKeySymbols(keymap.get(), keycode, 0)));
        EXPECT_EQ(results, l.results) << l.layout << "(" << l.variant << ")";
    }

    // Two layouts: the key event's group picks one. The key left of right
    // Shift is "/" in the first and "-" in the second; a group beyond the
    // last wraps around.
    const xkb_rule_names two{"evdev", "pc105", "us,de", ",", nullptr};
    const std::unique_ptr<xkb_keymap, KeymapFree> keymap(
        xkb_keymap_new_from_names(context.get(), &two, XKB_KEYMAP_COMPILE_NO_FLAGS));
    ASSERT_TRUE(keymap);
    std::string byGroup;
    // Key 61 in groups 0 to 3: us gives '/', which is none, de gives '-', and groups 2 and 3 wrap
    // back to us and de, giving ".-.-".
    for (quint32 group : {0u, 1u, 2u, 3u})
        byGroup += shown(kavlo::ui::KeypadKeyForSymbols(kavlo::ui::KeymapKeySymbols(keymap.get(), 61, group)));
    EXPECT_EQ(byGroup, ".-.-");
}

TEST(KeypadKeyForVirtualKey, TakesTheDigitRowTheNumericKeypadMinusAndBackspace)
{
    // Pairs of a virtual-key code and the expected shown() character; the digits '0' to '9' are
    // passed as their character codes.
    const std::pair<quint32, char> cases[] = {
        {'0', '0'},  {'7', '7'},  {'9', '9'},  {0x60, '0'}, {0x67, '7'}, {0x69, '9'}, {0x6D, '-'},
        {0xBD, '-'}, {0x08, 'C'}, {'A', '.'},  {0x6B, '.'}, {0xBB, '.'}, {0x24, '.'}, {0, '.'},
    };
    for (const auto& [virtualKey, result] : cases)
        EXPECT_EQ(shown(kavlo::ui::KeypadKeyForVirtualKey(virtualKey)), result) << std::hex << virtualKey;
}

TEST(KeypadKeyForQtKey, TakesDigitsMinusAndBackspaceButNoShiftedSymbol)
{
    // Only unshifted keys count: Ampersand, Exclam and Underscore, the shifted symbols on US digit
    // and minus keys, give no button, and so do Delete and Home.
    const std::pair<int, char> cases[] = {
        {Qt::Key_0, '0'},         {Qt::Key_5, '5'},        {Qt::Key_9, '9'},         {Qt::Key_Minus, '-'},
        {Qt::Key_Backspace, 'C'}, {Qt::Key_Ampersand, '.'}, {Qt::Key_Exclam, '.'},   {Qt::Key_Underscore, '.'},
        {Qt::Key_Asterisk, '.'},  {Qt::Key_A, '.'},        {Qt::Key_Home, '.'},      {Qt::Key_Delete, '.'},
    };
    for (const auto& [key, result] : cases)
        EXPECT_EQ(shown(kavlo::ui::KeypadKeyForQtKey(key)), result) << std::hex << key;
}

} // namespace
