#include "Transmitter.h"

#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace kavlo::sim {

namespace {

constexpr long ByteTimeNs = 1'000'000'000L / 960; // 10 bits at 9600 baud

void advance(timespec& at, long ns)
{
    at.tv_nsec += ns;
    while (at.tv_nsec >= 1'000'000'000L) {
        at.tv_nsec -= 1'000'000'000L;
        ++at.tv_sec;
    }
}

bool before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

void sleepUntil(const timespec& at)
{
    // A signal only interrupts the wait; the caller looks for it afterwards.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

} // namespace

Transmitter::Transmitter(int fd, LineShape shape, unsigned seed)
    : m_fd(fd)
    , m_shape(shape)
    , m_random(seed)
{
}

std::string Transmitter::frame(const std::string& message)
{
    std::uniform_int_distribution<int> byte(0, 254);
    std::string bytes;
    for (int i = 0; i < m_shape.noiseBytes; ++i) {
        // Never ':', so the noise stays inside field 0 of a record.
        int value = byte(m_random);
        if (value >= ':')
            ++value;
        bytes += static_cast<char>(value);
    }
    return bytes + message;
}

void Transmitter::send(const std::string& bytes)
{
    timespec at{};
    ::clock_gettime(CLOCK_MONOTONIC, &at);
    if (m_lastByte.tv_sec != 0) {
        timespec quietUntil = m_lastByte;
        advance(quietUntil, long(kMessageGapMs) * 1'000'000L);
        if (before(at, quietUntil))
            at = quietUntil;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && m_shape.chunkBytes > 0 && i % std::size_t(m_shape.chunkBytes) == 0) {
            // The pause counts from the end of the piece as it really left:
            // after a hold-up the bytes catch up, but a pause never shrinks.
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if (before(at, now))
                at = now;
            advance(at, long(m_shape.chunkGapMs) * 1'000'000L);
        }
        advance(at, ByteTimeNs);
        sleepUntil(at);
        [[maybe_unused]] const auto written = ::write(m_fd, &bytes[i], 1);
    }
    ::clock_gettime(CLOCK_MONOTONIC, &m_lastByte);
}

} // namespace kavlo::sim
