#include "link/MessageFramer.h"

#include <algorithm>

namespace kavlo::link {

void MessageFramer::append(const QString& text, qint64 nowMs)
{
    m_buffer.append(text);
    m_lastArrival = nowMs;
}

std::optional<QString> MessageFramer::take(qint64 nowMs)
{
    if (!holdsText() || dueIn(nowMs) > 0)
        return std::nullopt;
    return m_buffer.take();
}

qint64 MessageFramer::dueIn(qint64 nowMs) const
{
    return std::max<qint64>(0, m_lastArrival + kSilenceMs - nowMs);
}

void MessageFramer::discard()
{
    m_buffer.take();
}

} // namespace kavlo::link
