#pragma once

#include <string>

namespace kavlo::sim {

// A raw pseudo-terminal pair without echo. The simulator talks on the
// master; Kavlo opens the device end. The device end stays open here too,
// so the master never reads "hung up" while Kavlo is not connected.
class SimPty {
public:
    // Throws std::runtime_error when no pty can be had, or when linkPath
    // (if not empty) exists and is not a symlink, or cannot be made.
    explicit SimPty(const std::string& linkPath = {});
    ~SimPty();
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    int master() const { return m_master; }
    const std::string& devicePath() const { return m_devicePath; }

private:
    void release();

    int m_master = -1;
    int m_device = -1;
    std::string m_devicePath;
    std::string m_linkPath;
};

} // namespace kavlo::sim
