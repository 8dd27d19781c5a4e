#include "link/ReaderLine.h"

#include "link/SerialLink.h"
#include "link/SteadyClock.h"

#include <QTimer>

#include <utility>

namespace kavlo::link {

ReaderLine::ReaderLine(Listener listener)
    : m_listener(std::move(listener))
{
}

void ReaderLine::setUp()
{
    m_serial = new SerialLink(this);
    m_silenceTimer = new QTimer(this);
    m_silenceTimer->setSingleShot(true);
    // A coarse timer may fire up to 5% early or late; the framer decides
    // by the arrival times anyway, and a precise one hands over sooner.
    m_silenceTimer->setTimerType(Qt::PreciseTimer);

    connect(m_serial, &SerialLink::rxChar, this, &ReaderLine::takeArrivedBytes);
    connect(m_silenceTimer, &QTimer::timeout, this, &ReaderLine::handOverEnded);
    connect(m_serial, &SerialLink::afterOpen, this, [this] { m_events.push_back({PortEvent::Kind::Opened, {}}); });
    connect(m_serial, &SerialLink::afterClose, this, [this] { m_events.push_back({PortEvent::Kind::Closed, {}}); });
    connect(m_serial, &SerialLink::openFailed, this, [this](const QString& reason, bool denied) {
        m_events.push_back({PortEvent::Kind::OpenFailed, reason, denied});
    });
    connect(m_serial, &SerialLink::failed, this, &ReaderLine::lineLost);
}

void ReaderLine::setPort(const QString& name)
{
    m_serial->setPort(name);
}

void ReaderLine::open()
{
    m_serial->Open();
}

void ReaderLine::close()
{
    // What was half received is still handed over after its silence.
    m_serial->Close();
}

std::optional<qint64> ReaderLine::write(const QString& text)
{
    if (!m_serial->WriteStr(text))
        return std::nullopt;
    // Bytes that came while the command went out arrived before it was
    // written: they are stamped before the command's time is taken.
    m_serial->pollArrivals();
    return SteadyMs();
}

std::vector<ReaderLine::PortEvent> ReaderLine::takeEvents()
{
    return std::exchange(m_events, {});
}

ReaderLine::Progress ReaderLine::progress()
{
    m_serial->pollArrivals();
    return {m_framer.holdsText(), m_framed};
}

void ReaderLine::takeArrivedBytes(int count)
{
    const QString text = m_serial->ReadStr(count);
    if (text.isEmpty())
        return;
    m_framer.append(text, SteadyMs());
    scheduleHandOver();
}

void ReaderLine::handOverEnded()
{
    const qint64 now = SteadyMs();
    while (std::optional<MessageFramer::Message> message = m_framer.take(now)) {
        ++m_framed;
        m_listener.message(*message);
    }
    scheduleHandOver();
}

void ReaderLine::scheduleHandOver()
{
    const std::optional<qint64> due = m_framer.dueIn(SteadyMs());
    if (due)
        m_silenceTimer->start(int(*due));
    else
        m_silenceTimer->stop();
}

void ReaderLine::lineLost(const QString& reason)
{
    handOverEnded();
    m_framer.discard();
    m_silenceTimer->stop();
    m_events.push_back({PortEvent::Kind::Lost, reason});
    m_listener.portEventsWaiting();
}

} // namespace kavlo::link
