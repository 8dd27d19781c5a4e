#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavlo::sim {

// Line bytes as one printable line: printable ASCII stays, a backslash
// doubles, CR, LF and TAB read \r \n \t, every other byte \xHH.
std::string EscapeBytes(std::string_view bytes);

// The reverse, for text typed by the operator: \r \n \t \\ and \xHH (two
// hex digits). Nothing for a dangling or unknown escape.
std::optional<std::string> UnescapeText(std::string_view text);

} // namespace kavlo::sim
