#pragma once

#include <QString>
#include <QStringList>

namespace kavlo::link {

// The names offered in the port drop-down: the serial devices the system
// lists, in the system's order, then every path named in the environment
// variable KAVLO_EXTRA_PORTS (colon-separated, shown as given). The system
// never lists a pseudo-terminal, so a simulated reader is reached that way.
QStringList ListPorts();

// The port name the link starts with: "COM4" on Windows, "ttyUSB0" elsewhere.
QString DefaultPortName();

// Port names are compared without regard to letter case.
bool SamePortName(const QString& a, const QString& b);

} // namespace kavlo::link
