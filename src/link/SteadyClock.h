#pragma once

#include <QtGlobal>

#include <chrono>

namespace kavlo::link {

// Milliseconds of std::chrono::steady_clock (CLOCK_MONOTONIC here): the
// clock of the reader's arrival and write times.
inline qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace kavlo::link
