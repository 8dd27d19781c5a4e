#pragma once

#include "link/MessageFramer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>

class QTimer;

namespace kavlo::link {

class SerialLink;

// Turns the bytes from the reader into messages (MessageFramer). Every
// arrival restarts tmrBufferTimeout; when it runs out, the whole buffer is
// handed over once, and emptied before anyone sees it, so a listener that
// runs a nested event loop cannot be handed the same characters twice.
// When the device fails, a part-message is dropped, never handed over.
// Characters read after a silence start a new message even when the timer
// has not run yet (the thread was held): the message before them is
// handed over first, on its own.
class ReaderLink : public QObject {
    Q_OBJECT

public:
    static constexpr int SilenceMs = int(MessageFramer::kSilenceMs);

    explicit ReaderLink(QObject* parent = nullptr);

    SerialLink& port() { return *ComPort1; }
    const ReceiveBuffer& buffer() const { return FString.buffer(); }
    QTimer& bufferTimer() { return *tmrBufferTimeout; }
    bool Connected() const;

    // Sends a command text to the reader; returns once it is written.
    void WriteStr(const QString& text);
    // Holds the thread (the pause after a load command) while the line is
    // still read: a message that arrives meanwhile keeps its own time, and
    // one that follows soon after the hold is not run together with it.
    void hold(int milliseconds);

    // Bytes are waiting: read them, append, and count 100 ms from now.
    void ComPort1RxChar(int count);
    // The silence may be over: hand the buffer over as one message.
    void tmrBufferTimeoutTimer();

signals:
    void messageReceived(const QString& message);
    // The device failed while open (not the operator's Disconnect); the
    // link is closed and what was half received is gone.
    void readerLost(const QString& reason);

private:
    void portFailed(const QString& reason);

    SerialLink* ComPort1;
    MessageFramer FString;
    QTimer* tmrBufferTimeout;
    QElapsedTimer m_clock;
    std::deque<QString> m_ended; // whole messages not handed over yet
};

} // namespace kavlo::link
