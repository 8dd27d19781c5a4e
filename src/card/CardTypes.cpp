/*
 * Maps a card type code to its caption through a fixed table of four names.
 */
#include "card/CardTypes.h"

#include <array>

namespace kavlo::card {

std::optional<QString> CardTypeName(int code)
{
    static const std::array<const char*, 4> names{"Staff/Customer", "Admin", "Setup", "SuperAdmin"};
    // The negative check comes first, so a code such as -1 never becomes a huge unsigned index.
    if (code < 0 || code >= int(names.size()))
        return std::nullopt;
    return QString::fromLatin1(names[std::size_t(code)]);
}

} // namespace kavlo::card
