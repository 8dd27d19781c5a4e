/*
 * Wraps the simulator's QProcess. start waits for the device path, which the simulator prints as
 * its first stdout line. From then on readyRead feeds the remaining output into a rolling tail of
 * 40 lines and counts each "# synced" marker. say writes a line and waits for it to be written.
 * quit asks the process to end and adds its stderr to the tail.
 */
#include "SimProcess.h"

namespace kavlo::soak {

namespace {
constexpr int kTailLines = 40;
}

SimProcess::SimProcess(QObject* parent)
    : QObject(parent)
{
}

SimProcess::~SimProcess()
{
    // Kills a still-running process and waits up to 3 s for it to end.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString SimProcess::start(const QString& program, const QStringList& arguments)
{
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return {};
    }
    // Waits for a complete first line. If nothing arrives within 10 s, stderr becomes the error.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000)) {
            m_error = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
            return {};
        }
    }
    const QString device = QString::fromUtf8(m_process.readLine()).trimmed();
    // The log after the first line is followed from here on.
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &SimProcess::readLog);
    // Drains output that came together with the first line, since the signal does not fire again
    // for data already buffered.
    readLog();
    return device;
}

void SimProcess::say(const QString& line)
{
    m_process.write((line + u'\n').toUtf8());
    m_process.waitForBytesWritten(5000);
}

void SimProcess::readLog()
{
    // m_partial keeps an unfinished line until its newline arrives.
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_partial.left(end));
        m_partial.remove(0, end + 1);
        if (line == QStringLiteral("# synced"))
            ++m_synced;
        m_tail << line;
        if (m_tail.size() > kTailLines)
            m_tail.removeFirst();
    }
}

bool SimProcess::quit()
{
    say(QStringLiteral("quit"));
    // Closing input gives the process end of file after "quit". If it has not ended within 10 s,
    // it is killed and the call reports false.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
        return false;
    }
    const QString errors = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
    if (!errors.isEmpty())
        m_tail << errors.split(u'\n');
    // True only for a normal exit with code 0.
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

} // namespace kavlo::soak
