#pragma once

#include <QString>

namespace kavlo::link {

// The receive buffer: the characters of the message still arriving.
// A sender that never pauses would make it grow without end, so it keeps
// only the newest `capacity` characters; the oldest go first.
class ReceiveBuffer {
public:
    static constexpr qsizetype DefaultCapacity = 64 * 1024;

    explicit ReceiveBuffer(qsizetype capacity = DefaultCapacity);

    void append(const QString& text);
    // The whole content; the buffer is empty afterwards.
    QString take();

    const QString& text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    qsizetype capacity() const { return m_capacity; }

private:
    QString m_text;
    qsizetype m_capacity;
};

} // namespace kavlo::link
