/*
 * Lets a test wait while Qt's event loop runs, and reads the process's CPU time.
 */
#include "common/EventLoopWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>

namespace kavlo::test {

void SpinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool SpinUntil(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        // done() is asked once more after the deadline, so a condition met during the last spin
        // still counts.
        if (deadline.hasExpired())
            return done();
        SpinFor(2);
    }
    return true;
}

double ProcessCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

} // namespace kavlo::test
