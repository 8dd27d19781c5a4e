#include "link/ReaderLink.h"

#include "link/SerialLink.h"

#include <QTimer>

#include <optional>

namespace kavlo::link {

ReaderLink::ReaderLink(QObject* parent)
    : QObject(parent)
    , ComPort1(new SerialLink(this))
    , tmrBufferTimeout(new QTimer(this))
{
    m_clock.start();
    tmrBufferTimeout->setSingleShot(true);
    // A coarse timer may fire up to 5% early; the framer decides anyway.
    tmrBufferTimeout->setTimerType(Qt::PreciseTimer);

    connect(ComPort1, &SerialLink::rxChar, this, &ReaderLink::ComPort1RxChar);
    connect(ComPort1, &SerialLink::failed, this, &ReaderLink::portFailed);
    connect(tmrBufferTimeout, &QTimer::timeout, this, &ReaderLink::tmrBufferTimeoutTimer);
}

bool ReaderLink::Connected() const
{
    return ComPort1->Connected();
}

void ReaderLink::WriteStr(const QString& text)
{
    ComPort1->WriteStr(text);
}

void ReaderLink::hold(int milliseconds)
{
    ComPort1->holdReading(milliseconds);
}

void ReaderLink::ComPort1RxChar(int count)
{
    tmrBufferTimeout->stop();
    const qint64 now = m_clock.elapsed();
    // Characters after a silence start a new message, also when the thread
    // was held and the one before was not handed over yet.
    if (FString.holdsText() && FString.dueIn(now) == 0)
        m_ended.push_back(*FString.take(now));
    FString.append(ComPort1->ReadStr(count), now);
    tmrBufferTimeout->start(m_ended.empty() ? int(FString.dueIn(now)) : 0);
}

void ReaderLink::tmrBufferTimeoutTimer()
{
    tmrBufferTimeout->stop();
    const qint64 now = m_clock.elapsed();
    std::optional<QString> message;
    if (!m_ended.empty()) {
        message = std::move(m_ended.front());
        m_ended.pop_front();
    } else {
        message = FString.take(now);
    }
    if (message)
        emit messageReceived(*message);
    // More may be due: a message that had already ended, or characters
    // that came while the listener ran (they restarted the timer then).
    if ((!m_ended.empty() || FString.holdsText()) && !tmrBufferTimeout->isActive())
        tmrBufferTimeout->start(m_ended.empty() ? int(FString.dueIn(m_clock.elapsed())) : 0);
}

void ReaderLink::portFailed(const QString& reason)
{
    tmrBufferTimeout->stop();
    FString.discard();
    if (!m_ended.empty())
        tmrBufferTimeout->start(0); // whole messages still go out
    emit readerLost(reason);
}

} // namespace kavlo::link
