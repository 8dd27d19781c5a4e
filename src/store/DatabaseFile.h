#pragma once

#include <string>

struct sqlite3;

// What stands between a program and its database file, told so that the
// person in front of it knows what is wrong and what to do: a file or
// folder that is missing or that the account may not use, a file that is
// not a Kavlo database, one that could be read but not written. Plain C++
// and SQLite only, so the set-up tool needs no Qt.
namespace kavlo::store {

// Where the package installs the schema of a new database.
inline constexpr const char* InstalledSchemaPath = "/usr/share/kavlo/schema.sql";

struct FileProblem {
    std::string what;    // what is wrong: one sentence, no full stop
    std::string remedy;  // what to do: one sentence, no full stop; it
                         // introduces the command when there is one
    std::string command; // a command line to run, or empty

    explicit operator bool() const { return !what.empty(); }
    // "What.\nRemedy:\n    command" for a box or a terminal.
    std::string text() const;
    // "what; remedy: command" for a line of a command-line tool.
    std::string line() const;
};

// After the file at path could not be opened: a file or folder that does
// not exist, a folder the account may not open, a file it may not read,
// a folder where a file belongs, a file that is not an SQLite database.
// Empty when none of these explains it.
FileProblem WhyNotOpened(const std::string& path);

// Whether the open database db (the file at path) is a Kavlo database:
// not empty, with the tables customers and sales and the columns the
// program reads and writes. Empty when it is.
FileProblem NotAKavloDatabase(sqlite3* db, const std::string& path);

// Whether a sale could be written to the open database db: the account may
// write the file and, for SQLite's journal, its folder; the file system is
// writable; SQLite did not open it for reading only. Empty when it can.
FileProblem WhyNotWritable(sqlite3* db, const std::string& path);

// The name of a user or group, or its number when it has none.
std::string UserName(unsigned uid);
std::string GroupName(unsigned gid);

} // namespace kavlo::store
