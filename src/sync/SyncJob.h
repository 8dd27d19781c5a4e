#pragma once

#include "sync/SyncConfig.h"
#include "sync/SyncStatus.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

namespace kavlo::sync {

class CounterSync;

// The sync as a background job of the window: a round at start() and then
// every config.everySeconds. Made on the window's thread and moved to a
// thread of its own; its connections (loader.db read-only, its notes, the
// central database) are opened on that thread at the first round. Every
// round ends with statusChanged, also when it failed.
class SyncJob : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    SyncJob(const QString& databasePath, const SyncConfig& config, Clock now = {});
    ~SyncJob() override;

    // From any thread: a round waiting for the central database gives up,
    // and no new one starts.
    void requestStop() { m_stop = true; }

    // On the job's thread.
    void start();
    void runRound();

signals:
    void statusChanged(const kavlo::sync::SyncStatus& status);

private:
    // Makes the sync at the first use; a reason it cannot is returned.
    QString ensureSync();
    QDateTime now() const;

    QString m_databasePath;
    SyncConfig m_config;
    Clock m_now;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<CounterSync> m_sync;
    QTimer* m_timer = nullptr;
};

} // namespace kavlo::sync
