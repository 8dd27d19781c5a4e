#pragma once

#include "link/ReceiveBuffer.h"

#include <QString>

#include <deque>
#include <optional>

namespace kavlo::link {

// Cuts the reader's characters into messages. The line knows no terminator
// and no length: a message is whatever arrives between two silences of at
// least kSilenceMs. The framer has no clock of its own: every piece comes
// with the time it arrived, and take() is told the time now (milliseconds
// on one monotonic clock). Because the arrival times decide, not the time
// take() is asked, pieces that were held up before reaching the framer
// still split where the line fell silent.
class MessageFramer {
public:
    static constexpr qint64 kSilenceMs = 100;

    struct Message {
        QString text;
        qint64 firstByteMs = 0; // when its first character arrived

        bool operator==(const Message&) const = default;
    };

    // A piece that arrives kSilenceMs or more after the last one ends the
    // message before it.
    void append(const QString& text, qint64 arrivedMs);
    // The oldest whole message, once kSilenceMs have passed since its last
    // character; it is gone from the framer afterwards. nullopt before
    // then, and when nothing arrived.
    std::optional<Message> take(qint64 nowMs);
    // How long from now until take() has a message: 0 when it has one
    // already; nullopt when nothing is held.
    std::optional<qint64> dueIn(qint64 nowMs) const;
    // Drops the message still arriving (the line failed in the middle of
    // it); messages that had ended stay.
    void discard();

    bool holdsText() const { return !m_ended.empty() || m_buffer.size() > 0; }
    const ReceiveBuffer& buffer() const { return m_buffer; }

private:
    void endCurrent();

    ReceiveBuffer m_buffer; // the message still arriving
    qint64 m_firstArrival = 0;
    qint64 m_lastArrival = 0;
    std::deque<Message> m_ended;
};

} // namespace kavlo::link
