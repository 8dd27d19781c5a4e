#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kavlo::soak {

// A kavlo-reader-sim process driven through its standard input; its log
// is followed only as far as the soak needs it ("# synced").
class SimProcess : public QObject {
    Q_OBJECT

public:
    explicit SimProcess(QObject* parent = nullptr);
    ~SimProcess() override;

    // Starts it and returns the device end's path; empty (with error()) on failure.
    QString start(const QString& program, const QStringList& arguments);
    // One line to its input, written before this returns.
    void say(const QString& line);
    int synced() const { return m_synced; }
    // Ends it through "quit"; true when it ended by itself.
    bool quit();
    QString error() const { return m_error; }
    // The last lines of its log and error output, for a report.
    QStringList tail() const { return m_tail; }

private:
    void readLog();

    QProcess m_process;
    QByteArray m_partial;
    int m_synced = 0;
    QString m_error;
    QStringList m_tail;
};

} // namespace kavlo::soak
