#include "link/ReaderLink.h"

#include "link/SerialLink.h"

#include <QTimer>

namespace kavlo::link {

ReaderLink::ReaderLink(QObject* parent)
    : QObject(parent)
    , ComPort1(new SerialLink(this))
    , tmrBufferTimeout(new QTimer(this))
{
    tmrBufferTimeout->setInterval(SilenceMs);
    tmrBufferTimeout->setSingleShot(true);
    // A coarse timer may fire up to 5% early; the silence is a lower bound.
    tmrBufferTimeout->setTimerType(Qt::PreciseTimer);

    connect(ComPort1, &SerialLink::rxChar, this, &ReaderLink::ComPort1RxChar);
    connect(tmrBufferTimeout, &QTimer::timeout, this, &ReaderLink::tmrBufferTimeoutTimer);
}

void ReaderLink::WriteStr(const QString& text)
{
    ComPort1->WriteStr(text);
}

void ReaderLink::ComPort1RxChar(int count)
{
    tmrBufferTimeout->stop();
    FString.append(ComPort1->ReadStr(count));
    tmrBufferTimeout->start();
}

void ReaderLink::tmrBufferTimeoutTimer()
{
    tmrBufferTimeout->stop();
    const QString message = FString.take();
    emit messageReceived(message);
}

} // namespace kavlo::link
