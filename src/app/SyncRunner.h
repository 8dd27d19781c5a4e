#pragma once

#include "sync/SyncStatus.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

class QLabel;
class QWidget;

namespace kavlo::sync {
class SyncJob;
}

namespace kavlo::app {

// The chain's sync as a background job of the window, when sync.conf lies
// beside the database: the rounds run on a thread of their own with their
// own connections, and the label lblSync of the status bar shows when the
// last one succeeded and how many sales wait. A configuration that cannot
// be used is told there too; without sync.conf nothing shows.
class SyncRunner : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    SyncRunner(const QString& databasePath, QWidget* statusBar, Clock now = {});
    // Stops the job: a round waiting for the central database gives up.
    ~SyncRunner() override;

    bool running() const { return m_thread.isRunning(); }
    QLabel* label() const { return lblSync; }
    const sync::SyncJob* job() const { return m_job; }

private:
    void show(const sync::SyncStatus& status);

    Clock m_now;
    QLabel* lblSync;
    QThread m_thread;
    sync::SyncJob* m_job = nullptr; // lives on m_thread, deleted when it ends
};

} // namespace kavlo::app
