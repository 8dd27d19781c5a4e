/*
 * Tests EscapeBytes and UnescapeText. Escaping keeps printable ASCII and writes tab, CR and LF as
 * \t, \r and \n, a backslash doubled, and other control bytes, DEL and high bytes as uppercase
 * \xHH. Unescaping takes either hex case and returns nullopt for a lone backslash, a short or
 * non-hex \x, or an unknown escape.
 */
#include "Escapes.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace kavlo::sim {
namespace {

TEST(Escapes, EscapeMakesOnePrintableLine)
{
    EXPECT_EQ(EscapeBytes("NL:04A1:0:150.00"), "NL:04A1:0:150.00");
    EXPECT_EQ(EscapeBytes(std::string("a\0b\xff\r\n\t\\", 8)), "a\\x00b\\xFF\\r\\n\\t\\\\");
    EXPECT_EQ(EscapeBytes("\x7f\x1b"), "\\x7F\\x1B");
}

TEST(Escapes, Unescape)
{
    const struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"NOCARD", "NOCARD"},
        {"ID:1:0:5\\r\\n", "ID:1:0:5\r\n"},
        {"\\x00\\xff\\xFF", std::string("\0\xff\xff", 3)},
        {"a\\\\b", "a\\b"},
        {"\\", std::nullopt},
        {"\\x4", std::nullopt},
        {"\\xg0", std::nullopt},
        {"\\q", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeText(c.text), c.bytes) << c.text;
}

TEST(Escapes, EveryByteSurvivesTheRoundTrip)
{
    // All 256 byte values, NUL included, must come back unchanged.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(UnescapeText(EscapeBytes(all)), all);
}

} // namespace
} // namespace kavlo::sim
