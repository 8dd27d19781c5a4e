/*
 * Runs the reader's line on a thread of its own and drives it from the owning thread with blocking
 * calls. Each port operation runs over there, collects the port events it caused, and replays them
 * here as signals. Messages framed there are posted back and emitted as messageReceived. They are
 * counted so allHandedOver() can compare that count with the number framed.
 */
#include "link/ReaderLink.h"

#include "link/PortList.h"

#include <chrono>
#include <thread>
#include <type_traits>

namespace kavlo::link {

template <typename Work>
auto ReaderLink::onReaderThread(Work&& work)
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        RunCall(*m_line, work);
    } else {
        Result result{};
        // result is captured by reference and read after RunCall returns, so the call has to wait
        // for the work to finish.
        RunCall(*m_line, [&] { result = work(); });
        return result;
    }
}

ReaderLink::ReaderLink(QObject* parent)
    : CallTarget(parent)
    , m_portName(DefaultPortName())
{
    // The listener runs on the reader's thread; what it hands over is
    // handled on this one.
    m_line = new ReaderLine({[this](const MessageFramer::Message& message) {
                                 // The message is copied into the posted call because the
                                 // listener's reference does not outlive the listener call.
                                 PostCall(*this, [this, message] { handOver(message.text, message.firstByteMs); });
                             },
                             [this] { PostCall(*this, [this] { portEventsWaiting(); }); }});
    m_thread.setObjectName(QStringLiteral("kavlo-reader"));
    // The line is moved before setUp runs, so the serial link and timer it creates as children
    // belong to the reader's thread.
    m_line->moveToThread(&m_thread);
    m_thread.start();
    const QString name = m_portName;
    onReaderThread([line = m_line, name] {
        line->setUp();
        line->setPort(name);
    });
}

ReaderLink::~ReaderLink()
{
    // The port is released without telling anyone: the listeners may
    // already be half destroyed.
    onReaderThread([line = m_line] { delete line; });
    m_thread.quit();
    m_thread.wait();
}

void ReaderLink::setPort(const QString& name)
{
    if (name == m_portName)
        return;
    m_portName = name;
    // Events from an implied Close and Open are taken in the same call, so they are emitted before
    // setPort returns.
    tell(onReaderThread([line = m_line, name] {
        line->setPort(name);
        return line->takeEvents();
    }));
}

void ReaderLink::Open()
{
    tell(onReaderThread([line = m_line] {
        line->open();
        return line->takeEvents();
    }));
}

void ReaderLink::Close()
{
    tell(onReaderThread([line = m_line] {
        line->close();
        return line->takeEvents();
    }));
}

std::optional<qint64> ReaderLink::WriteStr(const QString& text)
{
    // A failure found while writing is told by portEventsWaiting(), after
    // the caller has returned, not in the middle of its command.
    return onReaderThread([line = m_line, &text] { return line->write(text); });
}

void ReaderLink::hold(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool ReaderLink::allHandedOver()
{
    const ReaderLine::Progress progress = onReaderThread([line = m_line] { return line->progress(); });
    // Example: 3 framed but 2 handed over means one message is still posted or its listener is
    // still running.
    return !progress.holdsText && progress.framed == m_handedOver;
}

void ReaderLink::portEventsWaiting()
{
    tell(onReaderThread([line = m_line] { return line->takeEvents(); }));
}

void ReaderLink::tell(const std::vector<ReaderLine::PortEvent>& events)
{
    using Kind = ReaderLine::PortEvent::Kind;
    for (const ReaderLine::PortEvent& event : events) {
        switch (event.kind) {
        case Kind::Opened:
            // The flag is set before the emit, so slots that read Connected() see the new state.
            m_connected = true;
            emit afterOpen();
            break;
        case Kind::Closed:
            m_connected = false;
            emit afterClose();
            break;
        case Kind::OpenFailed:
            emit openFailed(event.reason, event.permissionDenied);
            break;
        case Kind::Lost:
            emit readerLost(event.reason);
            break;
        }
    }
}

void ReaderLink::handOver(const QString& message, qint64 firstByteMs)
{
    emit messageReceived(message, firstByteMs);
    // Counted after the emit, so allHandedOver() stays false until the listener returns, even one
    // running a nested loop.
    ++m_handedOver;
}

} // namespace kavlo::link
