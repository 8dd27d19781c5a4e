/*
 * Runs the sync's rounds on a timer and turns each outcome into a statusChanged signal. ensureSync
 * builds the CounterSync at first use, handing it the job's stop flag and clock; start reports the
 * stored status, runs a first round and starts the timer; runRound reports either why the sync
 * cannot be built or the sync's status after the round.
 */
#include "sync/SyncJob.h"

#include "sync/CentralLogin.h"
#include "sync/CounterSync.h"

#include <QTimer>

#include <exception>

namespace kavlo::sync {

SyncJob::SyncJob(const QString& databasePath, const SyncConfig& config, Clock now)
    : m_databasePath(databasePath), m_config(config), m_now(std::move(now))
{
    // Registered so a SyncStatus can travel through queued connections to the window's thread.
    qRegisterMetaType<kavlo::sync::SyncStatus>();
}

SyncJob::~SyncJob() = default;

QDateTime SyncJob::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

QString SyncJob::ensureSync()
{
    // A failed build leaves m_sync empty, so the next round tries again.
    if (m_sync)
        return {};
    try {
        SyncOptions options;
        options.stopRequested = [this] { return m_stop.load(); };
        options.now = [this] { return now(); };
        m_sync = std::make_unique<CounterSync>(m_databasePath,
                                               MakeLogin(m_config.central, m_config.passwordFile), options);
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

void SyncJob::start()
{
    if (!m_timer) {
        // Made only once, so a second start() does not connect the timeout twice.
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &SyncJob::runRound);
    }
    // What the last session left, at once; then the first round.
    if (ensureSync().isEmpty()) {
        try {
            emit statusChanged(m_sync->status());
        } catch (const std::exception&) {
            // The round says what is wrong.
        }
    }
    runRound();
    // Seconds to milliseconds; one day at most gives 86,400,000, within int.
    m_timer->start(m_config.everySeconds * 1000);
}

void SyncJob::runRound()
{
    // After requestStop the timer keeps firing, but each round ends here.
    if (m_stop)
        return;
    const QString cannot = ensureSync();
    if (!cannot.isEmpty()) {
        SyncStatus status;
        status.lastAttempt = now();
        status.problem = cannot;
        emit statusChanged(status);
        return;
    }
    try {
        const RoundReport report = m_sync->round();
        SyncStatus status = m_sync->status();
        // The waiting count comes from this round's report.
        status.waiting = report.salesWaiting;
        emit statusChanged(status);
    } catch (const std::exception&) {
        // Noted by the round; the status reads it back.
        try {
            emit statusChanged(m_sync->status());
        } catch (const std::exception& e) {
            SyncStatus status;
            status.lastAttempt = now();
            status.problem = QString::fromUtf8(e.what());
            emit statusChanged(status);
        }
    }
}

} // namespace kavlo::sync
