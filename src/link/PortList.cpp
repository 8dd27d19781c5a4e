/*
 * Builds the port names for the drop-down, picks the default port for each platform, and compares
 * names case-insensitively.
 */
#include "link/PortList.h"

#include <QSerialPortInfo>
#include <QtGlobal>

namespace kavlo::link {

QStringList ListPorts()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        names << info.portName();

    const QString extra = qEnvironmentVariable("KAVLO_EXTRA_PORTS");
    // SkipEmptyParts drops empty entries, so an unset variable adds nothing and "a::b" adds just a
    // and b.
    names << extra.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return names;
}

QString DefaultPortName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM4");
#else
    return QStringLiteral("ttyUSB0");
#endif
}

bool SamePortName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace kavlo::link
