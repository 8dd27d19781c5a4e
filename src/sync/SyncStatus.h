#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace kavlo::sync {

// What the window's status bar tells about the sync.
struct SyncStatus {
    QDateTime lastSuccess; // invalid: never
    QDateTime lastAttempt;
    QString problem;       // why the last round failed; empty when it succeeded
    qint64 waiting = 0;    // sales in loader.db the central copy lacks
    qint64 differences = 0; // sales that changed or went after they were sent

    bool operator==(const SyncStatus&) const = default;
};

// One line for the status bar, times in local time (the date only when not
// today): "Last sync 14:05 · 3 sales waiting", "Sync failed at 14:06 ·
// last sync 14:05 · 12 sales waiting", "... · 2 sales differ from the
// central copy". The reason of a failure goes to the tooltip.
QString StatusText(const SyncStatus& status, const QDateTime& now);
QString StatusToolTip(const SyncStatus& status);

} // namespace kavlo::sync

Q_DECLARE_METATYPE(kavlo::sync::SyncStatus)
