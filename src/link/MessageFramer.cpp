#include "link/MessageFramer.h"

#include <algorithm>

namespace kavlo::link {

void MessageFramer::append(const QString& text, qint64 arrived)
{
    if (text.isEmpty())
        return;
    if (m_buffer.size() > 0 && arrived - m_lastArrival >= m_silence)
        endCurrent();
    if (m_buffer.size() == 0)
        m_firstArrival = arrived;
    m_buffer.append(text);
    m_lastArrival = arrived;
}

void MessageFramer::endCurrent()
{
    m_ended.push_back({m_buffer.take(), m_firstArrival});
}

std::optional<MessageFramer::Message> MessageFramer::take(qint64 now)
{
    if (m_ended.empty() && m_buffer.size() > 0 && now - m_lastArrival >= m_silence)
        endCurrent();
    if (m_ended.empty())
        return std::nullopt;
    Message message = std::move(m_ended.front());
    m_ended.pop_front();
    return message;
}

std::optional<qint64> MessageFramer::dueIn(qint64 now) const
{
    if (!m_ended.empty())
        return 0;
    if (m_buffer.size() == 0)
        return std::nullopt;
    return std::max<qint64>(0, m_lastArrival + m_silence - now);
}

void MessageFramer::discard()
{
    m_buffer.take();
}

} // namespace kavlo::link
