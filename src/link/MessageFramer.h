#pragma once

#include "link/ReceiveBuffer.h"

#include <QString>

#include <optional>

namespace kavlo::link {

// Cuts the reader's characters into messages. The line knows no terminator
// and no length: a message is whatever arrives between two silences of at
// least kSilenceMs. The framer has no clock of its own; it is told when
// characters arrived and what the time is now (milliseconds on any
// monotonic clock).
class MessageFramer {
public:
    static constexpr qint64 kSilenceMs = 100;

    void append(const QString& text, qint64 nowMs);
    // The whole buffer as one message, once kSilenceMs have passed since
    // the last arrival; the buffer is empty afterwards. nullopt before then,
    // and when nothing arrived.
    std::optional<QString> take(qint64 nowMs);
    // How long from now until the buffer is due; 0 when it is due already.
    qint64 dueIn(qint64 nowMs) const;
    // Drops a part-message (the line failed in the middle of it).
    void discard();

    bool holdsText() const { return m_buffer.size() > 0; }
    const ReceiveBuffer& buffer() const { return m_buffer; }

private:
    ReceiveBuffer m_buffer;
    qint64 m_lastArrival = 0;
};

} // namespace kavlo::link
