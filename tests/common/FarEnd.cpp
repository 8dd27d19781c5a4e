/*
 * Drives the device side of a pseudo-terminal for tests. Bytes written to its master reach
 * whatever opened the device path, and reads drain what that side sent.
 */
#include "common/FarEnd.h"

#include "common/EventLoopWait.h"
#include "SimPty.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace kavlo::test {

FarEnd::FarEnd()
    : m_pty(std::make_unique<sim::SimPty>())
    , m_path(QString::fromStdString(m_pty->devicePath()))
{
}

FarEnd::~FarEnd() = default;

QString FarEnd::path() const
{
    return m_path;
}

int FarEnd::masterFd() const
{
    // After hangUp this is -1, so write and read then fail at once and do nothing.
    return m_pty ? m_pty->master() : -1;
}

void FarEnd::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(masterFd(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{masterFd(), POLLOUT, 0};
            ::poll(&out, 1, 100);
        } else {
            return;
        }
    }
}

QByteArray FarEnd::read()
{
    QByteArray bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(masterFd(), chunk, sizeof chunk)) > 0)
        bytes.append(chunk, n);
    return bytes;
}

QByteArray FarEnd::readFor(int ms)
{
    QByteArray bytes = read();
    SpinFor(ms);
    return bytes + read();
}

void FarEnd::hangUp()
{
    m_pty.reset();
}

} // namespace kavlo::test
