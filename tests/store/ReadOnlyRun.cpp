/*
 * Gives a body a database file that it may read but not write. As root, it forks a child that
 * drops to uid and gid 65534. Otherwise it does a chmod to 0444 and back to 0644. The child sends
 * its text through a pipe. Exit status 3 marks a skip, with the text as the reason, and 0 a normal
 * run. Any other end counts as a run whose output begins "child failed".
 */
#include "store/ReadOnlyRun.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace kavlo::test {

namespace {

constexpr uid_t kNobody = 65534;
// The exit status that the parent reads as "could not run", as opposed to 0, "ran".
constexpr int kSkipExit = 3;

// Loops because write may take fewer bytes than asked. It stops quietly on an error or on a write
// of zero bytes.
void writeAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
}

// Reads until end of file, which comes only once every write end is closed. The parent closes its
// own copy before calling this.
std::string readAll(int fd)
{
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    return text;
}

// Turns a std::exception into text, so the child still reaches _exit with output. Other exception
// types are not caught here.
std::string guarded(const std::function<std::string()>& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
}

[[noreturn]] void childRun(int fd, const QString& path, const std::function<std::string()>& body)
{
    const std::string file = path.toStdString();
    // Groups are dropped and the gid set before the uid, because after setuid to nobody the
    // process may no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        writeAll(fd, "cannot become user nobody");
        ::_exit(kSkipExit);
    }
    // The child confirms, as nobody, that the file is readable and not writable. If not, the run
    // is reported as skipped, not failed.
    if (::access(file.c_str(), R_OK) != 0) {
        writeAll(fd, "user nobody cannot reach " + file);
        ::_exit(kSkipExit);
    }
    if (::access(file.c_str(), W_OK) == 0) {
        writeAll(fd, "user nobody can write " + file);
        ::_exit(kSkipExit);
    }
    // _exit rather than exit, so the forked child runs none of the parent's exit handlers or stdio
    // flushes.
    writeAll(fd, guarded(body));
    ::_exit(0);
}

ReadOnlyRun runAsNobody(const QString& dir, const QString& path,
                        const std::function<std::string()>& body)
{
    ::chmod(dir.toLocal8Bit().constData(), 0755);
    ::chmod(path.toLocal8Bit().constData(), 0644);
    int fds[2];
    if (::pipe(fds) != 0)
        return {false, {}, "pipe failed"};
    const pid_t pid = ::fork();
    if (pid < 0)
        return {false, {}, "fork failed"};
    if (pid == 0) {
        ::close(fds[0]);
        childRun(fds[1], path, body);
    }
    ::close(fds[1]);
    const std::string text = readAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {true, text, {}};
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipExit)
        return {false, {}, text};
    // A child killed or ending with another status still counts as ran, so the caller's comparison
    // fails rather than skipping.
    return {true, "child failed: " + text, {}};
}

} // namespace

ReadOnlyRun runWithReadOnlyFile(const QString& dir, const QString& path,
                                const std::function<std::string()>& body)
{
    if (::geteuid() == 0)
        return runAsNobody(dir, path, body);

    const QByteArray file = path.toLocal8Bit();
    ::chmod(file.constData(), 0444);
    ReadOnlyRun run;
    // If the file is still writable after the chmod, the body would not test a read-only file, so
    // it is skipped.
    if (::access(file.constData(), W_OK) == 0) {
        run.skipReason = "the file stays writable";
    } else {
        run.ran = true;
        run.output = guarded(body);
    }
    ::chmod(file.constData(), 0644);
    return run;
}

} // namespace kavlo::test
