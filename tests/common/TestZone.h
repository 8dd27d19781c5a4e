#pragma once

#include <cstdlib>
#include <ctime>

namespace kavlo::test {

// Every test runs eight hours east of UTC (Asia/Manila, no daylight
// saving), so a time written in UTC where local time belongs shows. Set in
// the test's own main: ctest's environment settings do not reach tests
// that gtest_discover_tests registers.
inline void UseTestTimeZone()
{
    ::setenv("TZ", "Asia/Manila", 1);
    ::tzset();
}

} // namespace kavlo::test
