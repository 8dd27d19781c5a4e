/*
 * Drives a DailyBackup from the window's event loop. startUp begins the copy, and a single-shot
 * timer then calls next repeatedly. Each step re-arms the timer at once while copying, or after a
 * short pause while waiting, until the copy is Done. atClose stops the timer and finishes the copy
 * in one go. A StoreError during start or a step leaves the timer unarmed and shows its reason in
 * the status-bar label.
 */
#include "app/BackupRunner.h"

#include "store/SqliteError.h"

#include <QLabel>
#include <QStatusBar>
#include <QtDebug>

namespace kavlo::app {

namespace {

// The pause before retrying a step that reported Waiting.
constexpr int kBusyRetryMs = 20;

} // namespace

BackupRunner::BackupRunner(store::Connection& connection, store::DailyBackup::Today today, QWidget* statusBar)
    : m_backup(connection, std::move(today)), lblBackup(new QLabel(statusBar))
{
    lblBackup->setObjectName(QStringLiteral("lblBackup"));
    lblBackup->hide();
    if (auto* bar = qobject_cast<QStatusBar*>(statusBar))
        bar->addPermanentWidget(lblBackup);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BackupRunner::next);
}

void BackupRunner::startUp()
{
    try {
        if (m_backup.start())
            m_timer.start(0);
    } catch (const store::StoreError& e) {
        failed(QString::fromUtf8(e.what()));
    }
}

void BackupRunner::next()
{
    try {
        switch (m_backup.step()) {
        case store::DailyBackup::Progress::Copying: m_timer.start(0); break;
        case store::DailyBackup::Progress::Waiting: m_timer.start(kBusyRetryMs); break;
        case store::DailyBackup::Progress::Done: break;
        }
    } catch (const store::StoreError& e) {
        failed(QString::fromUtf8(e.what()));
    }
}

void BackupRunner::atClose()
{
    // Stopped first, so no timed step can run after the copy has been finished here.
    m_timer.stop();
    try {
        m_backup.runToEnd();
    } catch (const store::StoreError& e) {
        // The window is going: nobody would read the status bar any more.
        qWarning("kavlo: backup failed: %s", e.what());
    }
}

void BackupRunner::failed(const QString& reason)
{
    lblBackup->setText(QStringLiteral("Backup failed: %1").arg(reason));
    lblBackup->show();
}

} // namespace kavlo::app
