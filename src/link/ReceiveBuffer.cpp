/*
 * Keeps the newest characters up to a fixed capacity, dropping the oldest first, and hands all of
 * them over on take.
 */
#include "link/ReceiveBuffer.h"

#include <utility>

namespace kavlo::link {

ReceiveBuffer::ReceiveBuffer(qsizetype capacity)
    : m_capacity(capacity)
{
}

void ReceiveBuffer::append(const QString& text)
{
    if (text.size() >= m_capacity) {
        m_text = text.right(m_capacity);
        return;
    }
    // Example: with capacity 10 and 8 held, adding 5 removes 3 from the front.
    const qsizetype excess = m_text.size() + text.size() - m_capacity;
    if (excess > 0)
        m_text.remove(0, excess);
    m_text.append(text);
}

QString ReceiveBuffer::take()
{
    return std::exchange(m_text, QString());
}

} // namespace kavlo::link
