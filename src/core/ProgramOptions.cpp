/*
 * Recognises the standard --help and --version options, prints their answer on standard output,
 * and reports bad usage on standard error followed by the usage text.
 */
#include "core/ProgramOptions.h"

#include <cstdio>
#include <cstring>

namespace kavlo {

StandardOption FindStandardOption(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Arguments from "--" on are operands, so a "--help" after it is not an option.
        if (std::strcmp(arg, "--") == 0)
            break;
        // The earliest match wins: "--version --help" gives Version.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
            return StandardOption::Help;
        if (std::strcmp(arg, "--version") == 0)
            return StandardOption::Version;
    }
    return StandardOption::None;
}

int AnswerStandardOption(StandardOption option, const char* program, const char* usage)
{
    if (option == StandardOption::Version)
        std::printf("%s %s\n", program, ProgramVersion());
    else
        std::fputs(usage, stdout);
    std::fflush(stdout);
    return 0;
}

int UsageError(const char* program, const std::string& message, const char* usage)
{
    std::fprintf(stderr, "%s: %s\n%s", program, message.c_str(), usage);
    return ExitUsage;
}

} // namespace kavlo
