/*
 * Runs a child program through posix_spawn with its standard input and output on pipes. After
 * start, a QSocketNotifier reads the output whenever the event loop runs. blockUntilLine and
 * waitForExit read the same pipe themselves, without the loop. All three go through readOutput,
 * which cuts the bytes into lines in m_lines and emits lineRead for each. The destructor reaps or
 * kills the child and closes both pipe ends.
 */
#include "common/SpawnedProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kavlo::test {

SpawnedProcess::SpawnedProcess() = default;

SpawnedProcess::~SpawnedProcess()
{
    // A zero wait reaps a child that has already ended, so SIGKILL goes only to one still running.
    if (m_pid > 0 && !waitForExit(0))
        kill();
    closeInput();
    if (m_output >= 0)
        ::close(m_output);
}

bool SpawnedProcess::start(const QString& program, const QStringList& arguments)
{
    int input[2];
    int output[2];
    // O_CLOEXEC keeps the test's pipe ends out of the child. The copies dup2 makes on 0 and 1 lose
    // the flag and stay open.
    if (::pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);

    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn does not search PATH, so program must be a path to the executable.
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (failed != 0) {
        ::close(input[1]);
        ::close(output[0]);
        return false;
    }
    m_pid = pid;
    m_input = input[1];
    m_output = output[0];
    ::fcntl(m_output, F_SETFL, ::fcntl(m_output, F_GETFL) | O_NONBLOCK);
    m_outputNotifier = std::make_unique<QSocketNotifier>(m_output, QSocketNotifier::Read);
    connect(m_outputNotifier.get(), &QSocketNotifier::activated, this, [this] {
        // At end of output the pipe stays readable, so the notifier is disabled to stop it firing
        // again and again.
        if (!readOutput())
            m_outputNotifier->setEnabled(false);
    });
    return true;
}

void SpawnedProcess::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    // Partial writes are continued and EINTR is retried. Any other error, or a closed input, ends
    // the loop with the rest unwritten.
    while (m_input >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_input, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            return;
    }
}

void SpawnedProcess::closeInput()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

bool SpawnedProcess::readOutput()
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_output, chunk, sizeof chunk);
        if (n == 0)
            return false;
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        m_partial.append(chunk, n);
        qsizetype end;
        // A line without its newline yet stays in m_partial: reading "ab\ncd" gives the line "ab"
        // and keeps "cd".
        while ((end = m_partial.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_partial.left(end));
            m_partial.remove(0, end + 1);
            m_lines << line;
            emit lineRead(line);
        }
    }
}

bool SpawnedProcess::blockUntilLine(const QString& start, int ms)
{
    const QDeadlineTimer deadline(ms);
    qsizetype seen = 0;
    for (;;) {
        for (; seen < m_lines.size(); ++seen) {
            if (m_lines.at(seen).startsWith(start))
                return true;
        }
        pollfd output{m_output, POLLIN, 0};
        // Gives up when the deadline passes, when poll times out or fails, or when the output
        // ends.
        if (deadline.hasExpired() || ::poll(&output, 1, int(deadline.remainingTime())) <= 0 || !readOutput())
            return false;
    }
}

std::optional<int> SpawnedProcess::waitForExit(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (m_pid > 0) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_t(m_pid), &status, WNOHANG);
        if (ended == pid_t(m_pid)) {
            m_pid = -1;
            readOutput(); // its last lines
            // A killed child reports 128 plus the signal number, as shells do: SIGKILL gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (ended < 0 || deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(5);
    }
    return std::nullopt;
}

void SpawnedProcess::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGKILL);
    ::waitpid(pid_t(m_pid), nullptr, 0);
    m_pid = -1;
}

} // namespace kavlo::test
