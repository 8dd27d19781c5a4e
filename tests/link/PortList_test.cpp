/*
 * Checks that ListPorts returns the system's serial port names followed by the colon-separated
 * paths in KAVLO_EXTRA_PORTS, in their given order, dropping the empty pieces that leading,
 * doubled or trailing colons leave.
 */
#include "link/PortList.h"

#include <QSerialPortInfo>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace kavlo::link {
namespace {

// The ports the system lists come first, in its order; KAVLO_EXTRA_PORTS
// adds paths after them, as given.
TEST(PortList, ExtraPortsFollowTheSystemsPorts)
{
    QStringList system;
    // The system list is taken once, so it must not change during the test for the comparisons to
    // hold.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system << info.portName();

    const struct {
        const char* extra; // nullptr: variable unset
        QStringList added;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {"/tmp/ttyKavlo", {"/tmp/ttyKavlo"}},
        {"/tmp/b:/dev/pts/7:/tmp/a", {"/tmp/b", "/dev/pts/7", "/tmp/a"}},
        {":/tmp/a::ttyUSB9:", {"/tmp/a", "ttyUSB9"}},
    };
    // The variable's prior state, set or unset, is recorded so it can be put back after the cases
    // overwrite it.
    const bool wasSet = qEnvironmentVariableIsSet("KAVLO_EXTRA_PORTS");
    const QByteArray saved = qgetenv("KAVLO_EXTRA_PORTS");
    for (const auto& c : cases) {
        if (c.extra)
            qputenv("KAVLO_EXTRA_PORTS", c.extra);
        else
            qunsetenv("KAVLO_EXTRA_PORTS");
        EXPECT_EQ(ListPorts(), system + c.added) << (c.extra ? c.extra : "(unset)");
    }
    if (wasSet)
        qputenv("KAVLO_EXTRA_PORTS", saved);
    else
        qunsetenv("KAVLO_EXTRA_PORTS");
}

} // namespace
} // namespace kavlo::link
