#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

namespace kavlo::link {

// The serial line to the card reader: 9600 baud, 8N1, no flow control, DTR
// and RTS held off, exclusive read-write access. Bytes map 1:1 to
// characters 0-255 in both directions; nothing is added or removed. A
// failed open leaves the link closed and says why (openFailed); a device
// that fails while open closes the link and says why (failed). Used from
// one thread only: the reader's own thread in the program (ReaderLink).
class SerialLink : public QObject {
    Q_OBJECT

public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    // The name of the port to open ("ttyUSB0", "COM4" or a device path).
    // A different name while the link is open moves the link: Close, then
    // Open on the new name, and both afterClose and afterOpen are emitted.
    // While closed the name is only stored; the same name does nothing.
    void setPort(const QString& name);
    QString Port() const { return m_portName; }

    // Opens the named port and emits afterOpen; nothing if already open.
    // On failure the link stays closed and openFailed is emitted.
    void Open();
    // Releases the port, drops what was not yet read, emits afterClose;
    // nothing if already closed.
    void Close();
    bool Connected() const;

    // Writes each character's low 8 bits and returns once the bytes have
    // gone out on the line (the driver's queue is empty), or the write
    // timed out (1000 ms plus 100 ms per byte). Bytes that arrive meanwhile
    // are announced (rxChar) as they come. Returns whether every byte went
    // out: false when closed or failing, true for an empty text, which
    // writes nothing.
    bool WriteStr(const QString& text);
    // Up to count bytes that have already arrived, as text; never waits.
    QString ReadStr(int count);
    // Announces (rxChar) bytes the driver holds that have not been
    // announced yet; never waits.
    void pollArrivals();

signals:
    // Bytes are waiting; count is how many at the moment of the signal.
    void rxChar(int count);
    void afterOpen();
    void afterClose();
    // Open failed: the system's reason; permissionDenied when the account
    // may not use the device.
    void openFailed(const QString& reason, bool permissionDenied);
    // The device failed while open (removed, stopped answering); emitted
    // after the link was closed and afterClose.
    void failed(const QString& reason);

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void configure();
    // Whether the device has gone (a pulled adapter, the far end of a
    // pseudo-terminal closed).
    bool hungUp() const;
    // Bytes handed to the driver that have not yet gone out on the line.
    int queuedInDriver() const;

    QSerialPort* m_serial;
    QString m_portName;
};

} // namespace kavlo::link
