// Start-up to the mapped window, the kavlo executable beside a bare Qt
// Widgets window built the same way, measured from outside both processes:
// a private Xvfb, the root window watched for MapNotify, and the time from
// fork/exec to the first top-level window mapped.
//
//   kavlo_startup_bench [RUNS] [KAVLO_EXECUTABLE]
//
// kavlo runs as a copy in a temporary folder with its own loader.db, so the
// build tree's database is never touched. The programs take turns, in
// rotating order; medians are reported. A bare window with one line of
// text is timed as well: it pays for setting up the fonts, the plain one
// does not. On a busy machine the wall times spread widely; the CPU time a
// program used until its window was mapped (read from /proc with the
// program stopped at the map) does not.
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

// A private X server on a free display, gone with this object.
class PrivateXvfb {
public:
    PrivateXvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            fail("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            fail("Xvfb did not start (is the xvfb package installed?)");
        m_display = ":" + number;
    }
    ~PrivateXvfb()
    {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Watches the root window for windows being mapped.
class MapWatch {
public:
    explicit MapWatch(const std::string& display)
    {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("cannot connect to " + display);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        drain();
    }
    ~MapWatch() { xcb_disconnect(m_connection); }

    // Waits for a top-level window to be mapped; false after timeoutMs.
    bool waitForMap(int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                                    && !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
                free(event);
                if (mapped)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&p, 1, int(left.count()));
        }
    }

    // Forgets every event so far (a round trip makes sure all have arrived).
    void drain()
    {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }

private:
    xcb_connection_t* m_connection = nullptr;
};

// CPU time all threads of a process have used so far, in milliseconds.
double cpuMs(pid_t pid)
{
    double ns = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        if (FILE* file = std::fopen((task.path() / "schedstat").c_str(), "r")) {
            unsigned long long onCpu = 0;
            if (std::fscanf(file, "%llu", &onCpu) == 1)
                ns += double(onCpu);
            std::fclose(file);
        }
    }
    return ns / 1e6;
}

struct Start {
    double wallMs; // fork/exec to the window mapped
    double cpuMs;  // CPU time the program used until then, all its threads
};

Start timeStart(const std::string& program, const char* argument, const std::string& display, MapWatch& watch)
{
    watch.drain();
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("QT_QPA_PLATFORM"); // offscreen would never reach the display
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool mapped = watch.waitForMap(30000);
    const auto end = Clock::now();
    // Stopped at once, so its CPU time is read as of the map (nearly).
    kill(pid, SIGSTOP);
    waitpid(pid, nullptr, WUNTRACED);
    const double cpu = cpuMs(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!mapped)
        fail(program + " mapped no window within 30 s");
    return {std::chrono::duration<double, std::milli>(end - start).count(), cpu};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void run(int runs, const fs::path& kavlo)
{
    char folderTemplate[] = "/tmp/kavlo-startup-XXXXXX";
    if (!mkdtemp(folderTemplate))
        fail("mkdtemp");
    const fs::path folder = folderTemplate;
    const fs::path copy = folder / "kavlo";
    fs::copy_file(kavlo, copy);
    const std::string setup = std::string("'" KAVLO_SETUP_DB "' '" KAVLO_SOURCE_DIR "/db/schema.sql' '")
                              + (folder / "loader.db").string() + "' >/dev/null";
    if (std::system(setup.c_str()) != 0)
        fail("kavlo-setup-db failed");

    PrivateXvfb xvfb;
    MapWatch watch(xvfb.display());
    struct Program {
        const char* name;
        std::string path;
        const char* argument;
    };
    const Program programs[] = {{"kavlo", copy.string(), nullptr},
                                {"bare Qt window", KAVLO_BARE_WINDOW, nullptr},
                                {"bare with text", KAVLO_BARE_WINDOW, "--text"}};
    constexpr int kPrograms = int(std::size(programs));
    std::vector<double> times[kPrograms];
    std::vector<double> cpu[kPrograms];
    for (const Program& p : programs) // warm the file caches
        timeStart(p.path, p.argument, xvfb.display(), watch);
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < kPrograms; ++k) {
            const int which = (i + k) % kPrograms;
            const Start measured = timeStart(programs[which].path, programs[which].argument, xvfb.display(), watch);
            times[which].push_back(measured.wallMs);
            cpu[which].push_back(measured.cpuMs);
        }
    }
    fs::remove_all(folder);

    std::printf("Start-up to the mapped window, %d runs each under Xvfb %s\n", runs, xvfb.display().c_str());
    std::printf("%-16s %10s %10s %10s %14s\n", "program", "median ms", "min ms", "max ms", "median CPU ms");
    for (int k = 0; k < kPrograms; ++k) {
        std::printf("%-16s %10.1f %10.1f %10.1f %14.1f\n", programs[k].name, median(times[k]),
                    *std::min_element(times[k].begin(), times[k].end()),
                    *std::max_element(times[k].begin(), times[k].end()), median(cpu[k]));
    }
    for (int k = 1; k < kPrograms; ++k) {
        std::printf("ratio kavlo / %s (medians): %.2f wall, %.2f CPU\n", programs[k].name,
                    median(times[0]) / median(times[k]), median(cpu[0]) / median(cpu[k]));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 31;
    const fs::path kavlo = argc > 2 ? fs::path(argv[2]) : fs::path(KAVLO_EXECUTABLE);
    if (runs < 1) {
        std::fprintf(stderr, "usage: %s [RUNS] [KAVLO_EXECUTABLE]\n", argv[0]);
        return 2;
    }
    try {
        run(runs, kavlo);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
