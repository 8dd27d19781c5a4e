#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavlo::sim {

// Balances and amounts are held exactly, in cents.

// A signed decimal number of pesos: an optional '+' or '-', one to twelve
// digits, then optionally '.' and one or two digits ("150", "-50", "005",
// "-150.00", "2.5"). Anything else gives nothing.
std::optional<std::int64_t> ParseCents(std::string_view text);

// Pesos with two decimals and '.' ("150.00", "0.05", "-5.00").
std::string FormatCents(std::int64_t cents);

} // namespace kavlo::sim
