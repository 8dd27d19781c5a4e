#pragma once

#include <ctime>
#include <random>
#include <string>

namespace kavlo::sim {

// How messages go out on the line, faults included.
struct LineShape {
    int chunkBytes = 0;  // pieces of this many bytes (0: whole message)
    int chunkGapMs = 0;  // pause between pieces
    int noiseBytes = 0;  // random bytes before each message
};

// Puts messages on the pty master like a 9600 baud line: one byte every
// 1.04 ms (ten bit times), on an absolute schedule so pauses do not drift.
// A message only ends with silence, so one never starts less than
// kMessageGapMs after the last byte of the one before.
class Transmitter {
public:
    static constexpr int kMessageGapMs = 150;

    Transmitter(int fd, LineShape shape, unsigned seed);

    // The bytes a message goes out as: the noise, then the message.
    std::string frame(const std::string& message);
    // Writes the bytes, paced, with the pauses between pieces. Blocks for
    // as long as the line takes. A byte the other end has no room for is
    // dropped.
    void send(const std::string& bytes);

private:
    int m_fd;
    LineShape m_shape;
    std::mt19937 m_random;
    timespec m_lastByte{}; // when the last byte left; zero before the first
};

} // namespace kavlo::sim
