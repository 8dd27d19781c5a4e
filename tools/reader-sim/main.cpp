// kavlo-reader-sim: a stand-in for the card reader/writer on a
// pseudo-terminal, for trying Kavlo and for its end-to-end tests.

#include "SimOptions.h"
#include "SimPty.h"
#include "SimSession.h"

#include "core/ProgramOptions.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

// Parses the options, opens the pty and prints its device path as the first line of standard
// output, then runs the session until it ends. Any exception becomes a message on standard error
// and exit status 2.
int main(int argc, char** argv)
{
    using namespace kavlo::sim;
    const std::string program = argc > 0 ? argv[0] : "kavlo-reader-sim";
    // --version is answered before parsing, because ParseSimOptions has no branch for it and would
    // throw.
    if (kavlo::FindStandardOption(argc, argv) == kavlo::StandardOption::Version)
        return kavlo::AnswerStandardOption(kavlo::StandardOption::Version, "kavlo-reader-sim", "");
    try {
        const SimOptions options = ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(SimHelp(program).c_str(), stdout);
            return 0;
        }
        // Installed before the pty exists, so SIGINT or SIGTERM ends run() normally and the SimPty
        // destructor still removes the link.
        SimSession::InstallSignalHandlers();
        SimPty pty(options.linkPath);
        std::printf("%s\n", pty.devicePath().c_str());
        std::fflush(stdout);
        if (!options.linkPath.empty())
            std::fprintf(stderr, "device end %s, also at %s\n", pty.devicePath().c_str(),
                         options.linkPath.c_str());
        SimSession session(pty, options);
        session.run();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.what());
        return 2;
    }
}
