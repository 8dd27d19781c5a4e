#include "link/SerialLink.h"

#include "link/PortList.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <limits>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kavlo::link {

namespace {

// How long a write may take before it is given up. The line has no
// handshake, so only a driver that no longer moves bytes takes this long.
int writeTimeoutMs(qsizetype bytes)
{
    return int(1000 + 100 * bytes);
}

QByteArray toWire(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text.at(i).unicode() & 0xFF);
    return bytes;
}

} // namespace

SerialLink::SerialLink(QObject* parent)
    : QObject(parent)
    , m_serial(new QSerialPort(this))
    , m_portName(DefaultPortName())
{
    connect(m_serial, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(m_serial, &QSerialPort::errorOccurred, this, &SerialLink::onError);
}

SerialLink::~SerialLink()
{
    // Release the port without telling anyone: the listeners may already
    // be half destroyed.
    m_serial->disconnect(this);
    if (m_serial->isOpen())
        m_serial->close();
}

void SerialLink::setPort(const QString& name)
{
    if (name == m_portName)
        return;
    m_portName = name;
    if (Connected()) {
        Close();
        Open();
    }
}

void SerialLink::configure()
{
    m_serial->setPortName(m_portName);
    m_serial->setBaudRate(QSerialPort::Baud9600);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setStopBits(QSerialPort::OneStop);
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
}

void SerialLink::Open()
{
    if (Connected())
        return;
    configure();
    if (!m_serial->open(QIODevice::ReadWrite)) {
        // Qt reports a port held by another program as a permission error
        // too; only a device the account may not open is one.
        const QString device = m_portName.startsWith(u'/') ? m_portName : QStringLiteral("/dev/") + m_portName;
        const bool denied = m_serial->error() == QSerialPort::PermissionError
            && ::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES;
        const QString reason = m_serial->errorString();
        m_serial->clearError();
        emit openFailed(reason, denied);
        return;
    }
    // A pseudo-terminal has no modem lines and refuses these; a real
    // adapter takes them. Either way the line is usable.
    if (!m_serial->setDataTerminalReady(false))
        m_serial->clearError();
    if (!m_serial->setRequestToSend(false))
        m_serial->clearError();
    // Whatever the driver kept from before the open is not part of this
    // session.
    m_serial->clear(QSerialPort::AllDirections);
    m_serial->clearError();
    emit afterOpen();
}

void SerialLink::Close()
{
    if (!Connected())
        return;
    m_serial->close();
    m_serial->clearError();
    emit afterClose();
}

bool SerialLink::Connected() const
{
    return m_serial->isOpen();
}

bool SerialLink::WriteStr(const QString& text)
{
    if (!Connected())
        return false;
    if (text.isEmpty())
        return true;
    const QByteArray bytes = toWire(text);
    if (m_serial->write(bytes) != bytes.size()) {
        m_serial->clearError();
        return false;
    }
    const QDeadlineTimer deadline(writeTimeoutMs(bytes.size()));
    // waitForBytesWritten hands one chunk to the driver per call, and
    // takes in what arrives meanwhile.
    while (Connected() && m_serial->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!m_serial->waitForBytesWritten(int(deadline.remainingTime())))
            break;
    }
    // The driver still sends them at the line's speed, about 1 ms a byte.
    while (Connected() && m_serial->bytesToWrite() == 0 && queuedInDriver() > 0 && !deadline.hasExpired())
        m_serial->waitForReadyRead(1);
    const bool written = Connected() && m_serial->bytesToWrite() == 0 && queuedInDriver() == 0;
    if (Connected())
        m_serial->clearError();
    return written;
}

bool SerialLink::hungUp() const
{
    pollfd line{int(m_serial->handle()), POLLIN, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int SerialLink::queuedInDriver() const
{
    int queued = 0;
    if (::ioctl(int(m_serial->handle()), TIOCOUTQ, &queued) != 0)
        return 0; // a driver that cannot tell has nothing we could wait for
    return queued;
}

void SerialLink::pollArrivals()
{
    if (!Connected())
        return;
    if (m_serial->bytesAvailable() > 0)
        onReadyRead();
    else if (!m_serial->waitForReadyRead(0))
        m_serial->clearError(); // nothing waiting: a time-out, no failure
}

QString SerialLink::ReadStr(int count)
{
    if (count <= 0 || !Connected())
        return QString();
    return QString::fromLatin1(m_serial->read(count));
}

void SerialLink::onReadyRead()
{
    const qint64 waiting = m_serial->bytesAvailable();
    if (waiting > 0)
        emit rxChar(int(qMin<qint64>(waiting, std::numeric_limits<int>::max())));
}

void SerialLink::onError(QSerialPort::SerialPortError error)
{
    // When the device goes away Qt keeps the port open and reports the
    // failed read again on every turn of the event loop. Close it, so the
    // port bar shows the link as closed, and say why once.
    if ((error != QSerialPort::ReadError && error != QSerialPort::ResourceError) || !Connected())
        return;
    // Qt also calls a read that finds nothing a failed read: a read
    // notification that comes after the bytes were taken in another way
    // (a wait inside WriteStr or pollArrivals). Only a device that has hung
    // up has failed.
    if (error == QSerialPort::ReadError && !hungUp()) {
        m_serial->clearError();
        return;
    }
    // The system's text for a hung-up line ("Inappropriate ioctl for
    // device", "Input/output error") says nothing to the operator.
    const QString reason = QStringLiteral("the device was removed or stopped working");
    Close();
    emit failed(reason);
}

} // namespace kavlo::link
