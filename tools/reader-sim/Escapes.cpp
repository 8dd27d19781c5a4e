/*
 * Turns raw line bytes into one printable line and reads such a line back, so EscapeBytes and
 * UnescapeText round-trip every byte string. Backslash, CR, LF and TAB get letter escapes, and any
 * byte outside 0x20 to 0x7E becomes \xHH, so escaped text never holds a raw line break.
 */
#include "Escapes.h"

#include <cstdio>

namespace kavlo::sim {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string EscapeBytes(std::string_view bytes)
{
    std::string line;
    line.reserve(bytes.size());
    for (char c : bytes) {
        // The unsigned copy ranks bytes 0x80 and up above 0x7F, so they take the hex branch
        // instead of counting as negative chars.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\r': line += "\\r"; break;
        case '\n': line += "\\n"; break;
        case '\t': line += "\\t"; break;
        default:
            if (byte >= 0x20 && byte < 0x7F) {
                line += c;
            } else {
                // Four characters, such as "\x1B" for byte 27, plus the terminator.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", byte);
                line += hex;
            }
        }
    }
    return line;
}

std::optional<std::string> UnescapeText(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the text fails.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\': bytes += '\\'; break;
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case 'x': {
            // Both digits must be present and hex, in either case; "\x4" and "\xG0" fail.
            const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop's ++i then moves past the second one.
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace kavlo::sim
