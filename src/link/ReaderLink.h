#pragma once

#include "link/ReceiveBuffer.h"

#include <QObject>
#include <QString>

class QTimer;

namespace kavlo::link {

class SerialLink;

// Turns the bytes from the reader into messages. The link knows no
// terminator and no length: a message is whatever arrives between two
// silences of at least 100 ms. Every arrival restarts tmrBufferTimeout;
// when it runs out, the whole buffer is handed over once, and emptied
// before anyone sees it, so a listener that runs a nested event loop
// cannot be handed the same characters twice.
class ReaderLink : public QObject {
    Q_OBJECT

public:
    static constexpr int SilenceMs = 100;

    explicit ReaderLink(QObject* parent = nullptr);

    SerialLink& port() { return *ComPort1; }
    const ReceiveBuffer& buffer() const { return FString; }
    QTimer& bufferTimer() { return *tmrBufferTimeout; }

    // Sends a command text to the reader; returns once it is written.
    void WriteStr(const QString& text);

    // Bytes are waiting: read them, append, and count 100 ms from now.
    void ComPort1RxChar(int count);
    // 100 ms of silence: hand the buffer over as one message.
    void tmrBufferTimeoutTimer();

signals:
    void messageReceived(const QString& message);

private:
    SerialLink* ComPort1;
    ReceiveBuffer FString;
    QTimer* tmrBufferTimeout;
};

} // namespace kavlo::link
