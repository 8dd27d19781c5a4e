/*
 * Adds the closing full stop that error box texts need.
 */
#include "core/Prompts.h"

namespace kavlo {

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

} // namespace kavlo
