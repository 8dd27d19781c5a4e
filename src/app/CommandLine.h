#pragma once

#include <QString>
#include <QStringList>

namespace kavlo::app {

// What the command line asks of kavlo.
struct CommandLine {
    // The database file to open, absolute; empty: loader.db beside the
    // executable.
    QString databasePath;
    bool help = false;
    bool version = false;
    QString error; // not empty: the arguments cannot be used
};

// --db PATH (or --db=PATH) wins over the KAVLO_DB value envDb, which wins
// over the default. A relative path is taken from the working directory.
// The toolkit's own options (-platform NAME, -style NAME, -display NAME...)
// are left to it; any other argument is an error.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& envDb);

// The text --help prints.
QString CommandLineUsage();

} // namespace kavlo::app
