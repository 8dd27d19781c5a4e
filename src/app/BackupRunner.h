#pragma once

#include "store/DailyBackup.h"

#include <QObject>
#include <QTimer>

class QLabel;
class QWidget;

namespace kavlo::store {
class Connection;
}

namespace kavlo::app {

// The daily copy of the open database, made at start-up and at close. At
// start-up it is copied a step at a time between the window's events, so
// the operator is never kept waiting; at close the copy is finished before
// the connection goes. A failure is shown once, with its reason, in the
// label lblBackup of the status bar; it is not retried until the next
// start-up or close.
class BackupRunner : public QObject {
    Q_OBJECT

public:
    BackupRunner(store::Connection& connection, store::DailyBackup::Today today, QWidget* statusBar);

    void startUp();
    void atClose();

    QLabel* label() const { return lblBackup; }

private:
    void next();
    void failed(const QString& reason);

    store::DailyBackup m_backup;
    QTimer m_timer;
    QLabel* lblBackup;
};

} // namespace kavlo::app
