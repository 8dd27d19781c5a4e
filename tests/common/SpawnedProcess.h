#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace kavlo::test {

// A program the test runs beside itself (the simulated reader): its
// standard input written, its standard output read line by line while the
// event loop runs; its standard error goes to the test's. Started with
// posix_spawn, not QProcess, whose vfork-like start runs in the test
// thread's own state and so confuses ThreadSanitizer (scripts/tsan).
class SpawnedProcess : public QObject {
    Q_OBJECT

public:
    SpawnedProcess();
    ~SpawnedProcess() override; // kills it when still running

    bool start(const QString& program, const QStringList& arguments);
    // Written before this returns.
    void write(const QByteArray& bytes);
    void closeInput();

    // Every whole line read so far, without its line end.
    const QStringList& lines() const { return m_lines; }
    // Waits until a line starting with `start` has been read (now or
    // before), serving no event of this thread meanwhile (a window frozen
    // on purpose).
    bool blockUntilLine(const QString& start, int ms);
    // Its exit status once it has ended within ms, whatever the event loop
    // does meanwhile; nothing when it has not.
    std::optional<int> waitForExit(int ms);
    void kill();

signals:
    void lineRead(const QString& line);

private:
    // Reads what is there; false at the end of the output.
    bool readOutput();

    qint64 m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::unique_ptr<QSocketNotifier> m_outputNotifier;
    QByteArray m_partial;
    QStringList m_lines;
};

} // namespace kavlo::test
