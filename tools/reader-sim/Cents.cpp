/*
 * Converts peso text to an exact count of cents and back. ParseCents reads a sign, whole digits
 * and up to two decimals; FormatCents writes the magnitude with two decimals and a leading minus.
 */
#include "Cents.h"

#include <cstdio>
#include <cstdlib>

namespace kavlo::sim {

namespace {

// Twelve digits keep whole * 100 + 99 far below the int64 limit, so the accumulation cannot
// overflow.
constexpr std::size_t MaxWholeDigits = 12;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<std::int64_t> ParseCents(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    std::int64_t whole = 0;
    std::size_t digits = 0;
    // Digits are read up to the first non-digit; an empty text or a lone sign leaves digits at 0
    // and fails.
    while (digits < text.size() && isDigit(text[digits])) {
        whole = whole * 10 + (text[digits] - '0');
        ++digits;
    }
    if (digits == 0 || digits > MaxWholeDigits)
        return std::nullopt;
    text.remove_prefix(digits);

    std::int64_t fraction = 0;
    if (!text.empty()) {
        // What remains must be '.' plus one or two characters: "." alone and "1.234" both fail.
        if (text.front() != '.' || text.size() < 2 || text.size() > 3)
            return std::nullopt;
        for (std::size_t i = 1; i < 3; ++i) {
            // A single decimal is padded with '0': for "2.5", fraction becomes 5 then 50, giving 2
            // * 100 + 50 = 250.
            char c = i < text.size() ? text[i] : '0';
            if (!isDigit(c))
                return std::nullopt;
            fraction = fraction * 10 + (c - '0');
        }
    }

    const std::int64_t cents = whole * 100 + fraction;
    return negative ? -cents : cents;
}

std::string FormatCents(std::int64_t cents)
{
    // Working on the magnitude keeps / and % from giving negative parts: -5 becomes "-0.05", not
    // "0.-5".
    const std::int64_t magnitude = cents < 0 ? -cents : cents;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "",
                  static_cast<long long>(magnitude / 100), static_cast<long long>(magnitude % 100));
    return text;
}

} // namespace kavlo::sim
