#pragma once

#include "link/MessageFramer.h"
#include "link/ReaderLine.h"
#include "link/ThreadCall.h"

#include <QString>
#include <QThread>

#include <optional>
#include <vector>

namespace kavlo::link {

// The link to the card reader, for the thread that made it (the window's).
// The serial port is read, and each arrival stamped, on a thread of the
// link's own (ReaderLine), so a message ends where its characters were
// followed by 100 ms of silence on the line, whatever this thread was
// doing. Whole messages come here in order, each once, with the time
// their first byte arrived. A listener that runs a nested event loop may
// be handed the next message inside it. When the device fails, a message
// still arriving is dropped, never handed over; the operator's own Close
// still hands it over after its silence.
//
// Port operations, writes and the hold run on the calling thread and
// return when done; their reactions (afterOpen, afterClose, openFailed)
// are emitted on it before they return, as is a failure of the device
// that happened before them.
class ReaderLink : public CallTarget {
    Q_OBJECT

public:
    static constexpr int SilenceMs = int(MessageFramer::kSilenceMs);

    explicit ReaderLink(QObject* parent = nullptr);
    ~ReaderLink() override;

    // The name of the port to open ("ttyUSB0" or a device path). A
    // different name while open moves the link: Close, then Open on the new
    // name. While closed the name is only stored; the same name does nothing.
    void setPort(const QString& name);
    QString Port() const { return m_portName; }
    // Opens the named port (afterOpen), or says why not (openFailed);
    // nothing if already open.
    void Open();
    // Releases the port (afterClose); nothing if already closed.
    void Close();
    // Open, as far as this thread has been told.
    bool Connected() const { return m_connected; }

    // Sends a command text to the reader and returns once its last byte
    // has gone out on the line, with the time it did (milliseconds of
    // std::chrono::steady_clock, the clock of messageReceived). nullopt
    // when the command did not go out whole: the link is closed, or the
    // device failed or stopped taking bytes. An empty text writes nothing.
    // A message whose first byte came at or before that time was on its
    // way before the reader had the command.
    std::optional<qint64> WriteStr(const QString& text);
    // Holds this thread (the pause after a load command): no other command
    // goes out within it. The line is still read meanwhile, and messages
    // that arrive keep their own times; they are handed over after it.
    void hold(int milliseconds);
    // Whether every character received so far (bytes waiting in the
    // driver included) has been handed over, or dropped, and the
    // listeners have returned.
    bool allHandedOver();

signals:
    // One whole message; firstByteMs: when its first byte arrived, in
    // milliseconds of std::chrono::steady_clock.
    void messageReceived(const QString& message, qint64 firstByteMs);
    void afterOpen();
    void afterClose();
    // Open failed: the system's reason; permissionDenied when the account
    // may not use the device.
    void openFailed(const QString& reason, bool permissionDenied);
    // The device failed while open (not the operator's Close); the link is
    // closed (afterClose came first) and what was half received is gone.
    void readerLost(const QString& reason);

private:
    // Runs `work` on the reader's thread and returns its result.
    template <typename Work>
    auto onReaderThread(Work&& work);
    void portEventsWaiting();
    void tell(const std::vector<ReaderLine::PortEvent>& events);
    void handOver(const QString& message, qint64 firstByteMs);

    QThread m_thread;
    ReaderLine* m_line;
    QString m_portName;
    bool m_connected = false;
    quint64 m_handedOver = 0;
};

} // namespace kavlo::link
