/*
 * Opens a raw 9600 baud pseudo-terminal pair and can point a symlink at its device end. release()
 * undoes both, from the destructor or from a constructor that fails after openpty, because a
 * constructor that throws runs no destructor.
 */
#include "SimPty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kavlo::sim {

namespace {

std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

SimPty::SimPty(const std::string& linkPath)
{
    termios raw{};
    ::cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&raw, B9600);
    ::cfsetospeed(&raw, B9600);
    char name[256] = {};
    if (::openpty(&m_master, &m_device, name, &raw, nullptr) != 0)
        throw systemError("openpty");
    m_devicePath = name;
    // Bytes nobody reads are lost, as on a real line: never block on them.
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    if (linkPath.empty())
        return;
    struct stat existing {};
    // lstat looks at the link itself, not at its target, so a dangling symlink is replaced while a
    // regular file or directory is refused.
    if (::lstat(linkPath.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            release();
            throw std::runtime_error(linkPath + " exists and is not a symlink");
        }
        ::unlink(linkPath.c_str());
    }
    if (::symlink(m_devicePath.c_str(), linkPath.c_str()) != 0) {
        // The message is built before release(), because its unlink and close calls may change
        // errno.
        const auto error = systemError("symlink " + linkPath);
        release();
        throw error;
    }
    m_linkPath = linkPath;
}

SimPty::~SimPty()
{
    release();
}

void SimPty::release()
{
    if (!m_linkPath.empty())
        ::unlink(m_linkPath.c_str());
    m_linkPath.clear();
    if (m_device >= 0)
        ::close(m_device);
    if (m_master >= 0)
        ::close(m_master);
    // Resetting to -1 and clearing the link path makes a second call harmless.
    m_device = m_master = -1;
}

} // namespace kavlo::sim
