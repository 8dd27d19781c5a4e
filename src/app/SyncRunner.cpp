/*
 * Starts the background sync for a database only when a sync configuration file exists beside it.
 * The status label is added hidden first, so it shows nothing without a configuration. A
 * configuration that cannot be read is reported in that label instead. Otherwise a SyncJob is
 * moved to its own low-priority thread, starts from the thread's started signal and is deleted
 * when the thread finishes. Its status changes come back to this object, which shows them in the
 * label using the clock's current time.
 */
#include "app/SyncRunner.h"

#include "sync/SyncConfig.h"
#include "sync/SyncJob.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace kavlo::app {

SyncRunner::SyncRunner(const QString& databasePath, QWidget* statusBar, Clock now)
    : m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , lblSync(new QLabel(statusBar))
{
    lblSync->setObjectName(QStringLiteral("lblSync"));
    lblSync->hide();
    if (auto* bar = qobject_cast<QStatusBar*>(statusBar))
        bar->addPermanentWidget(lblSync);

    const QString configPath = sync::SyncConfig::DefaultPath(databasePath);
    if (!QFileInfo::exists(configPath))
        return;
    sync::SyncConfig config;
    try {
        config = sync::SyncConfig::Read(configPath);
    } catch (const sync::ConfigError& e) {
        lblSync->setText(QStringLiteral("Sync not started: %1").arg(QString::fromUtf8(e.what())));
        lblSync->show();
        return;
    }
    m_job = new sync::SyncJob(databasePath, config, m_now);
    m_job->moveToThread(&m_thread);
    connect(&m_thread, &QThread::started, m_job, &sync::SyncJob::start);
    connect(&m_thread, &QThread::finished, m_job, &QObject::deleteLater);
    connect(m_job, &sync::SyncJob::statusChanged, this, &SyncRunner::show);
    m_thread.setObjectName(QStringLiteral("kavlo-sync"));
    m_thread.start(QThread::LowPriority);
}

SyncRunner::~SyncRunner()
{
    // When the configuration failed to load, m_job is null and only the thread, which was never
    // started, is quit and waited for.
    if (m_job)
        m_job->requestStop();
    m_thread.quit();
    m_thread.wait();
}

void SyncRunner::show(const sync::SyncStatus& status)
{
    lblSync->setText(sync::StatusText(status, m_now()));
    lblSync->setToolTip(sync::StatusToolTip(status));
    lblSync->show();
}

} // namespace kavlo::app
