#pragma once

#include <QtGlobal>

#include <chrono>

namespace kavlo::link {

// The clock of the reader's arrival and write times: std::chrono::
// steady_clock (CLOCK_MONOTONIC here).
inline qint64 SteadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// In whole milliseconds, rounded down.
inline qint64 SteadyMs()
{
    return SteadyUs() / 1000;
}

} // namespace kavlo::link
