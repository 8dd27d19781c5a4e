#pragma once

#include <QObject>

#include <functional>

namespace kavlo::link {

// An object that runs work handed to it from other threads, on its own
// thread, through Qt's event queue (PostCall, RunCall). The hand-over is
// also told to ThreadSanitizer: Qt's own locking is invisible to it when
// Qt was built without it, as Debian's is, and it would take every
// hand-over for a data race.
class CallTarget : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool event(QEvent* event) override;
};

// Queues `work` for the target's thread and returns at once. Work still
// queued when the target goes is dropped, not run.
void PostCall(CallTarget& target, std::function<void()> work);
// Runs `work` on the target's thread and returns once it has run: what the
// work wrote may be read afterwards. Never from the target's own thread.
void RunCall(CallTarget& target, const std::function<void()>& work);

} // namespace kavlo::link
