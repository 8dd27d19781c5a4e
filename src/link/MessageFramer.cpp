/*
 * Splits the reader's character stream into messages by silences, judged from the arrival times
 * passed in. Pieces gather in the receive buffer, a gap of kSilenceMs moves the gathered text into
 * a queue of ended messages, and take() hands those out oldest first.
 */
#include "link/MessageFramer.h"

#include <algorithm>

namespace kavlo::link {

void MessageFramer::append(const QString& text, qint64 arrivedMs)
{
    if (text.isEmpty())
        return;
    // Example: pieces at 0 and 150 ms become two messages; pieces at 0 and 99 ms become one.
    if (m_buffer.size() > 0 && arrivedMs - m_lastArrival >= kSilenceMs)
        endCurrent();
    if (m_buffer.size() == 0)
        m_firstArrival = arrivedMs;
    m_buffer.append(text);
    m_lastArrival = arrivedMs;
}

void MessageFramer::endCurrent()
{
    m_ended.push_back({m_buffer.take(), m_firstArrival});
}

std::optional<MessageFramer::Message> MessageFramer::take(qint64 nowMs)
{
    if (m_ended.empty() && m_buffer.size() > 0 && nowMs - m_lastArrival >= kSilenceMs)
        endCurrent();
    if (m_ended.empty())
        return std::nullopt;
    Message message = std::move(m_ended.front());
    m_ended.pop_front();
    return message;
}

std::optional<qint64> MessageFramer::dueIn(qint64 nowMs) const
{
    if (!m_ended.empty())
        return 0;
    if (m_buffer.size() == 0)
        return std::nullopt;
    return std::max<qint64>(0, m_lastArrival + kSilenceMs - nowMs);
}

void MessageFramer::discard()
{
    m_buffer.take();
}

} // namespace kavlo::link
