#include "link/ReaderLink.h"

#include "link/SerialLink.h"

#include <QTimer>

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

void ReaderLink::ComPort1RxChar(int count)
{
    tmrBufferTimeout->stop();
    const qint64 now = m_clock.elapsed();
    FString.append(ComPort1->ReadStr(count), now);
    tmrBufferTimeout->start(int(FString.dueIn(now)));
}

void ReaderLink::tmrBufferTimeoutTimer()
{
    tmrBufferTimeout->stop();
    const qint64 now = m_clock.elapsed();
    if (const auto message = FString.take(now)) {
        emit messageReceived(*message);
    } else if (FString.holdsText()) {
        tmrBufferTimeout->start(int(FString.dueIn(now)));
    }
}

void ReaderLink::portFailed(const QString& reason)
{
    tmrBufferTimeout->stop();
    FString.discard();
    emit readerLost(reason);
}

} // namespace kavlo::link
