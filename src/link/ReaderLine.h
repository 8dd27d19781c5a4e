#pragma once

#include "link/MessageFramer.h"
#include "link/ThreadCall.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace kavlo::link {

class SerialLink;

// The reader's line as its own thread works it (the other side of
// ReaderLink): the serial link, the framer and the silence timer. Each
// arrival is stamped when it is taken from the line, so a message ends
// where the line fell silent, whatever the thread that handles the
// messages is doing. Every function, the listener's included, runs on the
// reader's thread.
class ReaderLine : public CallTarget {
public:
    // What happened to the port, in order, for ReaderLink to tell.
    struct PortEvent {
        enum class Kind { Opened, Closed, OpenFailed, Lost };
        Kind kind;
        QString reason;
        bool permissionDenied = false;
    };
    // How far the framing has come: whether characters are held, and how
    // many messages have been framed since the start.
    struct Progress {
        bool holdsText = false;
        quint64 framed = 0;
    };

    struct Listener {
        std::function<void(const MessageFramer::Message&)> message;
        // An event came from the line itself (the device failed), not
        // from an operation asked for: takeEvents() has something.
        std::function<void()> portEventsWaiting;
    };

    explicit ReaderLine(Listener listener);

    // Makes the serial link and the timer; called once, on the reader's
    // thread, so they belong to it.
    void setUp();

    void setPort(const QString& name);
    void open();
    void close();
    // The time the command's last byte went out (SteadyMs); nullopt when it
    // did not go out whole (closed, failed, timed out).
    std::optional<qint64> write(const QString& text);
    // The port events since the last call, oldest first.
    std::vector<PortEvent> takeEvents();
    // Takes in what the driver holds first, so bytes already on their way
    // count as held.
    Progress progress();

private:
    // Bytes are waiting: read them, stamp them, and count the silence anew.
    void takeArrivedBytes(int count);
    // The silence after a message may be over: hand over what has ended.
    void handOverEnded();
    void scheduleHandOver();
    // The device failed while open: whole messages still go out, the one
    // still arriving is dropped.
    void lineLost(const QString& reason);

    Listener m_listener;
    SerialLink* m_serial = nullptr;
    MessageFramer m_framer;
    QTimer* m_silenceTimer = nullptr;
    std::vector<PortEvent> m_events;
    quint64 m_framed = 0;
};

} // namespace kavlo::link
