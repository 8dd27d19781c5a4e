#include "link/ThreadCall.h"

#include <QCoreApplication>
#include <QEvent>

#include <condition_variable>
#include <mutex>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define KAVLO_TSAN_ANNOTATE 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KAVLO_TSAN_ANNOTATE 1
#endif
#endif

#ifdef KAVLO_TSAN_ANNOTATE
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace kavlo::link {

namespace {

// What one thread did before HappensBefore(token) is seen by another
// thread after its HappensAfter(token).
void HappensBefore([[maybe_unused]] void* token)
{
#ifdef KAVLO_TSAN_ANNOTATE
    __tsan_release(token);
#endif
}

void HappensAfter([[maybe_unused]] void* token)
{
#ifdef KAVLO_TSAN_ANNOTATE
    __tsan_acquire(token);
#endif
}

// Memory this thread writes meanwhile is not followed.
class UnfollowedWrites {
public:
    UnfollowedWrites()
    {
#ifdef KAVLO_TSAN_ANNOTATE
        __tsan_ignore_thread_begin();
#endif
    }
    ~UnfollowedWrites()
    {
#ifdef KAVLO_TSAN_ANNOTATE
        __tsan_ignore_thread_end();
#endif
    }
    UnfollowedWrites(const UnfollowedWrites&) = delete;
    UnfollowedWrites& operator=(const UnfollowedWrites&) = delete;
};

const QEvent::Type CallEventType = QEvent::Type(QEvent::registerEventType());

// The work travels in the event itself, made whole before it is posted.
class CallEvent : public QEvent {
public:
    // The event's own memory is Qt's to hand over: the window's event
    // filters read it on the way to its target, before run() is reached.
    // Only what the work does is followed.
    static CallEvent* make(std::function<void()> work)
    {
        const UnfollowedWrites qtsOwn;
        return new CallEvent(std::move(work));
    }

    // Also when the event is dropped, unrun, with its target.
    ~CallEvent() override { HappensAfter(this); }

    // Whoever handles or drops the event sees it whole: the target
    // before it reads the event's type, its destructor before it frees it.
    void post(CallTarget& target)
    {
        HappensBefore(this);
        HappensBefore(&target);
        QCoreApplication::postEvent(&target, this);
    }
    void run() { m_work(); }

private:
    explicit CallEvent(std::function<void()> work)
        : QEvent(CallEventType)
        , m_work(std::move(work))
    {
    }

    std::function<void()> m_work;
};

} // namespace

bool CallTarget::event(QEvent* event)
{
    HappensAfter(this);
    if (event->type() != CallEventType)
        return QObject::event(event);
    static_cast<CallEvent*>(event)->run();
    return true;
}

void PostCall(CallTarget& target, std::function<void()> work)
{
    CallEvent::make(std::move(work))->post(target);
}

void RunCall(CallTarget& target, const std::function<void()>& work)
{
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    CallEvent::make([&] {
        work();
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        doneSignal.notify_one();
    })->post(target);
    std::unique_lock<std::mutex> lock(mutex);
    doneSignal.wait(lock, [&] { return done; });
}

} // namespace kavlo::link
