// Races the ThreadSanitizer build must report, with the suppressions of
// tests/tsan.supp in force: a run of scripts/tsan that is silent because
// it sees nothing proves nothing. Each case races on purpose and is
// expected to fail with a report (ctest checks the output).
#include "link/ThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// Read at the end, so the compiler keeps every write.
int s_shared = 0;

// Two threads, one of them Qt's, write one int without any lock.
int unlockedWrites()
{
    std::unique_ptr<QThread> other(QThread::create([] { s_shared = 1; }));
    other->start();
    s_shared = 2;
    other->wait();
    return s_shared == 3;
}

// Work handed to another thread is ordered after what came before the
// hand-over, not after what the sender does next.
int writeAfterHandingOver()
{
    QThread thread;
    kavlo::link::CallTarget target;
    target.moveToThread(&thread);
    thread.start();
    std::atomic<bool> done{false};
    kavlo::link::PostCall(target, [&done] {
        s_shared = 1;
        done = true;
    });
    s_shared = 2;
    while (!done)
        QThread::yieldCurrentThread();
    thread.quit();
    thread.wait();
    return s_shared == 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "unlocked") == 0)
        return unlockedWrites();
    if (argc > 1 && std::strcmp(argv[1], "after-hand-over") == 0)
        return writeAfterHandingOver();
    return 2;
}
