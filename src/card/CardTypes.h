#pragma once

#include <QString>

#include <optional>

namespace kavlo::card {

// The caption for a card type code 0 to 3; none for any other code.
std::optional<QString> CardTypeName(int code);

} // namespace kavlo::card
