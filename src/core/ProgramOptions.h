#pragma once

#include <string>

// What every program of the project answers alike on its command line:
// --help and --version print on standard output and end with status 0,
// without a display or a database; bad usage prints one line and the usage
// on standard error and ends with ExitUsage. Plain C++ only, so a tool that
// loads no Qt can use it.
namespace kavlo {

inline constexpr int ExitUsage = 2;

// The project's version, "1.1.0.0", as the window's title shows it.
const char* ProgramVersion();

enum class StandardOption { None, Help, Version };

// The first of --help (or -h) and --version among the arguments after the
// program's name; None when neither is there. Nothing after "--" counts.
StandardOption FindStandardOption(int argc, const char* const* argv);

// --help prints the usage, --version "PROGRAM VERSION"; returns 0.
int AnswerStandardOption(StandardOption option, const char* program, const char* usage);

// "PROGRAM: MESSAGE", then the usage, on standard error; returns ExitUsage.
int UsageError(const char* program, const std::string& message, const char* usage);

} // namespace kavlo
